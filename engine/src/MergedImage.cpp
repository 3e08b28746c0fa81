#include "MergedImage.h"

#include "ByteCursor.h"
#include "ChannelData.h"
#include "PathHelpers.h"
#include "PsdWriter.h"
#include "Saturating.h"
#include "ZipChannel.h"

namespace tessel {
namespace {

// Numbers merged images across every call while the library is loaded.
uint32_t g_mergedImageCounter = 1;

enum Compression : uint16_t { kRaw = 0, kRle = 1, kZip = 2, kZipPredicted = 3 };

// Up to the end of the file, wherever that is.
constexpr uint64_t kRestOfFile = UINT64_MAX;

// Editors and file managers recognise a found image by its extension (".psd",
// or ".psb" for version 2), also when the source was a disk image.
std::u16string WithExtension(const std::u16string& name, const std::u16string& wanted)
{
    std::u16string extension = PathExtension(name);
    for (char16_t& c : extension) {
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return extension == wanted ? name : PathStem(name) + wanted;
}

}  // namespace

std::u16string MakeNumberedPath(const std::u16string& path)
{
    const uint64_t number = g_mergedImageCounter++;
    return FormatText(u"%s_%lu%s", {PathStem(path), number, PathExtension(path)});
}

bool RecoverMergedImage(CPSDFile& document, const std::u16string& sourcePath)
{
    return RecoverMergedImage(document, sourcePath, document.properties);
}

bool RecoverMergedImage(CPSDFile& document, const std::u16string& sourcePath, const ImageProperties& properties,
                        FormatVersion version)
{
    // Plan:
    // 1. Log the attempt, then read the compression code (and check that an
    //    RLE byte-count table is whole); without them there is no image.
    // 2. Name the file after the source, numbered, and create it.
    // 3. Write the flat layout, decoding the channels in their stored order.
    document.Communicator().SendText(TESSEL_MSG_LOG, TextId::ReadMergedImage, {});
    CFileEx& source = document.Source();
    const uint64_t start = source.GetPosition();
    uint16_t compression = 0;
    if (!ByteCursor(source, start).Read(compression)) {
        return false;
    }
    const uint64_t rowLength = RowLength(properties.columns, properties.depth);
    const uint64_t tableEntries = static_cast<uint64_t>(properties.channels) * properties.rows;
    const uint64_t tableBytes = RleCountBytes(version) * tableEntries;
    if (compression == kRle && !SourceHolds(source, start + 2, tableBytes)) {
        return false;
    }

    const FormatVersion outputVersion = OutputVersion(document, properties.rows, properties.columns);
    const std::u16string name = PathFileName(sourcePath);
    const std::u16string wanted = MakeNumberedPath(
        document.OutputFolder() + (document.Extended() ? WithExtension(name, OutputExtension(outputVersion)) : name));
    const uint64_t channelBytes = SaturatingMultiply(properties.rows, rowLength);
    const uint64_t imageBytes = SaturatingMultiply(channelBytes, properties.channels);
    const auto file = CreateOutputFile(
        document, wanted, FlatFileSize(outputVersion, ColorModeDataLength(document, properties.mode), imageBytes));
    if (!file) {
        return false;
    }

    WritePsdHeader(*file, outputVersion, properties.channels, properties.depth, properties.rows, properties.columns,
                   properties.mode);
    WriteColorModeData(*file, document, properties.mode);
    WriteEmptySections(*file, outputVersion);
    file->PutU16(0);
    if (compression == kRaw) {
        CopySourceBytes(source, start + 2, imageBytes, 0xFF, *file);
    } else if (compression == kRle) {
        // Each channel's rows follow the previous channel's, wherever a short
        // read left them.
        ByteCountTable table(source, start + 2, tableEntries, version);
        uint64_t dataPosition = start + 2 + tableBytes;
        for (uint64_t channel = 0; channel < properties.channels; ++channel) {
            DecodeRleRows(source, table, channel * properties.rows, properties.rows, rowLength, dataPosition, *file);
        }
    } else if (document.Extended() && (compression == kZip || compression == kZipPredicted)) {
        // One stream holds the rows of every channel, one channel after another.
        InflateRows(source, start + 2, kRestOfFile, static_cast<uint64_t>(properties.rows) * properties.channels,
                    rowLength, PredictionFor(compression, properties.depth), *file);
    } else {
        file->Fill(0xFF, imageBytes);
    }
    FinishOutputFile(document, *file);
    return true;
}

}  // namespace tessel
