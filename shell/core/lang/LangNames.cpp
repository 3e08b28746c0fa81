/*
 * Wraps ICU's C API for locale work. BCP 47 tags become ICU locale IDs, and display names come
 * from a ULocaleDisplayNames handle opened for each call and closed by a unique_ptr. POSIX locale
 * names from the environment become ICU IDs, and uloc_getLCID maps them to Windows language
 * identifiers. LanguageName and LocaleDisplayName first check that ICU has a real name for the
 * bare language, and only then ask for the full name.
 */
#include "LangNames.h"

#include <QStringList>
#include <unicode/uldnames.h>
#include <unicode/uloc.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Deleter for the unique_ptr, so the ICU handle is closed on every return path.
struct DisplayNamesCloser {
    void operator()(ULocaleDisplayNames* names) const { uldn_close(names); }
};
using DisplayNames = std::unique_ptr<ULocaleDisplayNames, DisplayNamesCloser>;

DisplayNames OpenDisplayNames(const QString& displayLocale, UDisplayContext dialect)
{
    // The dialect or standard choice, plus capitalisation for the start of a sentence; the count
    // of 2 passed below must match this array.
    UDisplayContext contexts[] = {dialect, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE};
    UErrorCode status = U_ZERO_ERROR;
    DisplayNames names(uldn_openForContext(displayLocale.toLatin1().constData(), contexts, 2, &status));
    // On failure, returns a null handle; CallName treats that as having no name, so callers get
    // empty strings.
    return U_SUCCESS(status) ? std::move(names) : nullptr;
}

using NameFunction = int32_t (*)(const ULocaleDisplayNames*, const char*, UChar*, int32_t, UErrorCode*);

QString CallName(const DisplayNames& names, NameFunction function, const QByteArray& id)
{
    if (!names) {
        return {};
    }
    // Names that do not fit the 256-unit buffer make ICU report an overflow or a longer length,
    // and the check below turns that into an empty result.
    std::array<UChar, 256> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(names.get(), id.constData(), buffer.data(), buffer.size(), &status);
    if (U_FAILURE(status) || length <= 0 || length > static_cast<int32_t>(buffer.size())) {
        return {};
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

QByteArray IcuId(const QString& localeTag)
{
    std::array<char, ULOC_FULLNAME_CAPACITY> id{};
    UErrorCode status = U_ZERO_ERROR;
    // Turns a tag such as "de-AT" into ICU's "de_AT"; a tag ICU rejects gives an empty ID.
    uloc_forLanguageTag(localeTag.toLatin1().constData(), id.data(), id.size(), nullptr, &status);
    return U_SUCCESS(status) ? QByteArray(id.data()) : QByteArray();
}

QByteArray LanguageOf(const QByteArray& icuId)
{
    std::array<char, ULOC_LANG_CAPACITY> language{};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(icuId.constData(), language.data(), language.size(), &status);
    return U_SUCCESS(status) ? QByteArray(language.data()) : QByteArray();
}

// Language and script, the script filled in from the likely one for the
// region: "zh_CN" -> "zh_Hans".
QByteArray LanguageAndScript(const QByteArray& icuId)
{
    std::array<char, ULOC_FULLNAME_CAPACITY> maximal{};
    std::array<char, ULOC_SCRIPT_CAPACITY> script{};
    UErrorCode status = U_ZERO_ERROR;
    // Both calls share status; once the first fails, the second does nothing, and the check below
    // falls back to the bare language.
    uloc_addLikelySubtags(icuId.constData(), maximal.data(), maximal.size(), &status);
    uloc_getScript(maximal.data(), script.data(), script.size(), &status);
    // No script is known, or a call failed, so only the language is returned.
    if (U_FAILURE(status) || script[0] == '\0') {
        return LanguageOf(icuId);
    }
    return LanguageOf(icuId) + '_' + QByteArray(script.data());
}

// ICU answers an unknown language with its code.
bool HasLanguageName(const DisplayNames& names, const QByteArray& language)
{
    const QString name = CallName(names, uldn_languageDisplayName, language);
    // The comparison ignores case because the code echoed back may differ in case from the one
    // asked for.
    return !name.isEmpty() && name.compare(QString::fromLatin1(language), Qt::CaseInsensitive) != 0;
}

}  // namespace

QString IcuLocaleFromPosix(const QString& posixName)
{
    // "C", "POSIX" and "C.<charset>" name no language, so they are mapped to US English.
    if (posixName == QLatin1String("C") || posixName == QLatin1String("POSIX") ||
        posixName.startsWith(QLatin1String("C."))) {
        return QStringLiteral("en_US");
    }
    // Example: "de_AT.UTF-8@euro" gives modifier "euro", then name "de_AT.UTF-8", then "de_AT"
    // once the charset is cut. An unknown modifier adds no script.
    const qsizetype at = posixName.indexOf(QLatin1Char('@'));
    const QString modifier = at < 0 ? QString() : posixName.mid(at + 1).toLower();
    QString name = posixName.left(at < 0 ? posixName.size() : at);
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    // A hyphenated form such as "pt-BR" becomes ICU's "pt_BR".
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    // glibc names the script of Serbian, Uzbek and the like by a modifier.
    const QString script = modifier == QLatin1String("latin")      ? QStringLiteral("Latn")
                           : modifier == QLatin1String("cyrillic") ? QStringLiteral("Cyrl")
                                                                   : QString();
    if (name.isEmpty() || script.isEmpty()) {
        return name;
    }
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    // The script goes right after the language: "sr_RS" with Latn gives "sr_Latn_RS", and a bare
    // "sr" gives "sr_Latn".
    return underscore < 0 ? name + QLatin1Char('_') + script
                          : name.left(underscore) + QLatin1Char('_') + script + name.mid(underscore);
}

QString UserLocaleName()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = QString::fromLocal8Bit(std::getenv(variable));
        // LANGUAGE may hold several entries, as in "de:en", which are tried in turn. Entries with
        // no Windows identifier are passed over.
        for (const QString& entry : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString locale = IcuLocaleFromPosix(entry);
            if (LangIDForLocale(locale) != 0) {
                return locale;
            }
        }
    }
    return QStringLiteral("en_US");
}

std::uint16_t LangIDForLocale(const QString& icuLocale)
{
    if (icuLocale.isEmpty()) {
        return 0;
    }
    // Only the low 16 bits of the LCID are kept, which holds the language identifier. Any bits
    // above them are dropped.
    return static_cast<std::uint16_t>(uloc_getLCID(icuLocale.toLatin1().constData()) & 0xFFFFu);
}

QString LanguageName(const QString& localeTag, const QString& displayLocale, bool withScript)
{
    const QByteArray id = IcuId(localeTag);
    // Dialect names let ICU call a written form such as zh_Hans by its own name instead of a
    // language followed by a script in parentheses.
    const DisplayNames names = OpenDisplayNames(displayLocale, UDISPCTX_DIALECT_NAMES);
    // ICU echoes the code for a language it cannot name, so checking the bare language first turns
    // that case into an empty result.
    if (!HasLanguageName(names, LanguageOf(id))) {
        return {};
    }
    return CallName(names, uldn_localeDisplayName, withScript ? LanguageAndScript(id) : LanguageOf(id));
}

QString LocaleDisplayName(const QString& localeTag, const QString& displayLocale)
{
    const QByteArray id = IcuId(localeTag);
    // Standard names give the "language (region)" form.
    const DisplayNames names = OpenDisplayNames(displayLocale, UDISPCTX_STANDARD_NAMES);
    if (!HasLanguageName(names, LanguageOf(id))) {
        return {};
    }
    return CallName(names, uldn_localeDisplayName, id);
}
