// The scan's percentage after each position: (P + 1) x 100 / length in
// floating point, truncated, at most 100. It is sent for every byte, so the
// division runs only where the value changes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessel {

class ProgressMeter {
public:
    explicit ProgressMeter(uint64_t length) : length_(static_cast<double>(length)) {}

    // Requires: positions that do not decrease from one call to the next.
    uint8_t After(uint64_t position)
    {
        if (position >= nextChange_) {
            Recompute(position);
        }
        return current_;
    }
    // The first position whose value differs from the last one returned.
    uint64_t NextChange() const { return nextChange_; }

    uint8_t Exact(uint64_t position) const
    {
        return static_cast<uint8_t>(std::min(static_cast<double>(position + 1) * 100.0 / length_, 100.0));
    }

private:
    void Recompute(uint64_t position)
    {
        current_ = Exact(position);
        if (current_ >= 100) {
            nextChange_ = std::numeric_limits<uint64_t>::max();
            return;
        }
        // Start from the estimate and step to the exact first position whose
        // value is higher; the value never falls as the position grows.
        const auto estimate = static_cast<uint64_t>((current_ + 1) * length_ / 100.0);
        uint64_t next = std::max(position + 1, estimate > 0 ? estimate - 1 : 0);
        while (next > position + 1 && Exact(next - 1) > current_) {
            --next;
        }
        while (Exact(next) <= current_) {
            ++next;
        }
        nextChange_ = next;
    }

    double length_;
    uint8_t current_ = 0;
    uint64_t nextChange_ = 0;
};

}  // namespace tessel
