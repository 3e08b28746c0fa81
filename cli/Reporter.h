// Turns the engine's messages into the command's output: written paths on
// standard output; progress bar, log lines and errors on standard error.
#pragma once

#include "tessel/Tessel.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessel::cli {

// Set by SIGINT; the next stop query answers "stop".
extern volatile std::sig_atomic_t g_interrupted;

class Reporter {
public:
    enum class Verbosity { Normal, Quiet };

    Reporter(Verbosity verbosity, bool stderrIsTerminal);

    // Call before each source; `sourceBytes` is its size, for the throughput.
    void BeginSource(uint64_t sourceBytes);
    // Ends the progress line; returns the number of files announced.
    uint32_t EndSource();

    static uint32_t Callback(uint32_t message, uintptr_t parameter, uintptr_t userData);

private:
    // Out of line, so that the per-byte path of Callback stays a few instructions.
    [[gnu::noinline]] void OnProgress(uint8_t percentage);
    [[gnu::noinline]] void OnMessage(uint32_t message, std::u16string_view text);
    void PrintLine(const std::u16string& text);
    void ClearProgressLine();

    bool showProgress_;
    bool showLog_;
    int lastPercentage_ = -1;
    bool progressShown_ = false;
    uint32_t filesWritten_ = 0;
    uint64_t sourceBytes_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace tessel::cli
