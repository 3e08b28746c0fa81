// The manual page tessel(1) keeps up with the program: every option that
// `tessel --help` offers is described in it.
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace tessel::testing {
namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's source without the escapes that stand between an option's
// letters: "\-" is a hyphen, "\fB" and its kin change the font.
std::string PlainManualText(std::string source)
{
    source = std::regex_replace(source, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(source, std::regex(R"(\\-)"), "-");
}

std::set<std::string> OptionsOf(const std::string& help)
{
    std::set<std::string> options;
    const std::regex option(R"((^|[\s,])(--?[A-Za-z][A-Za-z-]*))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2]);
    }
    return options;
}

TEST(ManualPage, DescribesEveryOptionOfTheHelp)
{
    const ProcessResult help = RunProcess({{TESSEL_BINARY, "--help"}});
    ASSERT_EQ(help.exitStatus, 0);
    const std::set<std::string> options = OptionsOf(help.standardOutput);
    // The help's own options, as a check that they were found at all.
    ASSERT_TRUE(options.contains("--output") && options.contains("-o") && options.contains("--version"));

    const std::string page = PlainManualText(ReadText(TESSEL_MANUAL_PAGE));
    const std::string section = page.substr(page.find(".SH OPTIONS"));
    const std::string optionsSection = section.substr(0, section.find(".SH", 1));
    for (const std::string& name : options) {
        const std::regex described("(^|[^A-Za-z-])" + name + "([^A-Za-z-]|$)");
        EXPECT_TRUE(std::regex_search(optionsSection, described)) << name << " is missing from OPTIONS in tessel.1";
    }
}

}  // namespace
}  // namespace tessel::testing
