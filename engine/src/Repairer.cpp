#include "Repairer.h"

#include "EngineTexts.h"
#include "Exceptions.h"
#include "FileEx.h"
#include "PathHelpers.h"
#include "ProgressMeter.h"
#include "Probes.h"
#include "PsdFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

namespace tessel {

int32_t CRepairer::Repair(const TOptionsStruct* options, const std::u16string& sourcePath,
                          const std::u16string& outputFolder)
{
    if (options != nullptr) {
        const TImageProperty properties = options->ImgProperty;
        options_.channels = properties.wChannels;
        options_.rows = properties.dwRows;
        options_.columns = properties.dwColumns;
        options_.depth = properties.wDepth;
        options_.mode = properties.wMode;
        options_.heuristicRecovery = options->bHeuristicRecovery;
        options_.flags = options->dwFlags;
        SetEngineLanguage(options->wLangID);
    }
    uint64_t filesWritten = 0;
    communicator_.SendProgress(0);
    communicator_.Send(TESSEL_MSG_SOURCE, sourcePath);
    // Files written before an exception stay, and count.
    try {
        OpenAndScan(sourcePath, outputFolder, filesWritten);
    } catch (const EngineException& exception) {
        communicator_.Send(TESSEL_MSG_ERROR, FormatErrorText(exception, TextId::GeneralError));
    } catch (const std::bad_alloc&) {
        communicator_.Send(TESSEL_MSG_ERROR, FormatErrorText(MemoryException(), TextId::GeneralError));
    } catch (...) {
        const std::u16string name = PathFileName(sourcePath);
        communicator_.Send(TESSEL_MSG_ERROR,
                           FormatText(LoadTextByDefaultLookup(TextId::UnknownError), {std::u16string_view(name)}));
    }
    communicator_.SendProgress(100);
    return filesWritten > 0 ? 1 : 0;
}

void CRepairer::OpenAndScan(const std::u16string& sourcePath, const std::u16string& outputFolder,
                                uint64_t& filesWritten)
{
    CFileEx source;
    std::optional<FileException> openError;
    if (!source.Open(sourcePath, openError)) {
        std::u16string text;
        if (openError->Cause() == FileErrorCause::SharingViolation) {
            const std::u16string name = PathFileName(openError->Path());
            text = FormatText(LoadEngineText(TextId::ShareViolation), {std::u16string_view(name)});
        } else {
            text = FormatErrorText(*openError, TextId::CannotOpenSource);
        }
        communicator_.Send(TESSEL_MSG_ERROR, text);
        communicator_.Send(TESSEL_MSG_MESSAGE_BOX, text);
        return;
    }
    CPSDFile document(communicator_, source, outputFolder);
    document.properties = {options_.channels, options_.rows, options_.columns, options_.depth, options_.mode};
    document.flags = options_.flags;
    Scan(document, source, sourcePath, filesWritten);
}

void CRepairer::Scan(CPSDFile& document, CFileEx& source, const std::u16string& sourcePath, uint64_t& filesWritten)
{
    // Per position: the stop query, the probes, then the percentage. Stretches
    // of positions whose bytes are buffered are tested in memory, a block at
    // a time; a position that passes the quick tests, or whose bytes are not
    // all in one buffer, takes the general path: read a byte, run both probes.
    // The stretch loop runs for every byte of the file, so it keeps to
    // registers: a local copy of the communicator, the next position at which
    // the percentage changes, and the percentage itself.
    constexpr size_t kBlock = 4096;
    const CCommunicator communicator = communicator_;
    DoneSet done;
    source.Seek(0, CFileEx::Begin);
    const uint64_t length = source.GetLength();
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
    uint8_t marks[kBlock];
    uint64_t position = 0;
    for (;;) {
        source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        const std::span<const uint8_t> buffered = source.BufferedBytes();
        if (buffered.size() >= kQuickTestWindow) {
            const size_t stretch = std::min(buffered.size() - kQuickTestWindow + 1, kBlock);
            MarkPossibleStarts(buffered.data(), stretch, marks);
            size_t k = 0;
            bool candidate = false;
            while (k < stretch && !candidate) {
                // Unmarked positions need nothing but the two messages.
                const auto* mark = static_cast<const uint8_t*>(std::memchr(marks + k, 1, stretch - k));
                const size_t nextMark = mark != nullptr ? static_cast<size_t>(mark - marks) : stretch;
                for (; k < nextMark; ++k) {
                    if (communicator.StopRequested()) {
                        return;
                    }
                    sendProgress(position + k);
                }
                if (k == stretch) {
                    break;
                }
                if (communicator.StopRequested()) {
                    return;
                }
                candidate = !QuickReject(buffered.data() + k);
                if (!candidate) {
                    sendProgress(position + k);
                    ++k;
                }
            }
            position += k;
            if (!candidate) {
                continue;
            }
        } else {
            uint8_t byte = 0;
            if (communicator.StopRequested() || source.Read(&byte, 1) != 1) {
                return;
            }
        }
        source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        filesWritten += ProbePosition(document, position, done, sourcePath);
        sendProgress(position);
        ++position;
    }
}

}  // namespace tessel
