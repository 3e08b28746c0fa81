// Names of languages and the user's language, from ICU's locale data.
#pragma once

#include <QString>
#include <cstdint>

// "de_AT.UTF-8@euro" -> "de_AT", "sr_RS@latin" -> "sr_Latn_RS", "C" -> "en_US";
// empty for an empty name.
QString IcuLocaleFromPosix(const QString& posixName);

// The user's locale from LANGUAGE (a colon-separated list), LC_ALL,
// LC_MESSAGES and LANG, in that order: the first one ICU knows a Windows
// language identifier for, as an ICU locale ID; "en_US" when none does.
QString UserLocaleName();

// The Windows language identifier of an ICU locale ID; 0 when it has none.
std::uint16_t LangIDForLocale(const QString& icuLocale);

// The name of `localeTag`'s language as `displayLocale` writes it,
// capitalised for the start of a list entry; with `withScript`, the name of
// the written form ("Simplified Chinese" for zh-CN). Empty when ICU has no
// name for the language in that locale.
QString LanguageName(const QString& localeTag, const QString& displayLocale, bool withScript);

// The full display name of `localeTag` in `displayLocale`, such as
// "German (Germany)"; empty when ICU has no name for its language.
QString LocaleDisplayName(const QString& localeTag, const QString& displayLocale);
