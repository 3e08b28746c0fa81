/*
 * Drives one repair. Options, when given, replace the COptions defaults, and the source is opened
 * and handed to ScanSource with a CPSDFile seeded from them. Every failure becomes an error
 * message instead of an exception. Progress 0 is sent before anything else, and progress 100 after
 * everything, whatever happened in between.
 */
#include "Repairer.h"

#include "EngineTexts.h"
#include "Exceptions.h"
#include "FileEx.h"
#include "PathHelpers.h"
#include "PsdFile.h"
#include "Scanner.h"

#include <new>

namespace tessel {

int32_t CRepairer::Repair(const TOptionsStruct* options, const std::u16string& sourcePath,
                          const std::u16string& outputFolder)
{
    // With a null options record the COptions defaults stand, and the language is not changed
    // here.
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
        // An unknown exception carries no text of its own, so only the source's file name is
        // reported.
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
        // A sharing violation gets its own text naming the file, while other failures are
        // formatted from the exception. Either text goes both to the error log and to a message
        // box, and nothing is scanned.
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
    // Headers that the scan recognises later replace these properties.
    document.properties = {options_.channels, options_.rows, options_.columns, options_.depth, options_.mode};
    document.flags = options_.flags;
    document.heuristicProperties = options_.heuristicRecovery != 0;
    // The same flag also turns on the stop question between files in CPSDFile::StopBeforeNextFile.
    const bool coarse = (options_.flags & TESSEL_FLAG_COARSE_PROGRESS) != 0;
    ScanSource(document, sourcePath, coarse ? ProgressMode::Coarse : ProgressMode::PerByte, filesWritten);
}

}  // namespace tessel
