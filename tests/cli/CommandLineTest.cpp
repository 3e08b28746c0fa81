/*
 * Tests command-line parsing and the default output folder without starting a process. Parse
 * builds a null-terminated argv with "tessel" as argv[0]. It passes 1033 as the language id the
 * parser falls back to when no --lang is given. Each result is checked for the variant alternative
 * it holds: RepairCommand, UsageError or InfoRequest.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel::cli {
namespace {

ParsedCommandLine Parse(std::vector<std::string> words)
{
    words.insert(words.begin(), "tessel");
    std::vector<char*> argv;
    for (std::string& word : words) {
        // argv points into the strings held by the by-value words, which live until Parse returns.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // 1033 stands in for the language taken from the environment; the defaults test expects it
    // back when no --lang is given.
    return ParseCommandLine(static_cast<int>(words.size()), argv.data(), 1033);
}

TEST(CommandLine, ParsesOptionsAnywhere)
{
    const ParsedCommandLine parsed =
        Parse({"repair", "a.psd", "-o", "/out", "--channels", "4", "--rows", "300000", "--columns", "1", "--depth",
               "16", "--mode", "9", "--lang", "RUS", "-q", "--strict", "b.psd"});
    const auto* command = std::get_if<RepairCommand>(&parsed);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->sources, (std::vector<std::string>{"a.psd", "b.psd"}));
    EXPECT_EQ(command->outputFolder, "/out");
    EXPECT_EQ(command->properties.channels, 4);
    EXPECT_EQ(command->properties.rows, 300000u);
    EXPECT_EQ(command->properties.columns, 1u);
    EXPECT_EQ(command->properties.depth, 16);
    EXPECT_EQ(command->properties.mode, 9);
    // The --lang value "RUS" resolves to id 1049.
    EXPECT_EQ(command->langId, 1049);
    EXPECT_TRUE(command->quiet);
    EXPECT_TRUE(command->strict);
}

TEST(CommandLine, DefaultsAreTheEngineDefaultsAndTheEnvironmentLanguage)
{
    const auto command = std::get<RepairCommand>(Parse({"repair", "a.psd"}));
    EXPECT_FALSE(command.outputFolder.has_value());
    EXPECT_EQ(command.properties.channels, 3);
    EXPECT_EQ(command.properties.rows, 600u);
    EXPECT_EQ(command.properties.columns, 800u);
    EXPECT_EQ(command.properties.depth, 8);
    EXPECT_EQ(command.properties.mode, 3);
    EXPECT_EQ(command.langId, 1033);
    EXPECT_FALSE(command.quiet);
    EXPECT_FALSE(command.strict);
}

TEST(CommandLine, RefusesBadInput)
{
    // Refused cases include an empty -o value, channels 0 and 25, trailing junk in "3x", a
    // negative column count, depth 4, mode 5, and the --lang values "xx" and 1111.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fix", "a.psd"},
        {"repair"},
        {"repair", "--bogus", "a.psd"},
        {"repair", "a.psd", "-o"},
        {"repair", "a.psd", "-o", ""},
        {"repair", "--channels", "0", "a.psd"},
        {"repair", "--channels", "25", "a.psd"},
        {"repair", "--channels", "3x", "a.psd"},
        {"repair", "--rows", "300001", "a.psd"},
        {"repair", "--columns", "-5", "a.psd"},
        {"repair", "--depth", "4", "a.psd"},
        {"repair", "--mode", "5", "a.psd"},
        {"repair", "--lang", "xx", "a.psd"},
        {"repair", "--lang", "1111", "a.psd"},
    };
    for (const auto& words : cases) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(Parse(words))) << ::testing::PrintToString(words);
    }
}

TEST(CommandLine, HelpAndVersion)
{
    EXPECT_EQ(std::get<InfoRequest>(Parse({"--help"})), InfoRequest::Help);
    // -h after a command still gives help rather than a repair.
    EXPECT_EQ(std::get<InfoRequest>(Parse({"repair", "-h"})), InfoRequest::Help);
    EXPECT_EQ(std::get<InfoRequest>(Parse({"--version"})), InfoRequest::Version);
}

TEST(CommandLine, DefaultOutputFolderCutsTheExtensionAfterTheLastSlash)
{
    EXPECT_EQ(DefaultOutputFolder("/in/photo.psd"), "/in/photo_recovered/");
    // Only the last extension is cut ("a.b.psd" gives "a.b"). A dot in a folder name is ignored
    // ("/in.v2/scan" keeps "scan"). The result always ends in '/' and a relative source stays
    // relative.
    EXPECT_EQ(DefaultOutputFolder("/in/a.b.psd"), "/in/a.b_recovered/");
    EXPECT_EQ(DefaultOutputFolder("/in.v2/scan"), "/in.v2/scan_recovered/");
    EXPECT_EQ(DefaultOutputFolder("photo.psd"), "photo_recovered/");
}

}  // namespace
}  // namespace tessel::cli
