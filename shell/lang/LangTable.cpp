/*
 * Holds the language table as a constexpr array in an anonymous namespace and exposes it
 * read-only: CandidateLanguages gives every row in table order, and FindLangCode gives one row by
 * its identifier. The rows and their strings are compile-time constants, so the span and the
 * pointers handed out stay valid for the whole run and are never freed. The array type fixes the
 * count at 95. Adding a row beyond that fails to compile, while a shorter list would leave
 * trailing rows with id 0 and null strings. Two rows share the ISO 639 code "zh" and two leave it
 * empty, so lookups go by langId, not by that column.
 */
#include "LangTable.h"

#include <algorithm>
#include <array>

namespace {

// 22 is Portuguese as a whole, coded "PIG"; 7, 12, 16 and 60 likewise stand
// for their language without a country.
constexpr std::array<TLangCode, 95> kLanguages{{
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

}  // namespace

// The span views the static array directly, so callers see table order and cannot change an entry.
std::span<const TLangCode> CandidateLanguages() { return kLanguages; }

const TLangCode* FindLangCode(std::uint16_t langId)
{
    // A linear scan over the 95 rows. If an id appeared twice, the earlier row would win.
    const auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                                    [langId](const TLangCode& entry) { return entry.langId == langId; });
    // The pointer aims into the static table. Null means no row carries `langId`, for example 0.
    return found == kLanguages.end() ? nullptr : &*found;
}
