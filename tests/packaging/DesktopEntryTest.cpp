// The menu entry speaks every language the desktop program ships: for each
// language file there are a localized name, generic name, comment and
// keywords, under the locale key desktops look up for that language.
#include "LanguageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace tessel::testing {
namespace {

// "Key[locale]" -> value, for the localized keys of the entry.
std::map<std::string, std::string> LocalizedKeys(const std::string& path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && line.find('[') < equals) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

// The three-letter codes of the shipped language files, English (the entry's default) left out.
std::set<std::string> ShippedLanguages()
{
    std::set<std::string> codes;
    for (const auto& entry : std::filesystem::directory_iterator(TESSEL_LANG_DIR)) {
        const std::string name = entry.path().stem().string();  // TesselStudio_DEU
        const std::string code = name.substr(name.rfind('_') + 1);
        if (entry.path().extension() == ".ini" && code != "ENU") {
            codes.insert(code);
        }
    }
    return codes;
}

// The language alone ("de"), or language and territory ("zh_TW") where two
// shipped languages share the language.
std::string DesktopLocale(const LanguageInfo& language, const std::set<std::string>& shipped)
{
    int sharing = 0;
    for (const LanguageInfo& other : Languages()) {
        sharing += shipped.contains(std::string(other.threeLetterCode)) && other.isoCode == language.isoCode ? 1 : 0;
    }
    if (sharing < 2) {
        return std::string(language.isoCode);
    }
    std::string tag(language.localeTag);
    std::replace(tag.begin(), tag.end(), '-', '_');
    return tag;
}

TEST(DesktopEntry, HasItsTextsInEveryShippedLanguage)
{
    const std::map<std::string, std::string> keys = LocalizedKeys(TESSEL_DESKTOP_FILE);
    const std::set<std::string> shipped = ShippedLanguages();
    ASSERT_GE(shipped.size(), 12u);
    for (const LanguageInfo& language : Languages()) {
        if (!shipped.contains(std::string(language.threeLetterCode))) {
            continue;
        }
        const std::string locale = DesktopLocale(language, shipped);
        for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
            const auto found = keys.find(std::string(key) + "[" + locale + "]");
            EXPECT_TRUE(found != keys.end() && !found->second.empty())
                << key << "[" << locale << "] is missing for " << language.threeLetterCode;
        }
    }
}

}  // namespace
}  // namespace tessel::testing
