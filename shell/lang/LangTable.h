// The 95 languages the desktop program offers, in the order of its language
// list, identified by their Windows language identifiers (LANGIDs).
#pragma once

#include <cstdint>
#include <span>

struct TLangCode {
    std::uint16_t langId;
    const char* code;       // three-letter code: names language and help files and the stored setting
    const char* localeTag;  // BCP 47 tag whose names ICU gives
    const char* iso639;     // ISO 639-1 code; empty for languages that have none
};

// In table order; ties of the default-language rule go to the earlier entry.
std::span<const TLangCode> CandidateLanguages();

// The entry of `langId`, or null.
const TLangCode* FindLangCode(std::uint16_t langId);
