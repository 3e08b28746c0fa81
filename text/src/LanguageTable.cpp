/*
 * Maps LANGIDs, three-letter codes, locale names and environment variables onto the constant table
 * of 95 languages. Every lookup scans kLanguages in list order, so the first matching entry wins.
 * LanguageFromUserText and LanguageFromEnvironment both end in LanguageFromLocaleName, which
 * normalises a name and compares it with each entry's lowered tag, region and ISO code. Apart from
 * reading the environment, no state is kept, so calls may come in any order.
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

// In the order of the desktop program's language list, which is also the
// order in which a primary-language match picks: with the same primary
// language, the first entry wins (Chinese (Hong Kong) speaks CHS). 22 is
// Portuguese as a whole, coded "PIG"; 7, 12, 16 and 60 likewise stand for
// their language without a country. The engine's own texts for Spanish are
// neutral Spanish (10), which 3082 reaches as its neutral form.
constexpr std::array<LanguageInfo, 95> kLanguages{{
    {1033, "ENU", "en-US", "en"}, {3082, "ESN", "es-ES", "es"}, {12, "FRA", "fr", "fr"},
    {7, "DEU", "de", "de"}, {16, "ITA", "it", "it"}, {22, "PIG", "pt", "pt"},
    {1049, "RUS", "ru-RU", "ru"}, {1041, "JPN", "ja-JP", "ja"}, {1042, "KOR", "ko-KR", "ko"},
    {2052, "CHS", "zh-CN", "zh"}, {1055, "TRK", "tr-TR", "tr"}, {1026, "BGR", "bg-BG", "bg"},
    {1029, "CSY", "cs-CZ", "cs"}, {1030, "DAN", "da-DK", "da"}, {1032, "ELL", "el-GR", "el"},
    {1061, "ETI", "et-EE", "et"}, {1035, "FIN", "fi-FI", "fi"}, {1038, "HUN", "hu-HU", "hu"},
    {1057, "IND", "id-ID", "id"}, {1063, "LTH", "lt-LT", "lt"}, {1062, "LVI", "lv-LV", "lv"},
    {1043, "NLD", "nl-NL", "nl"}, {1044, "NOR", "nb-NO", "nb"}, {1045, "PLK", "pl-PL", "pl"},
    {1048, "ROM", "ro-RO", "ro"}, {1051, "SKY", "sk-SK", "sk"}, {1060, "SLV", "sl-SI", "sl"},
    {1053, "SVE", "sv-SE", "sv"}, {1058, "UKR", "uk-UA", "uk"}, {1078, "AFK", "af-ZA", "af"},
    {1118, "AMH", "am-ET", "am"}, {1025, "ARA", "ar-SA", "ar"}, {1101, "ASM", "as-IN", "as"},
    {1068, "AZE", "az-Latn-AZ", "az"}, {1059, "BEL", "be-BY", "be"}, {1093, "BNG", "bn-IN", "bn"},
    {5146, "BSB", "bs-Latn-BA", "bs"}, {1027, "CAT", "ca-ES", "ca"}, {1028, "CHT", "zh-TW", "zh"},
    {1155, "COS", "co-FR", "co"}, {1106, "CYM", "cy-GB", "cy"}, {1125, "DIV", "dv-MV", "dv"},
    {1069, "EUQ", "eu-ES", "eu"}, {1065, "FAR", "fa-IR", "fa"}, {1124, "FPO", "fil-PH", ""},
    {1122, "FYN", "fy-NL", "fy"}, {1169, "GLA", "gd-GB", "gd"}, {1110, "GLC", "gl-ES", "gl"},
    {1095, "GUJ", "gu-IN", "gu"}, {1128, "HAU", "ha-Latn-NG", "ha"}, {1037, "HEB", "he-IL", "he"},
    {1081, "HIN", "hi-IN", "hi"}, {1050, "HRV", "hr-HR", "hr"}, {1067, "HYE", "hy-AM", "hy"},
    {1136, "IBO", "ig-NG", "ig"}, {60, "IRE", "ga", "ga"}, {1039, "ISL", "is-IS", "is"},
    {1079, "KAT", "ka-GE", "ka"}, {1099, "KDI", "kn-IN", "kn"}, {1107, "KHM", "km-KH", "km"},
    {1159, "KIN", "rw-RW", "rw"}, {1087, "KKZ", "kk-KZ", "kk"}, {1088, "KYR", "ky-KG", "ky"},
    {1108, "LAO", "lo-LA", "lo"}, {1134, "LBX", "lb-LU", "lb"}, {1102, "MAR", "mr-IN", "mr"},
    {1071, "MKI", "mk-MK", "mk"}, {1082, "MLT", "mt-MT", "mt"}, {1104, "MNN", "mn-MN", "mn"},
    {1153, "MRI", "mi-NZ", "mi"}, {1086, "MSL", "ms-MY", "ms"}, {1100, "MYM", "ml-IN", "ml"},
    {1121, "NEP", "ne-NP", "ne"}, {1132, "NSO", "nso-ZA", ""}, {1096, "ORI", "or-IN", "or"},
    {1094, "PAN", "pa-IN", "pa"}, {1123, "PAS", "ps-AF", "ps"}, {1103, "SAN", "sa-IN", "sa"},
    {1115, "SIN", "si-LK", "si"}, {1052, "SQI", "sq-AL", "sq"}, {3098, "SRB", "sr-Cyrl-CS", "sr"},
    {1089, "SWK", "sw-KE", "sw"}, {1064, "TAJ", "tg-Cyrl-TJ", "tg"}, {1097, "TAM", "ta-IN", "ta"},
    {1098, "TEL", "te-IN", "te"}, {1054, "THA", "th-TH", "th"}, {1092, "TTT", "tt-RU", "tt"},
    {1090, "TUK", "tk-TM", "tk"}, {1152, "UIG", "ug-CN", "ug"}, {1056, "URD", "ur-PK", "ur"},
    {1091, "UZB", "uz-Latn-UZ", "uz"}, {1066, "VIT", "vi-VN", "vi"}, {1076, "XHO", "xh-ZA", "xh"},
    {1130, "YOR", "yo-NG", "yo"}, {1077, "ZUL", "zu-ZA", "zu"},
}};

// The lambda takes unsigned char because std::tolower is undefined for negative char values, such
// as UTF-8 bytes.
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
    // find_first_of gives npos when there is no encoding or modifier, and substr then keeps the
    // whole name; "de.UTF-8" and "de@euro" both become "de".
    name = name.substr(0, name.find_first_of(".@"));
    std::string out = Lowered(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// The region of a tag, skipping a four-letter script: "tg-cyrl-tj" -> "tj".
std::string_view Region(std::string_view tag)
{
    // Only the last hyphen counts, so a script in the middle is passed over; a tag with no hyphen,
    // such as "pt", gives an empty view.
    const size_t last = tag.rfind('-');
    if (last == std::string_view::npos) {
        return {};
    }
    return tag.substr(last + 1);
}

}  // namespace

std::span<const LanguageInfo> Languages() { return kLanguages; }

// Returns a pointer into the static table, or null for a LANGID not listed exactly: 10 gives null
// even though 3082 speaks it.
const LanguageInfo* FindLanguage(std::uint16_t langId)
{
    const auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                                    [langId](const LanguageInfo& info) { return info.langId == langId; });
    return found == kLanguages.end() ? nullptr : &*found;
}

std::optional<std::uint16_t> LanguageFromLocaleName(std::string_view localeName)
{
    const std::string locale = NormalisedLocale(localeName);
    // An empty string, or one that is only an encoding such as ".UTF-8", normalises to nothing.
    if (locale.empty()) {
        return std::nullopt;
    }
    // "C.UTF-8" normalises to "c" and so also names English.
    if (locale == "c" || locale == "posix") {
        return kEnglishLangId;
    }
    const std::string primary = locale.substr(0, locale.find('-'));
    const std::string_view region = locale.find('-') == std::string::npos ? std::string_view{} : Region(locale);
    // First pass: an exact tag, or the same ISO code and region despite a script in the tag.
    // "sr_CS" finds 3098 through "sr-cyrl-cs", and "zh_TW" finds 1028.
    for (const LanguageInfo& info : kLanguages) {
        const std::string tag = Lowered(info.localeTag);
        if (tag == locale || (info.isoCode == primary && !region.empty() && Region(tag) == region)) {
            return info.langId;
        }
    }
    // Fallback by primary language in list order: "pt_BR" takes 22 and "zh_HK" takes 2052, the
    // first "zh" entry. Entries without an ISO code are skipped, so "fil" alone gives nothing,
    // while "fil_PH" matched its tag above.
    for (const LanguageInfo& info : kLanguages) {
        if (!info.isoCode.empty() && info.isoCode == primary) {
            return info.langId;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> LanguageFromUserText(std::string_view text)
{
    unsigned number = 0;
    // from_chars accepts no sign or space and must consume the whole text, so "1049x", "+1049" and
    // values too large for unsigned go on to the code lookups.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size()) {
        // A LANGID is known when an entry speaks its primary language
        // (10, neutral Spanish, is spoken by 3082).
        const bool known = number <= 0xFFFF && std::any_of(kLanguages.begin(), kLanguages.end(), [number](const LanguageInfo& info) {
            // The low ten bits are the primary language: 3082 is 0xC0A and 10 is 0x00A, both
            // giving 10. The number itself is returned, not the entry's LANGID, so "2058" yields
            // 2058.
            return (info.langId & 0x3FF) == (number & 0x3FF);
        });
        return known ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(number)) : std::nullopt;
    }
    // Three-letter codes compare without regard to case, so "rus" gives 1049.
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
    // A variable that is unset, empty or names no known language falls through to the next one.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string_view list(value);
        // LANGUAGE is a colon-separated list of preferences.
        while (!list.empty()) {
            // Every variable is split on colons, not only LANGUAGE. With "xx:de" the unknown "xx"
            // is passed over and "de" gives 7; empty items, as in "de::fr", are skipped.
            const size_t colon = list.find(':');
            if (const auto langId = LanguageFromLocaleName(list.substr(0, colon))) {
                return langId;
            }
            // A trailing colon leaves an empty list and ends the loop.
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    return std::nullopt;
}

}  // namespace tessel
