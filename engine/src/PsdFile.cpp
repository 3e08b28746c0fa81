/*
 * Holds the per-document state the scan shares with the writers: the stop answer, which is asked
 * for only until it is yes, and the output names already taken, from which free names are derived.
 */
#include "PsdFile.h"

#include "PathHelpers.h"
#include "TextFormat.h"

namespace tessel {

CPSDFile::CPSDFile(const CCommunicator& communicator, CFileEx& source, const std::u16string& outputFolder)
    : communicator_(communicator), source_(source), outputFolder_(AppendBackslash(outputFolder))
{
}

bool CPSDFile::StopBeforeNextFile()
{
    if (!stopAnswered_ && (flags & TESSEL_FLAG_COARSE_PROGRESS) != 0) {
        stopAnswered_ = communicator_.StopRequested();
    }
    return stopAnswered_;
}

std::u16string CPSDFile::UnusedOutputPath(const std::u16string& wanted) const
{
    if (!takenPaths_.contains(wanted)) {
        return wanted;
    }
    const std::u16string stem = PathStem(wanted);
    const std::u16string extension = PathExtension(wanted);
    // Suffixes resume from the last one returned for each wanted name. With Layer0.psd and
    // Layer0_2.psd taken, this yields Layer0_3.psd and keeps 3 as the next try.
    uint64_t& next = nextSuffix_.try_emplace(wanted, 2).first->second;
    for (;; ++next) {
        std::u16string candidate = FormatText(u"%s_%u%s", {stem, next, extension});
        if (!takenPaths_.contains(candidate)) {
            return candidate;
        }
    }
}

}  // namespace tessel
