// The engine's string table and the rule by which a text is picked by language.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class EngineException;

enum class TextId : std::uint16_t {
    CannotCreateFile = 9,
    CannotOpenSource = 10,
    GeneralError = 11,
    UnknownError = 12,
    ReadLayer = 13,
    ReadMergedImage = 14,
    ShareViolation = 28,
};

using TextTable = std::map<std::uint16_t, std::u16string>;  // text id -> text

// One language's file of the table: "<id>=<text>" lines, '#' comments; the
// two characters "\r\n" stand for a carriage return and a line feed.
TextTable ParseTextFile(std::string_view utf8Contents);

// The sequence of placeholders (%s, %u) of a text, e.g. "su".
std::string Placeholders(std::u16string_view text);

// The texts of one language as compiled into the library; empty when the
// language has none. A translation whose placeholders differ from the
// English text's is left out, so that English stands in for it.
const TextTable& TableTexts(std::uint16_t langId);
// The languages that have texts compiled in.
std::vector<std::uint16_t> TextLanguages();

// The language of the engine's texts, engine-wide; 1033 when loaded.
void SetEngineLanguage(std::uint16_t langId);
std::uint16_t EngineLanguage();

// The environment's language, then its primary language; English when the
// environment names none ("C", unset).
std::u16string LoadTextByDefaultLookup(TextId id);

// The engine-wide language, then its neutral form, then English, then the
// default lookup (the environment's language, then its neutral form), then "".
std::u16string LoadEngineText(TextId id);

// Text `id` formatted with the exception's text (cut to 4095 units), or with
// "No error message is available." when it has none.
std::u16string FormatErrorText(const EngineException& exception, TextId id);

}  // namespace tessel
