// Runs RepairEntry the way a caller does and records every message.
#pragma once

#include "tessel/Tessel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::testing {

struct Message {
    uint32_t number = 0;
    std::string text;     // UTF-8 of a text parameter
    int percentage = -1;  // for 1524
};

struct RepairRun {
    int32_t result = 0;
    std::vector<Message> messages;

    // "<number> <text>" for every message but the stop queries and the
    // progress values between the first and the last.
    std::vector<std::string> Events() const;
    // Full paths announced with 1569, in order.
    std::vector<std::string> WrittenFiles() const;
    size_t Count(uint32_t number) const;
};

struct RepairRequest {
    std::string source;
    std::string outputFolder;
    const TOptionsStruct* options = nullptr;
    bool withCallback = true;
    // Answer "stop" from this stop query on (1 = the first); 0 never.
    uint64_t stopAtQuery = 0;
};

RepairRun Repair(const RepairRequest& request);

// Options with the given properties and language.
TOptionsStruct MakeOptions(uint16_t channels, uint32_t rows, uint32_t columns, uint16_t depth, uint16_t mode,
                           uint16_t langId = 1033);

// A fresh folder under the temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Files() const;

private:
    std::string path_;
};

}  // namespace tessel::testing
