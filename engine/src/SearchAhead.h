// The source read and searched for candidates on the scan's thread and on a
// helper thread at once: the scan's thread takes the even windows as it
// reaches them, the helper the odd ones a little ahead, and each thread
// searches the windows it read, while their bytes are in its processor's
// cache. The scan's thread sends the messages and runs the probes, in order.
// When the helper falls behind, the scan's thread takes its windows too.
#pragma once

#include "FileEx.h"
#include "ScanWindow.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tessel {

class SearchAhead {
public:
    struct Window {
        const uint8_t* bytes;
        // Positions from the window's first that can be tested; fewer than
        // the window's size only in the last window.
        size_t testable;
        // The candidates (NextCandidate) before `searchedTo`, in order, as
        // indexes into `bytes`; the positions from there on are not searched.
        const std::vector<uint32_t>* candidates;
        size_t searchedTo;
    };

    // Window n starts at position n x `positions`. When the source is no
    // longer than a window, or no helper thread can be started, Next reads
    // and searches every window itself.
    SearchAhead(CFileEx& source, size_t positions);
    // Lets the helper finish the window it works on, if any, and stops it.
    ~SearchAhead();
    SearchAhead(const SearchAhead&) = delete;
    SearchAhead& operator=(const SearchAhead&) = delete;

    // The window after the previous one, whose memory is given back. Valid
    // until the next call; not to be called after a window with fewer
    // testable positions than the window's size.
    Window Next();

private:
    static constexpr size_t kSlots = 4;
    // Enough for any real document's structures in one window; a window with
    // more leaves the rest of its search to the scan.
    static constexpr size_t kMaxCandidates = 1024;

    struct Slot {
        explicit Slot(size_t positions) : window(positions) { candidates.reserve(kMaxCandidates); }
        ScanWindow window;
        size_t testable = 0;
        std::vector<uint32_t> candidates;
        size_t searchedTo = 0;
        // The number of the window last taken to be filled in the slot, and
        // of the window it holds, plus one.
        std::atomic<uint64_t> claimed{0};
        std::atomic<uint64_t> filled{0};
    };

    void Help();
    // Takes window `number` to be filled, unless the other thread did.
    bool Claim(uint64_t number);
    void Fill(uint64_t number);

    CFileEx& source_;
    size_t positions_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // The windows the scan is done with: window n may be filled once
    // n < givenBack_ + kSlots.
    std::atomic<uint64_t> givenBack_{0};
    std::atomic<bool> ended_{false};  // a window short of the end was filled
    std::atomic<bool> cancelled_{false};
    uint64_t handedOut_ = 0;
    std::thread helper_;
};

}  // namespace tessel
