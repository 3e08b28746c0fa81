// The arguments of `tessel repair`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessel::cli {

struct ImagePropertyArguments {
    uint16_t channels = 3;
    uint32_t rows = 600;
    uint32_t columns = 800;
    uint16_t depth = 8;
    uint16_t mode = 3;
};

struct RepairCommand {
    std::vector<std::string> sources;
    std::optional<std::string> outputFolder;  // one folder for every source
    ImagePropertyArguments properties;
    uint16_t langId = 1033;
    bool quiet = false;
    // --strict: the classic recovery only (options flags 0).
    bool strict = false;
};

enum class InfoRequest { Help, Version };

struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RepairCommand, InfoRequest, UsageError>;

// `environmentLangId` is the language used when --lang is not given.
ParsedCommandLine ParseCommandLine(int argc, char** argv, uint16_t environmentLangId);

std::string UsageText();

// "<source without extension>_recovered/": the extension is cut at the last
// '.' that comes after the last '/'.
std::string DefaultOutputFolder(const std::string& source);

}  // namespace tessel::cli
