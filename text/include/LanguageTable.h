// The 95 languages the product offers, identified by their Windows language
// identifiers (LANGIDs), with the codes by which users and files name them.
// Shared by the engine, the command line and the desktop program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tessel {

struct LanguageInfo {
    std::uint16_t langId;
    std::string_view threeLetterCode;  // e.g. "RUS"; names language and help files and the stored setting
    std::string_view localeTag;        // BCP 47, e.g. "ru-RU", whose names ICU gives
    std::string_view isoCode;          // ISO 639-1, e.g. "ru"; empty for languages that have none
};

constexpr std::uint16_t kEnglishLangId = 1033;

// In the desktop program's list order.
std::span<const LanguageInfo> Languages();
const LanguageInfo* FindLanguage(std::uint16_t langId);

// A locale name such as "ru_RU.UTF-8", "pt-BR" or "de": the language whose tag
// matches exactly, else the first one with the same primary language.
// "C" and "POSIX" name English.
std::optional<std::uint16_t> LanguageFromLocaleName(std::string_view localeName);

// A LANGID ("1049"), a three-letter code ("RUS", any case) or a locale name.
std::optional<std::uint16_t> LanguageFromUserText(std::string_view text);

// The user's language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that
// order of precedence; nothing when none names a known language.
std::optional<std::uint16_t> LanguageFromEnvironment();

}  // namespace tessel
