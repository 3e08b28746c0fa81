/*
 * Holds the engine's texts for each language and picks a text by falling back through languages.
 * The tables are parsed once from the embedded UTF-8 files on the first call to TableTexts, and a
 * translation whose placeholders disagree with English is dropped. FindText treats a missing or
 * empty entry as absent, so LoadEngineText and LoadTextByDefaultLookup move on to their next
 * candidate language. The engine-wide language is a plain global that SetEngineLanguage sets.
 */
#include "EngineTexts.h"

#include "EmbeddedTexts.h"
#include "Exceptions.h"
#include "LanguageTable.h"
#include "TextFormat.h"
#include "Utf.h"

#include <charconv>
#include <unordered_map>

namespace tessel {
namespace {

// LoadEngineText reads this on every call; it stays English until SetEngineLanguage changes it.
std::uint16_t g_engineLanguage = kEnglishLangId;

constexpr size_t kErrorTextUnits = 4096;

std::u16string Unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The only escape is the four characters backslash, r, backslash, n, which become CR LF; i
        // then skips the three characters after the first.
        if (text.compare(i, 4, "\\r\\n") == 0) {
            out += "\r\n";
            i += 3;
        } else {
            out += text[i];
        }
    }
    return ToUtf16(out);
}

using LanguageTexts = std::unordered_map<std::uint16_t, TextTable>;

LanguageTexts BuildTables()
{
    LanguageTexts tables;
    for (size_t i = 0; i < kEmbeddedTextFileCount; ++i) {
        const EmbeddedTextFile& file = kEmbeddedTextFiles[i];
        tables[file.langId] =
            ParseTextFile(std::string_view(reinterpret_cast<const char*>(file.contents), file.size));
    }
    const TextTable english = tables[kEnglishLangId];
    for (auto& [langId, table] : tables) {
        // English "%s of %u" gives "su"; a translation written "%u of %s" gives "us" and is
        // erased, so lookup falls through to the English text.
        std::erase_if(table, [&english](const auto& entry) {
            const auto source = english.find(entry.first);
            return source != english.end() && Placeholders(source->second) != Placeholders(entry.second);
        });
    }
    return tables;
}

// A regional language without texts of its own (3082 Spanish, 3079 German
// (Austria)) speaks its neutral form (10, 7).
std::uint16_t NeutralLanguage(std::uint16_t langId) { return static_cast<std::uint16_t>(langId & 0x3FF); }

const std::u16string* FindText(std::uint16_t langId, TextId id)
{
    const TextTable& table = TableTexts(langId);
    const auto found = table.find(static_cast<std::uint16_t>(id));
    // An empty text counts as missing, so the caller tries its next language.
    if (found == table.end() || found->second.empty()) {
        return nullptr;
    }
    return &found->second;
}

}  // namespace

TextTable ParseTextFile(std::string_view contents)
{
    TextTable table;
    while (!contents.empty()) {
        const size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        // The last line needs no newline, and a trailing CR is removed so that CRLF files parse
        // the same way.
        contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        std::uint16_t id = 0;
        // The id must be the whole decimal text before '='; "12x=..." or an id above 65535 is
        // skipped. A later line with the same id replaces an earlier one.
        const auto [next, error] = std::from_chars(line.data(), line.data() + equals, id);
        if (error == std::errc() && next == line.data() + equals) {
            table[id] = Unescaped(line.substr(equals + 1));
        }
    }
    return table;
}

std::string Placeholders(std::u16string_view text)
{
    std::string sequence;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%') {
            continue;
        }
        const char16_t kind = text[i + 1];
        if (kind == u's' || kind == u'u') {
            sequence += static_cast<char>(kind);
        }
        ++i;
    }
    return sequence;
}

const TextTable& TableTexts(std::uint16_t langId)
{
    // The tables are built on the first call only; a language without a file gets the shared empty
    // table.
    static const LanguageTexts tables = BuildTables();
    static const TextTable empty;
    const auto found = tables.find(langId);
    return found == tables.end() ? empty : found->second;
}

std::vector<std::uint16_t> TextLanguages()
{
    std::vector<std::uint16_t> languages;
    for (size_t i = 0; i < kEmbeddedTextFileCount; ++i) {
        languages.push_back(kEmbeddedTextFiles[i].langId);
    }
    return languages;
}

void SetEngineLanguage(std::uint16_t langId) { g_engineLanguage = langId; }

std::uint16_t EngineLanguage() { return g_engineLanguage; }

std::u16string LoadTextByDefaultLookup(TextId id)
{
    const std::uint16_t langId = LanguageFromEnvironment().value_or(kEnglishLangId);
    // A langId of 3082 tries 3082 and then 10.
    for (const std::uint16_t candidate : {langId, NeutralLanguage(langId)}) {
        if (const std::u16string* text = FindText(candidate, id)) {
            return *text;
        }
    }
    return {};
}

std::u16string LoadEngineText(TextId id)
{
    for (const std::uint16_t langId : {g_engineLanguage, NeutralLanguage(g_engineLanguage), kEnglishLangId}) {
        if (const std::u16string* text = FindText(langId, id)) {
            return *text;
        }
    }
    return LoadTextByDefaultLookup(id);
}

std::u16string FormatErrorText(const EngineException& exception, TextId id)
{
    std::u16string errorText = exception.ErrorText().value_or(u"No error message is available.");
    if (errorText.size() > kErrorTextUnits - 1) {
        errorText.resize(kErrorTextUnits - 1);
    }
    return FormatText(LoadEngineText(id), {std::u16string_view(errorText)});
}

}  // namespace tessel
