// A language file: UTF-8 text in the INI layout. Section and key names match
// without regard to letter case; a value loses the blanks around it and one
// pair of enclosing quotation marks, and is cut at 2047 characters. The first
// occurrence of a section or key counts.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TLangIni {
public:
    // A file that is missing or unreadable gives an empty reader.
    static TLangIni Open(const QString& path);
    static TLangIni FromText(const QByteArray& utf8);

    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // The section's entries as "name=value" lines, in file order; empty when
    // the section is missing.
    QStringList SectionValues(const QString& section) const;
    // The names of the sections, in lower case.
    QStringList SectionNames() const { return FSections.keys(); }

private:
    struct Section {
        QStringList names;              // as written, in file order
        QHash<QString, QString> values;  // by lower-case name
    };
    QHash<QString, Section> FSections;  // by lower-case name
};
