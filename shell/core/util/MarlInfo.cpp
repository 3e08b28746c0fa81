/*
 * Builds the version numbers from the constants compiled in and formats them as dotted text; the
 * file and product versions are the same values.
 */
#include "MarlInfo.h"

#include "tessel/Version.h"

TFixedFileInfo ProgramVersionInfo()
{
    constexpr std::uint32_t ms = (std::uint32_t{tessel::kVersionMajor} << 16) | tessel::kVersionMinor;
    constexpr std::uint32_t ls = (std::uint32_t{tessel::kVersionPatch} << 16) | tessel::kVersionTweak;
    return {ms, ls, ms, ls};
}

QString VersionPartText(std::uint32_t value)
{
    return QStringLiteral("%1.%2").arg(value >> 16).arg(value & 0xFFFFu);
}

QString VersionText(std::uint32_t mostSignificant, std::uint32_t leastSignificant)
{
    return VersionPartText(mostSignificant) + QLatin1Char('.') + VersionPartText(leastSignificant);
}

QString GetVersionText(TVersionKind kind)
{
    const TFixedFileInfo info = ProgramVersionInfo();
    switch (kind) {
    case TVersionKind::FileHigh:
        return VersionPartText(info.fileVersionMS);
    case TVersionKind::FileLow:
        return VersionPartText(info.fileVersionLS);
    case TVersionKind::File:
        return VersionText(info.fileVersionMS, info.fileVersionLS);
    case TVersionKind::ProductHigh:
        return VersionPartText(info.productVersionMS);
    case TVersionKind::ProductLow:
        return VersionPartText(info.productVersionLS);
    case TVersionKind::Product:
        return VersionText(info.productVersionMS, info.productVersionLS);
    }
    // Reached only for a value outside the enumeration.
    return {};
}
