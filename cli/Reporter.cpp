/*
 * Turns the repair engine's callback messages into terminal output for one source at a time:
 * written file paths go to standard output, while log lines, errors and a progress bar go to
 * standard error. Callback is the static entry point the engine calls, with the Reporter passed as
 * userData. It filters progress by change of percentage, answers stop queries from g_interrupted
 * and hands text messages to OnMessage. BeginSource resets the counters and clock before a source,
 * and EndSource clears the bar and returns the number of files written.
 */
#include "Reporter.h"

#include "Utf.h"

#include <cstdio>
#include <string_view>

namespace tessel::cli {

// It can be set nonzero from anywhere, a signal handler included, since it is a volatile
// sig_atomic_t; the next stop query then answers 1.
volatile std::sig_atomic_t g_interrupted = 0;

namespace {

constexpr int kBarWidth = 30;

// The parameter must point to a NUL-terminated UTF-16 string. The view finds its length by
// scanning for the terminator, and it borrows the text rather than copying it.
std::u16string_view TextParameter(uintptr_t parameter)
{
    return reinterpret_cast<const char16_t*>(parameter);
}

std::string Duration(double seconds)
{
    // Rounds to the nearest second, so 3725.4 s shows as "1:02:05" and 59.6 s as "1:00".
    const auto total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    }
    return text;
}

}  // namespace

// Quiet mode hides both the bar and the log. The log still prints when stderr is not a terminal,
// but the bar, drawn with carriage returns, is shown only on a terminal.
Reporter::Reporter(Verbosity verbosity, bool stderrIsTerminal)
    : showProgress_(verbosity == Verbosity::Normal && stderrIsTerminal), showLog_(verbosity == Verbosity::Normal)
{
}

void Reporter::BeginSource(uint64_t sourceBytes)
{
    sourceBytes_ = sourceBytes;
    // -1 matches no percentage, so the first progress message of each source always draws the bar.
    lastPercentage_ = -1;
    filesWritten_ = 0;
    start_ = std::chrono::steady_clock::now();
}

uint32_t Reporter::EndSource()
{
    ClearProgressLine();
    return filesWritten_;
}

uint32_t Reporter::Callback(uint32_t message, uintptr_t parameter, uintptr_t userData)
{
    auto& reporter = *reinterpret_cast<Reporter*>(userData);
    // Progress and the stop query come for every byte: they cost a compare
    // unless the percentage changed.
    if (message == TESSEL_MSG_PROGRESS) {
        // For progress, the parameter points at a single byte holding the percentage.
        const uint8_t percentage = *reinterpret_cast<const uint8_t*>(parameter);
        if (percentage != reporter.lastPercentage_) {
            reporter.OnProgress(percentage);
        }
        return 0;
    }
    if (message == TESSEL_MSG_STOP_QUERY) {
        return g_interrupted != 0 ? 1 : 0;
    }
    reporter.OnMessage(message, TextParameter(parameter));
    return 0;
}

void Reporter::OnMessage(uint32_t message, std::u16string_view text)
{
    switch (message) {
    case TESSEL_MSG_FILE_WRITTEN:
        // The count is returned by EndSource. The path is flushed to stdout at once, so a reader
        // of the pipe sees each file as soon as it is written.
        ++filesWritten_;
        std::fprintf(stdout, "%s\n", ToUtf8(text).c_str());
        std::fflush(stdout);
        break;
    case TESSEL_MSG_LOG:
        if (showLog_) {
            PrintLine(std::u16string(text));
        }
        break;
    case TESSEL_MSG_ERROR:
        // A message-box text (1724) repeats the error just shown.
        PrintLine(std::u16string(text));
        break;
    default:
        break;
    }
}

void Reporter::OnProgress(uint8_t percentage)
{
    lastPercentage_ = percentage;
    // The percentage is stored even when the bar is hidden, so Callback keeps skipping repeated
    // values cheaply.
    if (!showProgress_) {
        return;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double done = static_cast<double>(sourceBytes_) * percentage / 100.0;
    // At 50%, 15 of the 30 cells are filled.
    const int filled = percentage * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::string rate = "";
    std::string left = "";
    // Rate and time left wait 0.2 s for a steadier figure, and done > 0 also keeps the percentage
    // above zero for the division. For example, at 25% after 10 s, the time left is 10 * 75 / 25 =
    // 30 s, shown as "0:30 left".
    if (elapsed > 0.2 && done > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MB/s", done / elapsed / 1e6);
        rate = text;
        if (percentage < 100) {
            left = Duration(elapsed * (100.0 - percentage) / percentage) + " left";
        }
    }
    // "\r" returns to the start of the line and "\033[K" erases it, so each draw replaces the
    // previous bar.
    std::fprintf(stderr, "\r\033[K%3u%% [%s] %s  %s", percentage, bar.c_str(), rate.c_str(), left.c_str());
    std::fflush(stderr);
    progressShown_ = true;
}

void Reporter::PrintLine(const std::u16string& text)
{
    // The bar is erased first, so a message never shares a line with it.
    ClearProgressLine();
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
    std::fflush(stderr);
}

void Reporter::ClearProgressLine()
{
    if (progressShown_) {
        std::fprintf(stderr, "\r\033[K");
        progressShown_ = false;
        // Redraw the bar at the next progress message.
        lastPercentage_ = -1;
    }
}

}  // namespace tessel::cli
