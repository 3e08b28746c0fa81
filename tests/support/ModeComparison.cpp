/*
 * Runs one source file either through the library's repair entry or through a plain probe at every
 * byte position, and records each run in an ObservedRun so that CompareRuns can report the first
 * difference. A RunObserver is passed to the engine as userData. Its static Callback casts that
 * value back, counts stop queries, drops repeated percentages and rewrites each text through
 * Normalized, so that output paths and merged-image numbers match between runs. Both entry points
 * empty and recreate the output folder first. The observer must outlive the run, because the
 * engine calls back into it. ProbeEventsOnly strips a repair's progress and one other message kind
 * so that its events can be set against PlainScan's.
 */
#include "ModeComparison.h"

#include "Communicator.h"
#include "EngineTexts.h"
#include "Exceptions.h"
#include "FileEx.h"
#include "Probes.h"
#include "PsdBuilder.h"
#include "Utf.h"

#include <cctype>
#include <filesystem>
#include <new>
#include <stdexcept>

namespace tessel::testing {
namespace {

// Returns a copy of the caller's options, or the defaults listed in the header when the pointer is
// null. Callers then overwrite fields of the copy, never the caller's struct.
TOptionsStruct Chosen(const TOptionsStruct* options)
{
    return options != nullptr ? *options : TOptionsStruct{0, 1033, {3, 600, 800, 8, 3}, 1};
}

}  // namespace

RunObserver::RunObserver(ObservedRun& run, std::string outputFolder, std::string sourceStem)
    : run_(run), outputFolder_(std::move(outputFolder)), mergedPrefix_(std::move(sourceStem) + "_")
{
    // With the trailing '/', Normalized replaces the folder together with its separator. A folder
    // such as "/tmp/a" therefore does not match inside "/tmp/ab/x".
    if (!outputFolder_.empty() && outputFolder_.back() != '/') {
        outputFolder_ += '/';
    }
}

uint32_t RunObserver::Callback(uint32_t message, uintptr_t parameter, uintptr_t userData)
{
    // userData is the observer's address given by ObserveRepair or PlainScan, so the observer must
    // be alive whenever the engine calls back.
    auto& observer = *reinterpret_cast<RunObserver*>(userData);
    ObservedRun& run = observer.run_;
    if (message == TESSEL_MSG_STOP_QUERY) {
        ++run.stopQueries;
        // Returning 1 answers "stop". With stopAtQuery 3, queries 1 and 2 answer 0, and query 3
        // and every later one answer 1.
        return run.stopAtQuery != 0 && run.stopQueries >= run.stopAtQuery ? 1 : 0;
    }
    if (message == TESSEL_MSG_PROGRESS) {
        // The progress parameter points at a single byte that holds the percentage.
        const int percentage = *reinterpret_cast<const uint8_t*>(parameter);
        // lastPercentage_ starts at -1, so the first progress message is always recorded. A repeat
        // of the last recorded value is only counted.
        if (percentage == observer.lastPercentage_) {
            ++run.repeatedPercentages;
        } else {
            observer.lastPercentage_ = percentage;
            run.events.push_back("1524 " + std::to_string(percentage));
        }
        return 0;
    }
    // Every other message carries a UTF-16 text. files keeps the announced path in full, while the
    // event gets the normalized text.
    const std::string text = ToUtf8(reinterpret_cast<const char16_t*>(parameter));
    if (message == TESSEL_MSG_FILE_WRITTEN) {
        run.files.push_back(text);
    }
    run.events.push_back(std::to_string(message) + " " + observer.Normalized(text));
    return 0;
}

std::string RunObserver::Normalized(std::string text)
{
    // The loop tests that the folder is not empty, because an empty string would match at every
    // position.
    for (size_t at = text.find(outputFolder_); !outputFolder_.empty() && at != std::string::npos;
         at = text.find(outputFolder_, at + 1)) {
        text.replace(at, outputFolder_.size(), "<out>/");
    }
    // Merged images are numbered by a counter that lives as long as the
    // library: two runs differ in its first value only.
    for (size_t at = text.find(mergedPrefix_); at != std::string::npos; at = text.find(mergedPrefix_, at + 1)) {
        // For a prefix such as "scan_", the digits start right after it and end at the first
        // character that is not a digit.
        const size_t digits = at + mergedPrefix_.size();
        size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
            ++end;
        }
        // A prefix not followed by digits is left unchanged.
        if (end == digits) {
            continue;
        }
        const std::string number = text.substr(digits, end - digits);
        size_t ordinal = 0;
        while (ordinal < mergedNumbers_.size() && mergedNumbers_[ordinal] != number) {
            ++ordinal;
        }
        if (ordinal == mergedNumbers_.size()) {
            mergedNumbers_.push_back(number);
        }
        // Equal numbers get equal ordinals. For example "scan_17", then "scan_18", then "scan_17"
        // again become "scan_#1", "scan_#2" and "scan_#1", so a run whose counter starts at 42
        // gives the same text.
        text.replace(digits, end - digits, "#" + std::to_string(ordinal + 1));
    }
    return text;
}

ObservedRun ObserveRepair(const std::string& source, const std::string& outputFolder, uint32_t flags,
                          const TOptionsStruct* options, uint64_t stopAtQuery)
{
    // Emptying the folder first keeps files left by an earlier run from being read as this run's
    // files.
    std::filesystem::remove_all(outputFolder);
    std::filesystem::create_directories(outputFolder);
    ObservedRun run;
    run.stopAtQuery = stopAtQuery;
    RunObserver observer(run, outputFolder, std::filesystem::path(source).stem().string());
    TOptionsStruct chosen = Chosen(options);
    // The flags argument always replaces the options' flags word, so one options struct can be run
    // under different flag sets.
    chosen.dwFlags = flags;
    // args keeps only pointers into these strings, so they must stay alive until RepairEntry
    // returns.
    const std::u16string sourcePath = ToUtf16(source);
    const std::u16string folderPath = ToUtf16(outputFolder);
    RepairArgs args{sourcePath.c_str(), &chosen, 0, folderPath.c_str(), &RunObserver::Callback,
                    reinterpret_cast<uintptr_t>(&observer)};
    TesselScramble(&args);
    run.result = RepairEntry(&args);
    return run;
}

ObservedRun PlainScan(const std::string& source, const std::string& outputFolder, const TOptionsStruct* options)
{
    std::filesystem::remove_all(outputFolder);
    std::filesystem::create_directories(outputFolder);
    ObservedRun run;
    RunObserver observer(run, outputFolder, std::filesystem::path(source).stem().string());
    // The probes' messages go to the same Callback that a repair uses, so both kinds of run are
    // recorded alike.
    const CCommunicator communicator(&RunObserver::Callback, reinterpret_cast<uintptr_t>(&observer));
    CFileEx file;
    std::optional<FileException> error;
    if (!file.Open(ToUtf16(source), error)) {
        throw std::runtime_error("cannot open " + source);
    }
    CPSDFile document(communicator, file, ToUtf16(outputFolder));
    // The settings are copied from the chosen options field by field. Unlike ObserveRepair, the
    // options' own flags word is kept.
    document.flags = Chosen(options).dwFlags;
    document.heuristicProperties = Chosen(options).bHeuristicRecovery != 0;
    const TImageProperty properties = Chosen(options).ImgProperty;
    document.properties = {properties.wChannels, properties.dwRows, properties.dwColumns, properties.wDepth,
                           properties.wMode};
    const std::u16string sourcePath = ToUtf16(source);
    DoneSet done;
    uint64_t written = 0;
    // A failed write ends the scan with the error, as in a repair.
    try {
        // Every position is probed, from 0 until a one-byte read fails. The seek is repeated after
        // the read so that the probe starts at the position itself.
        for (uint64_t position = 0;; ++position) {
            uint8_t byte = 0;
            file.Seek(static_cast<int64_t>(position), CFileEx::Begin);
            if (file.Read(&byte, 1) != 1) {
                break;
            }
            file.Seek(static_cast<int64_t>(position), CFileEx::Begin);
            // The probes' return values are summed, and the run's result is 1 only when the sum is
            // above zero.
            written += ProbePosition(document, position, done, sourcePath);
        }
    } catch (const EngineException& exception) {
        // An engine exception or exhausted memory ends the whole scan. It is reported through the
        // callback as an error event, and the events recorded so far are kept.
        communicator.Send(TESSEL_MSG_ERROR, FormatErrorText(exception, TextId::GeneralError));
    } catch (const std::bad_alloc&) {
        communicator.Send(TESSEL_MSG_ERROR, FormatErrorText(MemoryException(), TextId::GeneralError));
    }
    run.result = written > 0 ? 1 : 0;
    return run;
}

ObservedRun ProbeEventsOnly(ObservedRun run)
{
    std::erase_if(run.events, [](const std::string& event) {
        // Progress events are recorded as "1524 <percentage>". Events starting with "1535 " are
        // dropped as well.
        return event.starts_with("1524 ") || event.starts_with("1535 ");
    });
    return run;
}

std::string CompareRuns(const ObservedRun& expected, const ObservedRun& actual)
{
    if (expected.result != actual.result) {
        return "results " + std::to_string(expected.result) + " and " + std::to_string(actual.result);
    }
    // The loop runs to the longer list and fills the shorter one with "(none)", so an extra or
    // missing event is reported instead of passed over.
    for (size_t i = 0; i < std::max(expected.events.size(), actual.events.size()); ++i) {
        const std::string left = i < expected.events.size() ? expected.events[i] : "(none)";
        const std::string right = i < actual.events.size() ? actual.events[i] : "(none)";
        if (left != right) {
            return "event " + std::to_string(i) + ": '" + left + "' and '" + right + "'";
        }
    }
    // Equal events announce the same files in the same order.
    for (size_t i = 0; i < expected.files.size(); ++i) {
        // ReadFile throws when a file cannot be opened, so a missing output ends the comparison
        // with an exception rather than a message.
        if (ReadFile(expected.files[i]) != ReadFile(actual.files[i])) {
            return "the bytes of " + expected.files[i] + " and " + actual.files[i];
        }
    }
    // An empty string means the runs agree.
    return {};
}

}  // namespace tessel::testing
