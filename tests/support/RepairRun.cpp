/*
 * Runs a repair through RepairEntry with a recording callback and keeps every message, in order,
 * in a RepairRun. RepairRun then offers filtered views: events, written files and counts by
 * message number. A Recorder on Repair's stack is passed as userData. It records each message and
 * answers stop queries once the requested count is reached. MakeOptions builds options with
 * heuristic recovery on. TempDir creates a fresh temporary folder and, on destruction, restores
 * owner rights before removing it.
 */
#include "RepairRun.h"

#include "Utf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tessel::testing {
namespace {

struct Recorder {
    RepairRun* run;
    uint64_t stopAtQuery;
    uint64_t queries = 0;
};

uint32_t Record(uint32_t message, uintptr_t parameter, uintptr_t userData)
{
    auto& recorder = *reinterpret_cast<Recorder*>(userData);
    // A percentage of -1 marks messages that carry no progress value.
    Message recorded{message, {}, -1};
    switch (message) {
    case TESSEL_MSG_STOP_QUERY:
        ++recorder.queries;
        // Stop queries are recorded, with no text, before they are answered.
        recorder.run->messages.push_back(recorded);
        // With stopAtQuery 2, query 1 answers 0, and query 2 and every later one answer 1. A value
        // of 0 never stops.
        return recorder.stopAtQuery != 0 && recorder.queries >= recorder.stopAtQuery ? 1 : 0;
    case TESSEL_MSG_PROGRESS:
        recorded.percentage = *reinterpret_cast<const uint8_t*>(parameter);
        break;
    default:
        recorded.text = ToUtf8(reinterpret_cast<const char16_t*>(parameter));
        break;
    }
    recorder.run->messages.push_back(recorded);
    return 0;
}

}  // namespace

std::vector<std::string> RepairRun::Events() const
{
    std::vector<std::string> events;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Message& message = messages[i];
        if (message.number == TESSEL_MSG_STOP_QUERY) {
            continue;
        }
        if (message.number == TESSEL_MSG_PROGRESS) {
            // A progress message is kept only when it is the very first or very last message of
            // the run, so intermediate percentages never appear.
            if (i == 0 || i + 1 == messages.size()) {
                events.push_back("1524 " + std::to_string(message.percentage));
            }
            continue;
        }
        events.push_back(std::to_string(message.number) + " " + message.text);
    }
    return events;
}

std::vector<std::string> RepairRun::WrittenFiles() const
{
    std::vector<std::string> files;
    for (const Message& message : messages) {
        if (message.number == TESSEL_MSG_FILE_WRITTEN) {
            files.push_back(message.text);
        }
    }
    return files;
}

size_t RepairRun::Count(uint32_t number) const
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [number](const Message& m) { return m.number == number; }));
}

RepairRun Repair(const RepairRequest& request)
{
    RepairRun run;
    Recorder recorder{&run, request.stopAtQuery};
    const std::u16string source = ToUtf16(request.source);
    const std::u16string folder = ToUtf16(request.outputFolder);
    RepairArgs args{source.c_str(), request.options, 0, folder.c_str(),
                    request.withCallback ? &Record : nullptr, reinterpret_cast<uintptr_t>(&recorder)};
    TesselScramble(&args);
    run.result = RepairEntry(&args);
    return run;
}

TOptionsStruct MakeOptions(uint16_t channels, uint32_t rows, uint32_t columns, uint16_t depth, uint16_t mode,
                           uint16_t langId)
{
    // Value-initialisation leaves every field not set below at zero, including the flags word.
    TOptionsStruct options{};
    options.wLangID = langId;
    options.ImgProperty = {channels, rows, columns, depth, mode};
    options.bHeuristicRecovery = 1;
    return options;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-test-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, which is why the string's writable
    // buffer is passed.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overloads keep the destructor from throwing. Any failure is ignored.
    std::error_code error;
    // Folders made read-only by a test must become writable to be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::vector<std::string> TempDir::Files() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // The names are sorted so that tests see the same order whatever order the directory lists
    // them in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tessel::testing
