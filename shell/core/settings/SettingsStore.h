// One per-user settings key: "<configuration folder>/<key name>.conf", an INI
// file whose values live in group "Misc". Numbers and booleans are read from
// numbers or numeric strings; booleans are written as "0" and "1". A missing
// or malformed value reads as the given default.
#pragma once

#include <QSettings>
#include <QString>
#include <optional>

class TSettingsStore {
public:
    explicit TSettingsStore(const QString& keyName);

    static QString FilePath(const QString& keyName);

    QString ReadString(const QString& name, const QString& fallback) const;
    int ReadInteger(const QString& name, int fallback) const;
    bool ReadBool(const QString& name, bool fallback) const;

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);

private:
    std::optional<int> ReadNumber(const QString& name) const;

    QSettings FSettings;
};
