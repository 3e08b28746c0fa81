// tessel: repairs damaged PSD files from a terminal or a script.
#include "CommandLine.h"
#include "LanguageTable.h"
#include "Reporter.h"
#include "Utf.h"
#include "tessel/Tessel.h"
#include "tessel/Version.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using namespace tessel::cli;

// Exit statuses: 0 also covers --help and --version. 130 is 128 plus SIGINT's number (2), as
// shells report a Ctrl-C.
constexpr int kExitAllRecovered = 0;
constexpr int kExitSomeNotRecovered = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// Stores only to the volatile sig_atomic_t flag; the Reporter's stop query and the loop in main
// read it later.
void OnInterrupt(int) { g_interrupted = 1; }

void InstallInterruptHandler()
{
    // Zero-initialised, so every field not set below starts at zero.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // A second Ctrl-C ends the program at once.
    action.sa_flags = SA_RESETHAND;
    // No other signals are blocked while OnInterrupt runs.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

uint64_t SourceSize(const std::string& source)
{
    struct stat status {};
    // A failed stat or a path that is not a regular file (a directory, a device) gives 0.
    return stat(source.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
}

// Creates the folder with its parents; returns its absolute path ending in '/'.
std::optional<std::string> PrepareOutputFolder(const std::string& folder)
{
    // One error_code serves every call; create_directories leaves it clear when the folder already
    // exists, so an existing folder passes.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // is_directory catches a path that exists but is no folder; when that sets no error, the
    // message falls back to not_a_directory.
    if (error || !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "tessel: cannot create the output folder %s: %s\n", folder.c_str(),
                     (error ? error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
        return std::nullopt;
    }
    // lexically_normal resolves "." and ".." textually, e.g. "out/./x/.." under /tmp becomes
    // "/tmp/out/".
    std::string absolute = std::filesystem::absolute(folder, error).lexically_normal().string();
    // Guarantees a trailing separator, e.g. "/tmp/out" becomes "/tmp/out/".
    if (absolute.empty() || absolute.back() != '/') {
        absolute += '/';
    }
    return absolute;
}

// Returns whether anything was recovered from `source`.
bool RepairOne(const RepairCommand& command, const std::string& source, Reporter& reporter)
{
    // The folder is prepared per source; a failure counts that source as not recovered without
    // calling the engine.
    const std::optional<std::string> folder =
        PrepareOutputFolder(command.outputFolder.value_or(DefaultOutputFolder(source)));
    if (!folder) {
        return false;
    }
    // These strings must outlive RepairEntry, since the record holds pointers into them.
    const std::u16string sourcePath = tessel::ToUtf16(source);
    const std::u16string folderPath = tessel::ToUtf16(*folder);
    TOptionsStruct options{};
    // Extended recovery unless --strict; the progress bar redraws only when
    // the percentage changes, so per-byte progress would only cost time.
    options.dwFlags = command.strict ? 0u
                                     : static_cast<uint32_t>(TESSEL_FLAG_EXTENDED_RECOVERY | TESSEL_FLAG_COARSE_PROGRESS);
    options.wLangID = command.langId;
    options.ImgProperty = {command.properties.channels, command.properties.rows, command.properties.columns,
                           command.properties.depth, command.properties.mode};
    options.bHeuristicRecovery = 1;
    // The reporter's address travels as the user data, which Callback receives back as its third
    // argument.
    RepairArgs args{sourcePath.c_str(), &options, 0, folderPath.c_str(), &Reporter::Callback,
                    reinterpret_cast<uintptr_t>(&reporter)};
    // RepairEntry takes only a scrambled record, so this must come after every field is set;
    // afterwards the fields no longer hold usable pointers.
    TesselScramble(&args);

    // BeginSource right before and EndSource right after the engine call, so progress, throughput
    // and the file count cover this source alone.
    reporter.BeginSource(SourceSize(source));
    const bool recovered = RepairEntry(&args) != 0;
    const uint32_t files = reporter.EndSource();
    if (!command.quiet) {
        if (recovered) {
            // E.g. "a.psd: 1 file recovered into /tmp/out/", or "3 files".
            std::fprintf(stderr, "%s: %u file%s recovered into %s\n", source.c_str(), files, files == 1 ? "" : "s",
                         folder->c_str());
        } else {
            std::fprintf(stderr, "%s: nothing recovered\n", source.c_str());
        }
    }
    return recovered;
}

}  // namespace

int main(int argc, char** argv)
{
    const uint16_t environmentLangId = tessel::LanguageFromEnvironment().value_or(tessel::kEnglishLangId);
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, environmentLangId);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        // One line naming the problem; the whole usage only on request.
        std::fprintf(stderr, "tessel: %s\nTry 'tessel --help'.\n", error->message.c_str());
        return kExitUsage;
    }
    if (const auto* request = std::get_if<InfoRequest>(&parsed)) {
        if (*request == InfoRequest::Version) {
            std::printf("tessel %s\n", tessel::kVersionText);
        } else {
            std::printf("%s", UsageText().c_str());
        }
        return kExitAllRecovered;
    }
    // The two returns above leave the repair command as the case to handle.
    const auto& command = std::get<RepairCommand>(parsed);
    // Installed only once a repair will run; usage errors, --help and --version keep the default
    // Ctrl-C behaviour.
    InstallInterruptHandler();
    // isatty(2) tells the Reporter whether standard error is a terminal.
    Reporter reporter(command.quiet ? Reporter::Verbosity::Quiet : Reporter::Verbosity::Normal, isatty(2) != 0);
    bool allRecovered = true;
    for (const std::string& source : command.sources) {
        // RepairOne comes first so every source is attempted after a failure; with allRecovered
        // first, && would skip the rest.
        allRecovered = RepairOne(command, source, reporter) && allRecovered;
        // Checked after each source, so an interrupted scan does not start the next source.
        if (g_interrupted != 0) {
            return kExitInterrupted;
        }
    }
    return allRecovered ? kExitAllRecovered : kExitSomeNotRecovered;
}
