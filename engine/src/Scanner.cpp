#include "Scanner.h"

#include "CandidateSearch.h"
#include "ProgressMeter.h"
#include "Probes.h"
#include "SearchAhead.h"
#include "ScanWindow.h"

#include <algorithm>
#include <limits>

namespace tessel {
namespace {

// Per-byte mode reads as much ahead as the reader's buffers hold, so a source
// that shrinks while it is scanned is scanned no farther past its new end
// than before. Coarse mode reads and searches ahead on two threads, in larger
// pieces that still fit the cache.
constexpr size_t kPerByteWindow = CFileEx::kBufferSize;
constexpr size_t kCoarseWindow = 256 * 1024;

class Scan {
public:
    Scan(CPSDFile& document, const std::u16string& sourcePath, uint64_t& filesWritten)
        : document_(document), source_(document.Source()), sourcePath_(sourcePath), filesWritten_(filesWritten)
    {
    }

    void PerByte();
    void Coarse();

private:
    void Probe(uint64_t position)
    {
        source_.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        filesWritten_ += ProbePosition(document_, position, done_, sourcePath_);
    }

    CPSDFile& document_;
    CFileEx& source_;
    const std::u16string& sourcePath_;
    uint64_t& filesWritten_;
    DoneSet done_;
};

void Scan::PerByte()
{
    // The loop between candidates runs for every byte of the file, so it keeps
    // to registers: a local copy of the communicator, the next position at
    // which the percentage changes, and the percentage itself.
    const CCommunicator communicator = document_.Communicator();
    const uint64_t length = source_.GetLength();
    const bool sendsProgress = length != 0;
    ProgressMeter progress(length);
    uint8_t percentage = 0;
    uint64_t nextChange = 0;
    auto sendProgress = [&](uint64_t position) {
        if (position >= nextChange) {
            percentage = progress.After(position);
            nextChange = progress.NextChange();
        }
        if (sendsProgress) {
            communicator.Send(TESSEL_MSG_PROGRESS, reinterpret_cast<uintptr_t>(&percentage));
        }
    };
    ScanWindow window(kPerByteWindow);
    uint64_t position = 0;
    for (;;) {
        const size_t testable = window.Load(source_, position);
        if (testable == 0) {
            // The query for the position at the end, where no byte is left to scan.
            communicator.StopRequested();
            return;
        }
        size_t k = 0;
        while (k < testable) {
            const size_t candidate = NextCandidate(window.Bytes(), k, testable);
            // Positions that cannot start a structure need nothing but the two messages.
            for (; k < candidate; ++k) {
                if (communicator.StopRequested()) {
                    return;
                }
                sendProgress(position + k);
            }
            if (k == testable) {
                break;
            }
            if (communicator.StopRequested()) {
                return;
            }
            Probe(position + k);
            sendProgress(position + k);
            ++k;
        }
        position += testable;
    }
}

// Sends each new percentage once, in the order and at the place among the
// other messages where per-byte progress would first show it.
class ProgressChanges {
public:
    ProgressChanges(const CCommunicator& communicator, uint64_t length)
        : communicator_(communicator),
          meter_(length),
          nextChange_(length != 0 ? 0 : std::numeric_limits<uint64_t>::max())
    {
    }
    // The positions before `end` are done.
    void Before(uint64_t end)
    {
        while (nextChange_ < end) {
            const uint8_t percentage = meter_.After(nextChange_);
            nextChange_ = meter_.NextChange();
            if (percentage != sent_) {
                sent_ = percentage;
                communicator_.SendProgress(percentage);
            }
        }
    }

private:
    const CCommunicator& communicator_;
    ProgressMeter meter_;
    uint64_t nextChange_;
    uint8_t sent_ = 0;  // the frame's first message
};

// The candidates of a window in order: those the search found ahead, then a
// search of the positions it left.
class WindowCandidates {
public:
    explicit WindowCandidates(const SearchAhead::Window& window) : window_(window) {}
    // The first candidate in [from, end), or `end`; `from` does not decrease
    // and lies past the previous candidate.
    size_t Next(size_t from, size_t end)
    {
        const std::vector<uint32_t>& found = *window_.candidates;
        if (next_ < found.size()) {
            if (found[next_] >= end) {
                return end;
            }
            return found[next_++];
        }
        from = std::max(from, window_.searchedTo);
        return from < end ? NextCandidate(window_.bytes, from, end) : end;
    }

private:
    const SearchAhead::Window& window_;
    size_t next_ = 0;
};

void Scan::Coarse()
{
    const CCommunicator& communicator = document_.Communicator();
    ProgressChanges progress(communicator, source_.GetLength());
    source_.AdviseSequential();
    SearchAhead search(source_, kCoarseWindow);
    for (uint64_t position = 0;; position += kCoarseWindow) {
        const SearchAhead::Window window = search.Next();
        WindowCandidates candidates(window);
        size_t k = 0;
        while (k < window.testable) {
            if (communicator.StopRequested()) {
                return;
            }
            const size_t stretchEnd = std::min<size_t>(window.testable, k + kStopQueryInterval);
            for (;;) {
                const size_t candidate = candidates.Next(k, stretchEnd);
                progress.Before(position + candidate);
                k = candidate;
                if (candidate == stretchEnd) {
                    break;
                }
                if (communicator.StopRequested()) {
                    return;
                }
                Probe(position + candidate);
                if (document_.StopAnswered()) {
                    return;
                }
                ++k;
                progress.Before(position + k);
            }
        }
        if (window.testable < kCoarseWindow) {
            return;
        }
    }
}

}  // namespace

void ScanSource(CPSDFile& document, const std::u16string& sourcePath, ProgressMode mode, uint64_t& filesWritten)
{
    Scan scan(document, sourcePath, filesWritten);
    if (mode == ProgressMode::Coarse) {
        scan.Coarse();
    } else {
        scan.PerByte();
    }
}

}  // namespace tessel
