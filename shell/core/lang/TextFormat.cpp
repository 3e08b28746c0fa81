/*
 * Finds printf-like placeholders with one shared regular expression, compares a loaded text's
 * placeholder list with its English default's, and substitutes TTextArg values into whichever of
 * the two passes. Text between matches is copied unchanged. Render writes text arguments as they
 * are. Numbers come out as plain digits, or with the default locale's group separators for 'n'.
 */
#include "TextFormat.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// "%%", or "%" with an optional precision and a conversion letter.
const QRegularExpression& PlaceholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("%(%|-?[0-9]*(?:\\.[0-9]+)?[A-Za-z])"));
    return pattern;
}

QStringList Placeholders(const QString& text)
{
    QStringList found;
    for (auto it = PlaceholderPattern().globalMatch(text); it.hasNext();) {
        const QString token = it.next().captured(0);
        // "%%" is left out of the comparison, so a translation may add or drop a literal percent
        // sign and still be used.
        if (token != QLatin1String("%%")) {
            found << token;
        }
    }
    return found;
}

QString GroupedNumber(qint64 signedValue, quint64 unsignedValue, bool isSigned)
{
    QLocale locale;
    // Clears OmitGroupSeparator in case the default locale sets it. In an English locale, 1234567
    // becomes "1,234,567".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return isSigned ? locale.toString(signedValue) : locale.toString(unsignedValue);
}

}  // namespace

QString TTextArg::Render(QChar conversion) const
{
    if (const auto* text = std::get_if<QString>(&FValue)) {
        // A text argument is written unchanged whatever the conversion letter.
        return *text;
    }
    const bool isSigned = std::holds_alternative<qint64>(FValue);
    const qint64 signedValue = isSigned ? std::get<qint64>(FValue) : 0;
    const quint64 unsignedValue = isSigned ? 0 : std::get<quint64>(FValue);
    if (conversion == QLatin1Char('n')) {
        return GroupedNumber(signedValue, unsignedValue, isSigned);
    }
    // Any precision in the placeholder is ignored: "%.0n" and "%n" give the same digits, and 'd',
    // 'u' and 's' all give plain digits with the sign kept.
    return isSigned ? QString::number(signedValue) : QString::number(unsignedValue);
}

bool SamePlaceholders(const QString& text, const QString& englishDefault)
{
    return Placeholders(text) == Placeholders(englishDefault);
}

QString FormatText(const QString& text, const QString& englishDefault, std::initializer_list<TTextArg> args)
{
    // Example: if the default is "Copied %d of %d" and the translation has "%s of %d", the lists
    // differ and the English default is formatted instead.
    const QString& pattern = SamePlaceholders(text, englishDefault) ? text : englishDefault;
    // In a right-to-left text, a path or a name keeps its own direction
    // (first strong isolate ... pop directional isolate), so that its slashes
    // and dots stay where they belong.
    const bool isolateTexts = pattern.isRightToLeft();
    QString result;
    qsizetype copiedUpTo = 0;
    // Arguments are consumed in order. A placeholder left without an argument writes nothing, and
    // surplus arguments are unused.
    const TTextArg* nextArg = args.begin();
    for (auto it = PlaceholderPattern().globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the literal text between the previous match and this one.
        result += pattern.mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        copiedUpTo = match.capturedEnd();
        const QString token = match.captured(0);
        if (token == QLatin1String("%%")) {
            result += QLatin1Char('%');
        } else if (nextArg != args.end()) {
            const QString rendered = nextArg->Render(token.back());
            // Only "%s" arguments get the isolate marks; numbers are written bare.
            result += isolateTexts && token.back() == QLatin1Char('s')
                          ? QChar(0x2068) + rendered + QChar(0x2069)
                          : rendered;
            ++nextArg;
        }
    }
    // Appends whatever follows the last placeholder.
    result += pattern.mid(copiedUpTo);
    return result;
}

QString FormatText(const TTextSlot& slot, std::initializer_list<TTextArg> args)
{
    return FormatText(slot.text, QString::fromUtf8(slot.englishDefault), args);
}
