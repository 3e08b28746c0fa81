// Version texts of the program, from the version numbers it was built with.
#pragma once

#include <QString>
#include <cstdint>

struct TFixedFileInfo {
    // Each value holds two version numbers, the more significant in the high 16 bits.
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};

TFixedFileInfo ProgramVersionInfo();
// "<high>.<low>" of the two 16-bit halves.
QString VersionPartText(std::uint32_t value);
// The four numbers joined by ".".
QString VersionText(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

enum class TVersionKind { FileHigh, FileLow, File, ProductHigh, ProductLow, Product };
QString GetVersionText(TVersionKind kind);
