/*
 * Wraps one QSettings INI file per key, opened in group "Misc" so that every name is read and
 * written inside that group. Integers and booleans go through ReadNumber, which parses the value's
 * text form, so it works whether the value comes back as a number or as text.
 */
#include "SettingsStore.h"

#include <QStandardPaths>
#include <limits>

TSettingsStore::TSettingsStore(const QString& keyName) : FSettings(FilePath(keyName), QSettings::IniFormat)
{
    FSettings.beginGroup(QStringLiteral("Misc"));
}

QString TSettingsStore::FilePath(const QString& keyName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + keyName +
           QStringLiteral(".conf");
}

QString TSettingsStore::ReadString(const QString& name, const QString& fallback) const
{
    const QVariant value = FSettings.value(name);
    return value.isValid() ? value.toString() : fallback;
}

std::optional<int> TSettingsStore::ReadNumber(const QString& name) const
{
    const QVariant value = FSettings.value(name);
    bool isNumber = false;
    // Parses the trimmed text: " 42 " gives 42. "42x" or a missing value gives no number, and
    // "3000000000" lies beyond int and is refused, so each of these reads as the fallback.
    const qlonglong number = value.isValid() ? value.toString().trimmed().toLongLong(&isNumber) : 0;
    if (!isNumber || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

int TSettingsStore::ReadInteger(const QString& name, int fallback) const { return ReadNumber(name).value_or(fallback); }

bool TSettingsStore::ReadBool(const QString& name, bool fallback) const
{
    // Any number other than 0 is true, as "1" is.
    const std::optional<int> number = ReadNumber(name);
    return number ? *number != 0 : fallback;
}

void TSettingsStore::WriteString(const QString& name, const QString& value) { FSettings.setValue(name, value); }

void TSettingsStore::WriteInteger(const QString& name, int value) { FSettings.setValue(name, value); }

void TSettingsStore::WriteBool(const QString& name, bool value)
{
    FSettings.setValue(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}
