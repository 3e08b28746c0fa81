#include "Repairer.h"

#include "EngineTexts.h"
#include "Exceptions.h"
#include "FileEx.h"
#include "PathHelpers.h"
#include "Probes.h"
#include "PsdFile.h"

#include <algorithm>
#include <new>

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
    Scan(document, source, sourcePath, filesWritten);
}

void CRepairer::Scan(CPSDFile& document, CFileEx& source, const std::u16string& sourcePath, uint64_t& filesWritten)
{
    DoneSet done;
    source.Seek(0, CFileEx::Begin);
    const uint64_t length = source.GetLength();
    for (uint64_t position = 0;; ++position) {
        if (communicator_.StopRequested()) {
            break;
        }
        // Positions whose buffered bytes fail both probes' first tests are
        // passed over without the probes; everything else takes the full path.
        const uint8_t* window = source.PeekBuffered(kQuickTestWindow);
        if (window == nullptr || !QuickReject(window)) {
            uint8_t byte = 0;
            if (window == nullptr && source.Read(&byte, 1) != 1) {
                break;
            }
            source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
            filesWritten += ProbePosition(document, position, done, sourcePath);
            source.Seek(static_cast<int64_t>(position + 1), CFileEx::Begin);
        } else {
            source.Seek(static_cast<int64_t>(position + 1), CFileEx::Begin);
        }
        if (length != 0) {
            // A file that grows while it is scanned must not push the value past 100.
            const double percentage =
                std::min(static_cast<double>(position + 1) * 100.0 / static_cast<double>(length), 100.0);
            communicator_.SendProgress(static_cast<uint8_t>(percentage));
        }
    }
}

}  // namespace tessel
