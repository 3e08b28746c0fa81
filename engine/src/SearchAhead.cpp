#include "SearchAhead.h"

#include "CandidateSearch.h"

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <system_error>

namespace tessel {

SearchAhead::SearchAhead(CFileEx& source, size_t positions) : source_(source), positions_(positions)
{
    slots_.reserve(kSlots);
    for (size_t i = 0; i < kSlots; ++i) {
        slots_.push_back(std::make_unique<Slot>(positions));
    }
    if (source.GetLength() <= positions) {
        return;  // one window: nothing to share
    }
    // The helper takes no signal: they stay with the caller's threads.
    sigset_t all;
    sigset_t callers;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &callers);
    try {
        helper_ = std::thread(&SearchAhead::Help, this);
    } catch (const std::system_error&) {
        // No thread to be had: Next does all the work.
    }
    pthread_sigmask(SIG_SETMASK, &callers, nullptr);
}

SearchAhead::~SearchAhead()
{
    if (helper_.joinable()) {
        cancelled_ = true;
        // Any change wakes a helper that waits for a slot; it then sees the cancellation.
        ++givenBack_;
        givenBack_.notify_one();
        helper_.join();
    }
}

void SearchAhead::Fill(uint64_t number)
{
    Slot& slot = *slots_[number % kSlots];
    // Near the end of the file a window may test a few more positions than
    // its size; those are the next window's.
    slot.testable = std::min(slot.window.Load(source_, number * positions_), positions_);
    slot.candidates.clear();
    const uint8_t* bytes = slot.window.Bytes();
    size_t k = 0;
    while (slot.candidates.size() < kMaxCandidates) {
        k = NextCandidate(bytes, k, slot.testable);
        if (k == slot.testable) {
            break;
        }
        slot.candidates.push_back(static_cast<uint32_t>(k));
        ++k;
    }
    slot.searchedTo = k;
    if (slot.testable < positions_) {
        ended_ = true;
    }
    slot.filled = number + 1;
    slot.filled.notify_one();
}

bool SearchAhead::Claim(uint64_t number)
{
    uint64_t previous = number >= kSlots ? number - kSlots + 1 : 0;
    return slots_[number % kSlots]->claimed.compare_exchange_strong(previous, number + 1);
}

void SearchAhead::Help()
{
    for (uint64_t number = 1;; number += 2) {
        for (;;) {
            const uint64_t back = givenBack_;
            if (cancelled_ || ended_) {
                return;
            }
            if (number < back + kSlots) {
                break;
            }
            givenBack_.wait(back);
        }
        if (Claim(number)) {
            Fill(number);
        }
    }
}

SearchAhead::Window SearchAhead::Next()
{
    if (handedOut_ != 0) {
        givenBack_ = handedOut_;
        givenBack_.notify_one();
    }
    const uint64_t number = handedOut_++;
    Slot& slot = *slots_[number % kSlots];
    if (Claim(number)) {
        Fill(number);
    } else {
        for (uint64_t filled = slot.filled; filled != number + 1; filled = slot.filled) {
            slot.filled.wait(filled);
        }
    }
    return {slot.window.Bytes(), slot.testable, &slot.candidates, slot.searchedTo};
}

}  // namespace tessel
