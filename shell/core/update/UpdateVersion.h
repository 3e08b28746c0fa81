// Versions as the update check compares them: four 16-bit numbers in one
// unsigned 64-bit value, the first in the top 16 bits.
#pragma once

#include <QString>
#include <cstdint>

// The offered version of the update information ("4.1", "4,1,0,0"): split at
// "," and "." (and line breaks), leading blanks and empty pieces skipped, the
// first four pieces read as decimal numbers (0 when not one) of which the low
// 16 bits count; missing pieces are 0.
std::uint64_t ParseVersion(const QString& text);
// This program's version, 0 when it carries none.
std::uint64_t GetFileVersion();
// Whether `offered` counts as a newer version than `own`: both known (non-zero) and greater.
bool IsNewerVersion(std::uint64_t offered, std::uint64_t own);
