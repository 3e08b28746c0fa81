/*
 * Estimates how fast a running repair goes and how long it still needs from the share of the
 * source scanned, and formats durations as clock text.
 */
#include "RepairRate.h"

std::optional<TRepairRate> EstimateRepairRate(std::uint64_t sourceBytes, int percent,
                                              std::chrono::milliseconds elapsed)
{
    // Under one second elapsed, the speed would swing too widely; zero bytes or zero percent
    // leaves nothing to divide.
    if (sourceBytes == 0 || percent <= 0 || elapsed < std::chrono::seconds(1)) {
        return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // The percent is applied to the whole source. For example, 40% of 500,000,000 bytes after 20 s
    // gives 200,000,000 / 20 / 1e6 = 10 MB/s.
    const double done = static_cast<double>(sourceBytes) * percent / 100.0;
    TRepairRate rate{done / seconds / 1e6, std::nullopt};
    if (percent < 100) {
        // The elapsed time is scaled by the part left over the part done, then rounded. For
        // example, 40% after 20 s gives 20 * 60 / 40 = 30 s.
        rate.timeLeft = std::chrono::seconds(static_cast<std::int64_t>(seconds * (100 - percent) / percent + 0.5));
    }
    return rate;
}

QString ClockText(std::chrono::seconds duration)
{
    // Negative durations show as 0:00:00.
    const std::int64_t total = std::max<std::int64_t>(duration.count(), 0);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}
