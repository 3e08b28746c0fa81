/*
 * Maps numeric language ids to their three-letter codes, locale tags and ISO codes through one
 * fixed table, and resolves a locale name, user text or the environment's locale variables to an
 * id. Every lookup is a linear scan in table order, so the first matching entry wins.
 */
#include "LanguageTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace tessel {
namespace {

// Order matters to the scans: for a bare "zh" the fallback by ISO code reaches 1028 before 2052,
// so 1028 is returned.
constexpr std::array<LanguageInfo, 95> kLanguages{{
    {7, "DEU", "de", "de"},          {10, "ESN", "es", "es"},          {12, "FRA", "fr", "fr"},
    {16, "ITA", "it", "it"},         {22, "PTB", "pt", "pt"},          {60, "IRE", "ga", "ga"},
    {1025, "ARA", "ar-SA", "ar"},    {1026, "BGR", "bg-BG", "bg"},     {1027, "CAT", "ca-ES", "ca"},
    {1028, "CHT", "zh-TW", "zh"},    {1029, "CSY", "cs-CZ", "cs"},     {1030, "DAN", "da-DK", "da"},
    {1032, "ELL", "el-GR", "el"},    {1033, "ENU", "en-US", "en"},     {1035, "FIN", "fi-FI", "fi"},
    {1037, "HEB", "he-IL", "he"},    {1038, "HUN", "hu-HU", "hu"},     {1039, "ISL", "is-IS", "is"},
    {1041, "JPN", "ja-JP", "ja"},    {1042, "KOR", "ko-KR", "ko"},     {1043, "NLD", "nl-NL", "nl"},
    {1044, "NOR", "nb-NO", "nb"},    {1045, "PLK", "pl-PL", "pl"},     {1048, "ROM", "ro-RO", "ro"},
    {1049, "RUS", "ru-RU", "ru"},    {1050, "HRV", "hr-HR", "hr"},     {1051, "SKY", "sk-SK", "sk"},
    {1052, "SQI", "sq-AL", "sq"},    {1053, "SVE", "sv-SE", "sv"},     {1054, "THA", "th-TH", "th"},
    {1055, "TRK", "tr-TR", "tr"},    {1056, "URD", "ur-PK", "ur"},     {1057, "IND", "id-ID", "id"},
    {1058, "UKR", "uk-UA", "uk"},    {1059, "BEL", "be-BY", "be"},     {1060, "SLV", "sl-SI", "sl"},
    {1061, "ETI", "et-EE", "et"},    {1062, "LVI", "lv-LV", "lv"},     {1063, "LTH", "lt-LT", "lt"},
    {1064, "TAJ", "tg-Cyrl-TJ", "tg"}, {1065, "FAR", "fa-IR", "fa"},   {1066, "VIT", "vi-VN", "vi"},
    {1067, "HYE", "hy-AM", "hy"},    {1068, "AZE", "az-Latn-AZ", "az"}, {1069, "EUQ", "eu-ES", "eu"},
    {1071, "MKI", "mk-MK", "mk"},    {1076, "XHO", "xh-ZA", "xh"},     {1077, "ZUL", "zu-ZA", "zu"},
    {1078, "AFK", "af-ZA", "af"},    {1079, "KAT", "ka-GE", "ka"},     {1081, "HIN", "hi-IN", "hi"},
    {1082, "MLT", "mt-MT", "mt"},    {1086, "MSL", "ms-MY", "ms"},     {1087, "KKZ", "kk-KZ", "kk"},
    {1088, "KYR", "ky-KG", "ky"},    {1089, "SWK", "sw-KE", "sw"},     {1090, "TUK", "tk-TM", "tk"},
    {1091, "UZB", "uz-Latn-UZ", "uz"}, {1092, "TTT", "tt-RU", "tt"},   {1093, "BNG", "bn-IN", "bn"},
    {1094, "PAN", "pa-IN", "pa"},    {1095, "GUJ", "gu-IN", "gu"},     {1096, "ORI", "or-IN", "or"},
    {1097, "TAI", "ta-IN", "ta"},    {1098, "TEL", "te-IN", "te"},     {1099, "KAN", "kn-IN", "kn"},
    {1100, "MYM", "ml-IN", "ml"},    {1101, "ASM", "as-IN", "as"},     {1102, "MAR", "mr-IN", "mr"},
    {1103, "SAN", "sa-IN", "sa"},    {1104, "MON", "mn-MN", "mn"},     {1106, "CYM", "cy-GB", "cy"},
    {1107, "KHM", "km-KH", "km"},    {1108, "LAO", "lo-LA", "lo"},     {1110, "GLC", "gl-ES", "gl"},
    {1115, "SIN", "si-LK", "si"},    {1118, "AMH", "am-ET", "am"},     {1121, "NEP", "ne-NP", "ne"},
    {1122, "FYN", "fy-NL", "fy"},    {1123, "PAS", "ps-AF", "ps"},     {1124, "FPO", "fil-PH", "fil"},
    {1125, "DIV", "dv-MV", "dv"},    {1128, "HAU", "ha-Latn-NG", "ha"}, {1130, "YOR", "yo-NG", "yo"},
    {1132, "NSO", "nso-ZA", "nso"},  {1134, "LBX", "lb-LU", "lb"},     {1136, "IBO", "ig-NG", "ig"},
    {1152, "UIG", "ug-CN", "ug"},    {1153, "MRI", "mi-NZ", "mi"},     {1155, "COS", "co-FR", "co"},
    {1159, "KIN", "rw-RW", "rw"},    {1169, "GLA", "gd-GB", "gd"},     {2052, "CHS", "zh-CN", "zh"},
    {3098, "SRB", "sr-Cyrl-CS", "sr"}, {5146, "BSB", "bs-Latn-BA", "bs"},
}};

// Passes each char through unsigned char, because std::tolower of a negative char value is
// undefined.
std::string Lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "ru_RU.UTF-8@euro" -> "ru-ru"
std::string NormalisedLocale(std::string_view name)
{
    // With neither '.' nor '@', find_first_of gives npos and the whole name is kept.
    name = name.substr(0, name.find_first_of(".@"));
    std::string out = Lowered(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// The region of a tag, skipping a four-letter script: "tg-cyrl-tj" -> "tj".
std::string_view Region(std::string_view tag)
{
    // A tag without a hyphen has no region: "de" -> "".
    const size_t last = tag.rfind('-');
    if (last == std::string_view::npos) {
        return {};
    }
    return tag.substr(last + 1);
}

}  // namespace

std::span<const LanguageInfo> Languages() { return kLanguages; }

const LanguageInfo* FindLanguage(std::uint16_t langId)
{
    const auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                                    [langId](const LanguageInfo& info) { return info.langId == langId; });
    // Null when the id is not in the table.
    return found == kLanguages.end() ? nullptr : &*found;
}

std::optional<std::uint16_t> LanguageFromLocaleName(std::string_view localeName)
{
    const std::string locale = NormalisedLocale(localeName);
    if (locale.empty()) {
        return std::nullopt;
    }
    // Both the C and POSIX locales resolve to the English id.
    if (locale == "c" || locale == "posix") {
        return kEnglishLangId;
    }
    const std::string primary = locale.substr(0, locale.find('-'));
    const std::string_view region = locale.find('-') == std::string::npos ? std::string_view{} : Region(locale);
    // First pass: an exact tag, or the same primary language with the same region, so "tg_TJ"
    // ("tg-tj") matches "tg-Cyrl-TJ" through region "tj".
    for (const LanguageInfo& info : kLanguages) {
        const std::string tag = Lowered(info.localeTag);
        if (tag == locale || (info.isoCode == primary && !region.empty() && Region(tag) == region)) {
            return info.langId;
        }
    }
    // Second pass: the primary language alone. For "en_GB", the first pass fails because "en-US"
    // has region "us", not "gb"; here isoCode "en" gives 1033.
    for (const LanguageInfo& info : kLanguages) {
        if (info.isoCode == primary) {
            return info.langId;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> LanguageFromUserText(std::string_view text)
{
    unsigned number = 0;
    // The whole text must be decimal digits. "1033x" fails the end check and is tried as a code or
    // locale. A number too large for unsigned reports an error and also falls through.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size()) {
        // A text that is fully numeric but not a listed id is rejected without trying the other
        // forms.
        if (number <= 0xFFFF && FindLanguage(static_cast<std::uint16_t>(number)) != nullptr) {
            return static_cast<std::uint16_t>(number);
        }
        return std::nullopt;
    }
    // Three-letter codes match without regard to case, so "enu" gives 1033; anything else is tried
    // as a locale name.
    const std::string lowered = Lowered(text);
    for (const LanguageInfo& info : kLanguages) {
        if (Lowered(info.threeLetterCode) == lowered) {
            return info.langId;
        }
    }
    return LanguageFromLocaleName(text);
}

std::optional<std::uint16_t> LanguageFromEnvironment()
{
    // Variables are tried in this order; unset or empty ones are skipped, and the first entry that
    // resolves wins.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string_view list(value);
        // LANGUAGE is a colon-separated list of preferences.
        while (!list.empty()) {
            // Every variable is split on colons, not only LANGUAGE; a value without one is a
            // single entry. An empty entry, as between "::", normalises to empty and resolves to
            // nothing.
            const size_t colon = list.find(':');
            if (const auto langId = LanguageFromLocaleName(list.substr(0, colon))) {
                return langId;
            }
            // Without a further colon the list becomes empty, ending the loop; a trailing colon
            // ends it the same way.
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    return std::nullopt;
}

}  // namespace tessel
