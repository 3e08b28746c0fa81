/*
 * Writes recovered images as flat PSD or PSB files. WriteLayerFiles drives the others for each
 * layer: it picks the version from the layer's size and asks CreateOutputFile for a free name
 * whose size fits the volume. It then writes the header, colour mode data, empty sections and raw
 * channels in that order, lets WriteTransparencyMask copy the transparency channel into a
 * companion file, and closes with FinishOutputFile. The mode, palette and duotone bytes come from
 * the shared CPSDFile state at the moment of writing.
 */
#include "PsdWriter.h"

#include "ChannelData.h"
#include "PathHelpers.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

namespace tessel {
namespace {

// The value saturated sums stop at; CreateOutputFile treats a file of this size as one that cannot
// fit.
constexpr uint64_t kMaxSize = std::numeric_limits<uint64_t>::max();
// Header 26, colour mode length 4, resources 4, layer section 12 (20 in
// version 2), compression 2.
constexpr uint64_t kFlatOverhead = 26 + 4 + 4 + 12 + 2;
// Version 2 widens two lengths from 4 to 8 bytes: that of the layer and mask section and that of
// its layer info, 4 + 4 more.
constexpr uint64_t kLargeLengthsExtra = 8;
// The largest side a version 1 file may have.
constexpr uint32_t kClassicMaxSide = 30000;
// 256 entries of three bytes each.
constexpr uint16_t kPaletteBytes = 768;
constexpr int16_t kTransparencyId = -1;

// Example: SaturatingAdd(kMaxSize - 1, 5) gives kMaxSize rather than wrapping to 3.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > kMaxSize - b ? kMaxSize : a + b; }

// Worked: a layer of 100 rows, 200 pixels wide, at 16 bits and with 4 channels has a row length of
// 400, so 100 * 400 * 4 = 160000 bytes.
uint64_t LayerImageBytes(const CLayer& layer, uint64_t rowLength, size_t channelCount)
{
    return static_cast<uint64_t>(layer.height) * rowLength * channelCount;
}

}  // namespace

FormatVersion OutputVersion(const CPSDFile& document, uint32_t height, uint32_t width)
{
    // Example: 30000 x 30001 is written as version 2 with extended recovery and as version 1
    // without it; 30000 x 30000 is always version 1.
    const bool fitsClassic = height <= kClassicMaxSide && width <= kClassicMaxSide;
    return fitsClassic || !document.Extended() ? FormatVersion::Classic : FormatVersion::Large;
}

const char16_t* OutputExtension(FormatVersion version) { return version == FormatVersion::Large ? u".psb" : u".psd"; }

uint64_t FlatFileSize(FormatVersion version, uint64_t colorModeLength, uint64_t imageBytes)
{
    // The version 1 overhead is 48. With colour mode length 0 and 160000 image bytes a file is
    // 160048 bytes, or 160056 in version 2.
    const uint64_t overhead = kFlatOverhead + (version == FormatVersion::Large ? kLargeLengthsExtra : 0);
    return SaturatingAdd(SaturatingAdd(overhead, colorModeLength), imageBytes);
}

uint64_t ColorModeDataLength(const CPSDFile& document, uint16_t mode)
{
    // Only Indexed and Duotone carry colour mode data; every other mode writes a length of 0.
    switch (mode) {
    case TESSEL_MODE_INDEXED:
        return kPaletteBytes;
    case TESSEL_MODE_DUOTONE:
        return document.duotone.length;
    default:
        return 0;
    }
}

// The fields add up to the 26-byte header counted in kFlatOverhead: 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2.
void WritePsdHeader(COutputFile& file, FormatVersion version, uint16_t channels, uint16_t depth, uint32_t height,
                    uint32_t width, uint16_t mode)
{
    static constexpr uint8_t kSignature[4] = {'8', 'B', 'P', 'S'};
    static constexpr uint8_t kReserved[6] = {};
    file.Put(kSignature, sizeof kSignature);
    file.PutU16(static_cast<uint16_t>(version));
    file.Put(kReserved, sizeof kReserved);
    file.PutU16(channels);
    file.PutU32(height);
    file.PutU32(width);
    file.PutU16(depth);
    file.PutU16(mode);
}

void WriteColorModeData(COutputFile& file, CPSDFile& document, uint16_t mode)
{
    // Never above the 32-bit length it was read with.
    file.PutU32(static_cast<uint32_t>(ColorModeDataLength(document, mode)));
    if (mode == TESSEL_MODE_INDEXED) {
        // Every byte starts at 0xFF, so entries beyond the stored palette stay 0xFF. Each stored
        // entry puts its first three bytes at 3 * i, leaving out its fourth byte.
        uint8_t groups[kPaletteBytes];
        std::fill(std::begin(groups), std::end(groups), 0xFF);
        for (size_t i = 0; i < std::min(document.palette.size(), CPSDFile::kPaletteEntriesWritten); ++i) {
            std::copy_n(document.palette[i].begin(), 3, groups + 3 * i);
        }
        file.Put(groups, sizeof groups);
    } else if (mode == TESSEL_MODE_DUOTONE) {
        // Bytes the source no longer holds were zero when the data was taken.
        CopySourceBytes(document.Source(), document.duotone.position, document.duotone.length, 0x00, file);
    }
}

void WriteEmptySections(COutputFile& file, FormatVersion version)
{
    file.PutU32(0);  // image resources
    // In version 2 the section length is 12 because its own layer info length is 8 bytes wide. In
    // both versions the global mask length of 0 stays 4 bytes.
    if (version == FormatVersion::Large) {
        file.PutU64(12);  // layer and mask information: ...
        file.PutU64(0);   // ... no layer info
    } else {
        file.PutU32(8);  // layer and mask information: ...
        file.PutU32(0);  // ... no layer info
    }
    file.PutU32(0);  // ... no global layer mask info
}

std::optional<uint64_t> WriteImageData(COutputFile& file, CPSDFile& document, const CLayer& layer, uint16_t depth)
{
    const uint64_t rowLength = RowLength(layer.width, depth);
    std::optional<uint64_t> transparencyPosition;
    // Compression 0 means raw rows, which are what the sizes from FlatFileSize count.
    file.PutU16(0);
    // Two passes put the channels with ids >= 0 before the negative ones, keeping record order
    // within each pass.
    for (const bool negativeIds : {false, true}) {
        for (const CChannel& channel : layer.channels) {
            if ((channel.id < 0) == negativeIds) {
                // Written() taken before emitting is the offset of the channel's first byte. A
                // second channel with id -1 is still written but its position is not kept.
                if (channel.id == kTransparencyId && !transparencyPosition) {
                    transparencyPosition = file.Written();
                }
                EmitChannel(document.Source(), channel.source, layer.height, depth, rowLength, file);
            }
        }
    }
    return transparencyPosition;
}

void WriteTransparencyMask(CPSDFile& document, const CLayer& layer, uint16_t depth, COutputFile& layerFile,
                           std::optional<uint64_t> transparencyPosition)
{
    if (!transparencyPosition) {
        return;
    }
    const uint64_t rowLength = RowLength(layer.width, depth);
    // The version is derived from the same size as the layer file's, which matches the extension
    // taken from the layer path below.
    const FormatVersion version = OutputVersion(document, layer.height, layer.width);
    const uint64_t channelBytes = static_cast<uint64_t>(layer.height) * rowLength;
    const std::u16string& layerPath = layerFile.Path();
    // Example: Layer3.psd gives Layer3_mask.psd; CreateOutputFile adds a suffix if that name is
    // taken.
    const std::u16string wanted = PathStem(layerPath) + u"_mask" + PathExtension(layerPath);
    // Three channels of height * rowLength bytes each and no colour mode data, since the mode is
    // RGB.
    const auto file =
        CreateOutputFile(document, wanted, FlatFileSize(version, 0, LayerImageBytes(layer, rowLength, 3)));
    if (!file) {
        return;
    }
    WritePsdHeader(*file, version, 3, depth, layer.height, layer.width, TESSEL_MODE_RGB);
    WriteColorModeData(*file, document, TESSEL_MODE_RGB);
    WriteEmptySections(*file, version);
    file->PutU16(0);
    // Red, green and blue are the same channel, as the layer file holds it.
    for (int copy = 0; copy < 3; ++copy) {
        // Reads back bytes already written to the layer file, which is still open here because
        // WriteLayerFiles calls this before FinishOutputFile.
        file->AppendWritten(layerFile, *transparencyPosition, channelBytes);
    }
    FinishOutputFile(document, *file);
}

std::unique_ptr<COutputFile> CreateOutputFile(CPSDFile& document, const std::u16string& wantedPath,
                                              uint64_t fileSize)
{
    // Starts from the first name not yet known to be taken.
    std::u16string path = document.UnusedOutputPath(wantedPath);
    std::optional<FileException> error;
    auto file = std::make_unique<COutputFile>();
    // A size damaged in the source must not fill the user's disk.
    const std::optional<uint64_t> freeSpace = FreeSpace(document.OutputFolder());
    // An unknown free space (no value) does not block creation, but a saturated size always does.
    if (fileSize == kMaxSize || (freeSpace && fileSize > *freeSpace)) {
        error.emplace(FileErrorCause::DiskFull, ENOSPC, path);
    } else {
        // A name taken on disk (an earlier run's file, the user's, the source)
        // is passed over like one written in this call. Each try marks one
        // more name, so the loop ends.
        while (!file->Create(path, error) && error->OsError() == EEXIST) {
            document.MarkTaken(path);
            path = document.UnusedOutputPath(wantedPath);
            error.reset();
        }
        // Any failure other than EEXIST ends the loop with its error kept, and that error is
        // reported below.
        if (!error) {
            return file;
        }
    }
    // The same report serves both the size check and a failed create; the caller sees only null.
    document.Communicator().Send(TESSEL_MSG_ERROR, FormatErrorText(*error, TextId::CannotCreateFile));
    return nullptr;
}

void FinishOutputFile(CPSDFile& document, COutputFile& file)
{
    file.Close();
    // Marking the name lets later UnusedOutputPath calls pass over it without touching the disk.
    document.MarkTaken(file.Path());
    document.Communicator().Send(TESSEL_MSG_FILE_WRITTEN, file.Path());
}

uint32_t WriteLayerFiles(CPSDFile& document, const CLayerArray& layers, uint16_t depth)
{
    uint32_t written = 0;
    // The index counts every layer, skipped ones too, so each name keeps the layer's position:
    // with layer 0 invalid, the first file is Layer1.psd.
    for (uint32_t index = 0; index < layers.size(); ++index) {
        const CLayer& layer = layers[index];
        // No reader opens an image without pixels, so extended recovery writes none.
        const bool empty = layer.height == 0 || layer.width == 0;
        // Invalid layers are skipped in every mode; empty ones are still written in classic
        // recovery.
        if (!layer.valid || (empty && document.Extended())) {
            continue;
        }
        // The scan asked just before this structure; a stop is asked again between its files.
        if (written != 0 && document.StopBeforeNextFile()) {
            // A stop answer ends the loop, and the files already written stay counted.
            break;
        }
        document.Communicator().SendText(TESSEL_MSG_LOG, TextId::ReadLayer, {uint64_t{index}});
        // The mode is the document's current one, so the palette or duotone data of the last
        // recognised header goes with it.
        const ImageProperties& properties = document.properties;
        const uint64_t rowLength = RowLength(layer.width, depth);
        const FormatVersion version = OutputVersion(document, layer.height, layer.width);
        const uint64_t fileSize = FlatFileSize(version, ColorModeDataLength(document, properties.mode),
                                               LayerImageBytes(layer, rowLength, layer.channels.size()));
        const std::u16string wanted = FormatText(
            u"%sLayer%u%s", {document.OutputFolder(), uint64_t{index}, std::u16string_view(OutputExtension(version))});
        // A file that cannot be created is reported inside CreateOutputFile; the loop moves on to
        // the next layer without counting it.
        const auto file = CreateOutputFile(document, wanted, fileSize);
        if (!file) {
            continue;
        }
        WritePsdHeader(*file, version, static_cast<uint16_t>(layer.channels.size()), depth, layer.height,
                       layer.width, properties.mode);
        WriteColorModeData(*file, document, properties.mode);
        WriteEmptySections(*file, version);
        const std::optional<uint64_t> transparencyPosition = WriteImageData(*file, document, layer, depth);
        // The mask is written while the layer file is still open, before FinishOutputFile closes
        // it and announces it.
        WriteTransparencyMask(document, layer, depth, *file, transparencyPosition);
        FinishOutputFile(document, *file);
        ++written;
    }
    return written;
}

}  // namespace tessel
