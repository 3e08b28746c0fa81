// The repair log: the ordered lines that single-file and batch repairs write,
// shown by the log view and written out when the log is saved.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TRepairLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeparatorLength = 56;

    // Adds one line at the end.
    void Append(const QString& line);
    // Adds the separator line: kSeparatorLength hyphen-minus characters.
    void AppendSeparator();
    // Removes every line.
    void Clear();

    const QStringList& Lines() const { return FLines; }
    // The lines joined by "\n", as a text file holds them (without a final line break).
    QString Text() const { return FLines.join(QLatin1Char('\n')); }

signals:
    void Appended(const QString& line);
    void Cleared();

private:
    QStringList FLines;
};
