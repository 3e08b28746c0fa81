// The flat PSD layout of every recovered file: header, colour mode data, no
// resources, an empty layer section, and raw image data.
#pragma once

#include "LayerRecords.h"
#include "OutputFile.h"
#include "PsdFile.h"

#include <memory>
#include <optional>

namespace tessel {

// The format an image of `height` x `width` is written in: version 1, unless
// extended recovery writes one beyond version 1's 30000 pixels a side as
// version 2, which readers open (with the extension OutputExtension gives).
FormatVersion OutputVersion(const CPSDFile& document, uint32_t height, uint32_t width);
// ".psd", or ".psb" for version 2.
const char16_t* OutputExtension(FormatVersion version);

// Bytes of a flat file of `version` whose colour mode data is
// `colorModeLength` long and whose image data is `imageBytes` long;
// saturates instead of wrapping.
uint64_t FlatFileSize(FormatVersion version, uint64_t colorModeLength, uint64_t imageBytes);
uint64_t ColorModeDataLength(const CPSDFile& document, uint16_t mode);

void WritePsdHeader(COutputFile& file, FormatVersion version, uint16_t channels, uint16_t depth, uint32_t height,
                    uint32_t width, uint16_t mode);
void WriteColorModeData(COutputFile& file, CPSDFile& document, uint16_t mode);
// The image resources length 0 and the layer and mask section (8, 0, 0),
// whose two first lengths are 8 bytes wide in version 2.
void WriteEmptySections(COutputFile& file, FormatVersion version);
// Compression 0, then the channels with id >= 0 and then the others, each in
// record order. Returns where in `file` the first transparency channel (id -1)
// starts, nothing when the layer has none.
std::optional<uint64_t> WriteImageData(COutputFile& file, CPSDFile& document, const CLayer& layer, uint16_t depth);
// The grey companion of a layer with a transparency channel: its samples
// copied three times from `layerFile`, where they start at
// `transparencyPosition` (nothing: the layer has none, no file is written).
void WriteTransparencyMask(CPSDFile& document, const CLayer& layer, uint16_t depth, COutputFile& layerFile,
                           std::optional<uint64_t> transparencyPosition);

// Creates an output file of `fileSize` bytes at `wantedPath`, or, when that
// name is taken (by a file of this call or any file on disk), at
// "<stem>_<n><ext>" with the smallest free n >= 2. When it cannot be
// created, or would not fit on the volume, reports it and returns null.
std::unique_ptr<COutputFile> CreateOutputFile(CPSDFile& document, const std::u16string& wantedPath,
                                              uint64_t fileSize);
// Closes the file and announces it.
void FinishOutputFile(CPSDFile& document, COutputFile& file);

// Writes every valid layer as Layer<i>.psd (.psb in version 2) at `depth` bits (the document's,
// or that of the block that held the section); returns the number written.
// Extended recovery passes over empty layers (0 rows or columns) as well.
uint32_t WriteLayerFiles(CPSDFile& document, const CLayerArray& layers, uint16_t depth);

}  // namespace tessel
