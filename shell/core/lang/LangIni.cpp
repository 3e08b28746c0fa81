/*
 * Parses UTF-8 INI text into sections keyed by lower-case name, each keeping its key names as
 * written, in file order, beside a lookup by lower-case key. Open reads a whole file and hands its
 * bytes to FromText. Value, ReadString and SectionValues only read the parsed result. Each line is
 * trimmed, and blank lines and lines starting with ';' are skipped.
 */
#include "LangIni.h"

#include <QFile>

namespace {

constexpr qsizetype kMaxValueLength = 2047;

QString CleanValue(QString value)
{
    value = value.trimmed();
    // Both ends must carry the same quotation mark, and the size check keeps a lone quotation mark
    // as it is: "abc" becomes abc, while 'abc" is kept whole.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    // Blanks are trimmed before the quotation marks come off, so blanks inside them survive: a
    // value of " a " keeps both spaces. A value shorter than the limit is returned whole.
    return value.left(kMaxValueLength);
}

}  // namespace

TLangIni TLangIni::Open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A default-constructed reader has no sections, so every lookup misses and ReadString
        // gives its fallback.
        return {};
    }
    return FromText(file.readAll());
}

TLangIni TLangIni::FromText(const QByteArray& utf8)
{
    TLangIni ini;
    Section* current = nullptr;
    // Splits on '\n' only; the '\r' of a CRLF line is dropped by the trim below.
    const QStringList lines = QString::fromUtf8(utf8).split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
            // A repeated section header sets current to null, so its keys are skipped until the
            // next header and the first section keeps its values.
            current = ini.FSections.contains(name) ? nullptr : &ini.FSections[name];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines before any section, lines without '=', and lines starting with '=', whose
        // name would be empty.
        if (current == nullptr || equals <= 0) {
            continue;
        }
        const QString name = line.left(equals).trimmed();
        const QString lowerName = name.toLower();
        // A repeated key is ignored, so the first value wins. Names keep their original spelling
        // for SectionValues.
        if (!current->values.contains(lowerName)) {
            current->names << name;
            current->values.insert(lowerName, CleanValue(line.mid(equals + 1)));
        }
    }
    return ini;
}

std::optional<QString> TLangIni::Value(const QString& section, const QString& key) const
{
    // Both names are lowered to match the lower-case keys stored by FromText.
    const auto found = FSections.constFind(section.toLower());
    if (found == FSections.constEnd()) {
        return std::nullopt;
    }
    const auto value = found->values.constFind(key.toLower());
    if (value == found->values.constEnd()) {
        return std::nullopt;
    }
    return *value;
}

QString TLangIni::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    return Value(section, key).value_or(fallback);
}

QStringList TLangIni::SectionValues(const QString& section) const
{
    QStringList lines;
    const auto found = FSections.constFind(section.toLower());
    if (found != FSections.constEnd()) {
        for (const QString& name : found->names) {
            // Rebuilds each line from the cleaned value, so the blanks and quotation marks are
            // gone: Btn = "OK" comes back as Btn=OK.
            lines << name + QLatin1Char('=') + found->values.value(name.toLower());
        }
    }
    return lines;
}
