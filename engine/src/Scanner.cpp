#include "Scanner.h"

#include "CandidateSearch.h"
#include "ProgressMeter.h"
#include "Probes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace tessel {
namespace {

// Per-byte mode reads as much ahead as the reader's buffers hold, so a source
// that shrinks while it is scanned is scanned no farther past its new end
// than before. Coarse mode reads in larger pieces that still fit the cache.
constexpr size_t kPerByteWindow = CFileEx::kBufferSize;
constexpr size_t kCoarseWindow = 256 * 1024;

// Source bytes in memory from one position on, so that the candidate search
// can test every position whose kQuickTestWindow bytes were read. Past the
// end of the file the window holds zeros: the in-memory tests only look at
// bytes a probe would have to read to accept a position, so a position whose
// structure would need bytes past the end is still refused, as by the probes.
class Window {
public:
    explicit Window(size_t positions)
        : capacity_(positions + kQuickTestWindow - 1), bytes_(new uint8_t[capacity_ + kQuickTestWindow - 1])
    {
    }
    // Reads from `position`; returns how many positions from there can be
    // tested in memory, 0 at the end of the file.
    size_t Load(CFileEx& source, uint64_t position)
    {
        const size_t delivered = source.ReadAt(position, bytes_.get(), capacity_);
        if (delivered == capacity_) {
            return delivered - (kQuickTestWindow - 1);
        }
        std::memset(bytes_.get() + delivered, 0, kQuickTestWindow - 1);
        return delivered;
    }
    const uint8_t* Bytes() const { return bytes_.get(); }

private:
    size_t capacity_;
    std::unique_ptr<uint8_t[]> bytes_;
};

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
    Window window(kPerByteWindow);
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

void Scan::Coarse()
{
    const CCommunicator& communicator = document_.Communicator();
    ProgressChanges progress(communicator, source_.GetLength());
    source_.AdviseSequential();
    Window window(kCoarseWindow);
    uint64_t position = 0;
    for (;;) {
        const size_t testable = window.Load(source_, position);
        if (testable == 0) {
            return;
        }
        size_t k = 0;
        while (k < testable) {
            if (communicator.StopRequested()) {
                return;
            }
            const size_t stretchEnd = std::min<size_t>(testable, k + kStopQueryInterval);
            for (;;) {
                const size_t candidate = NextCandidate(window.Bytes(), k, stretchEnd);
                progress.Before(position + candidate);
                k = candidate;
                if (candidate == stretchEnd) {
                    break;
                }
                if (communicator.StopRequested()) {
                    return;
                }
                Probe(position + candidate);
                ++k;
                progress.Before(position + k);
            }
        }
        position += testable;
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
