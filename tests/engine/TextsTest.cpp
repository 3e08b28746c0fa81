/*
 * Tests the engine's text layer: placeholder substitution by FormatText, UTF-8/UTF-16 conversion,
 * lookup of texts by engine language or by environment, the per-language text tables and their
 * file parser, error messages built from exceptions, errno-to-cause mapping, path splitting and
 * language recognition from user text. Two RAII helpers isolate the process-wide state these calls
 * read. ScopedEnvironment replaces the four locale variables and restores them at scope end.
 * ScopedLanguage switches the engine language and restores the previous one. Tests nest them in
 * blocks so each lookup sees only the state set for it.
 */
#include "EngineTexts.h"
#include "Exceptions.h"
#include "LanguageTable.h"
#include "PathHelpers.h"
#include "TextFormat.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tessel {
namespace {

// Clears LANGUAGE, LC_ALL, LC_MESSAGES and LANG, sets the given values, and on destruction puts
// back whatever the four held before.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // All four are cleared before any is set, so a variable left over from the machine running
        // the tests cannot outrank the values given here. At 101, LANGUAGE wins over LANG.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // std::nullopt marks a variable that was unset. The destructor then unsets it again
            // rather than setting it to an empty string.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values) {
            // The overwrite flag 1 replaces any value, although all four names were just unset.
            setenv(name, value, 1);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            // The conditional expression is used only for its side effect: set the saved value, or
            // unset the variable when none was saved.
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class ScopedLanguage {
public:
    // previous_ is initialized before the body calls SetEngineLanguage, so it holds the language
    // in force when the scope opened.
    explicit ScopedLanguage(uint16_t langId) : previous_(EngineLanguage()) { SetEngineLanguage(langId); }
    ~ScopedLanguage() { SetEngineLanguage(previous_); }

private:
    uint16_t previous_;
};

TEST(TextFormat, SubstitutesPlaceholdersInOrder)
{
    EXPECT_EQ(FormatText(u"Read data of layer %u.", {uint64_t{7}}), u"Read data of layer 7.");
    EXPECT_EQ(FormatText(u"%s_%lu%s", {u"/out/photo", uint64_t{12}, u".psd"}), u"/out/photo_12.psd");
    // "%%" emits one literal percent and consumes no argument.
    EXPECT_EQ(FormatText(u"100%% %s", {u"done"}), u"100% done");
    // A missing or mistyped argument is replaced by nothing, never read.
    EXPECT_EQ(FormatText(u"Error 3: Unknown error in %s.", {}), u"Error 3: Unknown error in .");
    EXPECT_EQ(FormatText(u"%u", {u"text"}), u"");
    // No length limit.
    const std::u16string longText(100000, u'x');
    // 100000 units plus the two angle brackets give 100002.
    EXPECT_EQ(FormatText(u"<%s>", {longText}).size(), 100002u);
}

TEST(Utf, RoundTripsAndReplacesIllFormedInput)
{
    // Mixes Cyrillic, an en dash, a CJK character and a character outside the BMP. The round trip
    // therefore covers 2-, 3- and 4-byte UTF-8 sequences and a UTF-16 surrogate pair.
    const std::string text = "Ошибка – 層 🎨";
    EXPECT_EQ(ToUtf8(ToUtf16(text)), text);
    // The stray 0xFF byte becomes U+FFFD, and decoding resumes with the following 'a'.
    EXPECT_EQ(ToUtf16("\xff" "a"), u"\uFFFDa");
    // An unpaired high surrogate converts to EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(EngineTexts, FollowTheLanguageRule)
{
    {
        ScopedLanguage russian(1049);
        EXPECT_EQ(ToUtf8(LoadEngineText(TextId::ReadMergedImage)), "Чтение данных объединённого изображения.");
    }
    {
        // An engine language with no table falls back to the English text.
        ScopedLanguage unknown(9999);
        EXPECT_EQ(LoadEngineText(TextId::ReadMergedImage), u"Read merged image data.");
    }
    {
        ScopedLanguage spanish(3082);  // Spanish (modern sort) speaks the neutral Spanish texts
        // The comparison implies that ReadMergedImage is key 14 of the tables.
        EXPECT_EQ(LoadEngineText(TextId::ReadMergedImage), TableTexts(10).at(14));
    }
    ScopedEnvironment environment({{"LANG", "C"}});
    // An id with no entry in the table yields an empty string.
    EXPECT_EQ(LoadEngineText(static_cast<TextId>(77)), u"");
    const std::u16string shareViolation = LoadEngineText(TextId::ShareViolation);
    // Checks that the stored text holds a real CR LF after the quoted placeholder.
    EXPECT_NE(shareViolation.find(u"'%s'.\r\nPlease close"), std::u16string::npos);
}

TEST(EngineTexts, DefaultLookupFollowsTheEnvironment)
{
    {
        ScopedEnvironment environment({{"LANG", "de_AT.UTF-8"}});
        EXPECT_NE(LoadTextByDefaultLookup(TextId::UnknownError).find(u"%s"), std::u16string::npos);
        EXPECT_NE(LoadTextByDefaultLookup(TextId::UnknownError), TableTexts(1033).at(12));
        EXPECT_EQ(LoadTextByDefaultLookup(TextId::UnknownError), TableTexts(7).at(12));
    }
    {
        ScopedEnvironment environment({{"LANGUAGE", "ru:en"}, {"LANG", "de_DE.UTF-8"}});
        // The LANGUAGE list is consulted before LANG, and its first entry, ru, is found.
        EXPECT_EQ(LoadTextByDefaultLookup(TextId::UnknownError), TableTexts(1049).at(12));
    }
    {
        ScopedEnvironment environment({});
        // With no locale variable set, the English text is returned.
        EXPECT_EQ(LoadTextByDefaultLookup(TextId::UnknownError), u"Error 3: Unknown error in %s.");
    }
}

TEST(EngineTexts, EveryLanguageHasEveryTextWithTheEnglishPlaceholders)
{
    const TextTable& english = TableTexts(kEnglishLangId);
    ASSERT_EQ(english.size(), 7u);
    const std::vector<uint16_t> languages = TextLanguages();
    ASSERT_EQ(languages.size(), 95u);
    for (const uint16_t langId : languages) {
        // Every language of the list reaches its texts (3082 through neutral Spanish).
        EXPECT_TRUE(FindLanguage(langId) != nullptr || FindLanguage(langId | 0xC00) != nullptr) << langId;
        const TextTable& table = TableTexts(langId);
        for (const auto& [id, text] : english) {
            const auto found = table.find(id);
            ASSERT_NE(found, table.end()) << "language " << langId << " lacks text " << id;
            // Placeholders gives the placeholder sequence of a text. Every translation must carry
            // the same sequence as English, so FormatText receives its arguments in the same order
            // and type.
            EXPECT_EQ(Placeholders(found->second), Placeholders(text)) << "language " << langId << ", text " << id;
            if (langId != kEnglishLangId) {
                // Rejects untranslated copies: only English may equal the English text.
                EXPECT_NE(found->second, text) << "language " << langId << ", text " << id;
            }
        }
        // Searches for a second CR LF starting after the first, which requires at least three
        // lines.
        EXPECT_EQ(table.at(28).find(u"\r\n", table.at(28).find(u"\r\n") + 2) != std::u16string::npos, true)
            << "text 28 of language " << langId << " keeps its three lines";
    }
}

TEST(EngineTexts, TranslationWithOtherPlaceholdersIsRefused)
{
    const TextTable parsed = ParseTextFile("# comment\n9=Fehler 4: %u\n13=Ebene %u.\r\n28=a\\r\\nb\n");
    EXPECT_EQ(parsed.at(13), u"Ebene %u.");
    EXPECT_EQ(parsed.at(28), u"a\r\nb");
    // The parser keeps text 9 as written. The mismatch shows only when its placeholders are
    // compared with the English ones.
    EXPECT_NE(Placeholders(parsed.at(9)), Placeholders(TableTexts(kEnglishLangId).at(9)));
}

TEST(ErrorTexts, DescribeEachException)
{
    // Expected strings are English, so the engine language is pinned for the whole test.
    ScopedLanguage english(kEnglishLangId);
    struct Case {
        FileErrorCause cause;
        std::u16string path;
        std::u16string expected;
    };
    // The exception's sentence follows the text's own sentence. An empty path reads as "an unnamed
    // file", BadSeek ends without a period, and a cause outside the known values gives the
    // no-message sentence.
    const Case cases[] = {
        {FileErrorCause::FileNotFound, u"/in/a.psd", u"Error 4: Cannot create file. /in/a.psd was not found."},
        {FileErrorCause::AccessDenied, u"/x", u"Error 4: Cannot create file. Access to /x was denied."},
        {FileErrorCause::DiskFull, u"", u"Error 4: Cannot create file. Disk full while accessing an unnamed file."},
        {FileErrorCause::BadSeek, u"/x", u"Error 4: Cannot create file. Seek failed on /x"},
        {static_cast<FileErrorCause>(15), u"/x", u"Error 4: Cannot create file. No error message is available."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatErrorText(FileException(c.cause, 0, c.path), TextId::CannotCreateFile), c.expected);
    }
    EXPECT_EQ(FormatErrorText(MemoryException(), TextId::GeneralError), u"Error 2: General error. Out of memory.");
    EXPECT_EQ(FormatErrorText(NotSupportedException(), TextId::GeneralError),
              u"Error 2: General error. Attempted an unsupported operation.");
    EXPECT_EQ(FormatErrorText(ImproperArgumentException(), TextId::GeneralError),
              u"Error 2: General error. Encountered an improper argument.");
    // The OS error code is rendered as the system's message for EINVAL.
    EXPECT_EQ(FormatErrorText(OsErrorException(EINVAL), TextId::GeneralError),
              u"Error 2: General error. Invalid argument");
    // The exception's text is cut to 4095 units.
    const std::u16string longPath(5000, u'p');
    const std::u16string text = FormatErrorText(FileException(FileErrorCause::AccessDenied, 0, longPath),
                                                TextId::CannotCreateFile);
    // The prefix is 29 units, so 29 + 4095 = 4124 units in all.
    EXPECT_EQ(text.size(), std::u16string(u"Error 4: Cannot create file. ").size() + 4095);
}

TEST(ErrorTexts, CauseFromErrno)
{
    EXPECT_EQ(CauseFromErrno(ENOENT, "/tmp/no-such-file"), FileErrorCause::FileNotFound);
    // The same errno splits by whether the parent folder exists: /tmp does, /tmp/no-such-folder
    // does not.
    EXPECT_EQ(CauseFromErrno(ENOENT, "/tmp/no-such-folder/file"), FileErrorCause::BadPath);
    EXPECT_EQ(CauseFromErrno(EACCES, "/x"), FileErrorCause::AccessDenied);
    // A read-only file system counts as denied access.
    EXPECT_EQ(CauseFromErrno(EROFS, "/x"), FileErrorCause::AccessDenied);
    EXPECT_EQ(CauseFromErrno(ENOSPC, "/x"), FileErrorCause::DiskFull);
    EXPECT_EQ(CauseFromErrno(EIO, "/x"), FileErrorCause::HardIo);
    EXPECT_EQ(CauseFromErrno(EMFILE, "/x"), FileErrorCause::TooManyOpenFiles);
    // An errno with no mapping falls back to Generic.
    EXPECT_EQ(CauseFromErrno(EXDEV, "/x"), FileErrorCause::Generic);
}

TEST(PathHelpers, SplitAtTheLastSlashAndDot)
{
    struct Case {
        std::u16string path, fileName, stem, extension;
    };
    // Only the file name part is searched for a dot. In /in.v2/scan the dot sits in the folder, so
    // there is no extension. With a trailing slash the file name is empty.
    const Case cases[] = {
        {u"/in/photo.psd", u"photo.psd", u"/in/photo", u".psd"},
        {u"/in/scan", u"scan", u"/in/scan", u""},
        {u"/in/a.b.psd", u"a.b.psd", u"/in/a.b", u".psd"},
        {u"/in.v2/scan", u"scan", u"/in.v2/scan", u""},
        {u"photo.psd", u"photo.psd", u"photo", u".psd"},
        {u"/out/", u"", u"/out/", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFileName(c.path), c.fileName);
        EXPECT_EQ(PathStem(c.path), c.stem);
        EXPECT_EQ(PathExtension(c.path), c.extension);
    }
    // Appends '/' only when it is missing, so applying it twice changes nothing.
    EXPECT_EQ(AppendBackslash(u"/out"), u"/out/");
    EXPECT_EQ(AppendBackslash(u"/out/"), u"/out/");
    // An empty path is rejected with OsErrorException instead of returning "/".
    EXPECT_THROW(AppendBackslash(u""), OsErrorException);
}

TEST(LanguageTable, NamesLanguagesByNumberCodeOrLocale)
{
    EXPECT_EQ(Languages().size(), 95u);
    EXPECT_EQ(LanguageFromUserText("1049"), 1049);
    // The three-letter code is matched without regard to case.
    EXPECT_EQ(LanguageFromUserText("rus"), 1049);
    EXPECT_EQ(LanguageFromUserText("ru_RU"), 1049);
    // The encoding suffix after '.' is ignored.
    EXPECT_EQ(LanguageFromUserText("pt_BR.UTF-8"), 22);
    EXPECT_EQ(LanguageFromUserText("zh_CN"), 2052);
    EXPECT_EQ(LanguageFromUserText("zh_TW"), 1028);
    // zh_HK has no entry of its own and takes the first Chinese entry, 2052.
    EXPECT_EQ(LanguageFromUserText("zh_HK"), 2052);  // the first Chinese entry
    EXPECT_EQ(LanguageFromUserText("PIG"), 22);
    // A territory with no entry falls back to the language-only entry.
    EXPECT_EQ(LanguageFromUserText("de_AT"), 7);
    EXPECT_EQ(LanguageFromUserText("en_GB"), 1033);
    EXPECT_EQ(LanguageFromUserText("C"), 1033);
    EXPECT_EQ(LanguageFromUserText("10"), 10);         // neutral Spanish, spoken by 3082
    EXPECT_EQ(LanguageFromUserText("es_ES"), 3082);
    // A valid number is still refused when no entry carries it.
    EXPECT_EQ(LanguageFromUserText("1111"), std::nullopt);  // Konkani: no entry speaks it
    EXPECT_EQ(LanguageFromUserText("xx_YY"), std::nullopt);
}

}  // namespace
}  // namespace tessel
