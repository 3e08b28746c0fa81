#include "Probes.h"

#include "BigEndian.h"
#include "ColorModeData.h"
#include "MergedImage.h"
#include "TaggedLayerBlock.h"

namespace tessel {
namespace {

// Recovers the merged image at the image data position the source is at,
// unless it was recovered from there before. Returns the files written.
uint32_t RecoverMergedImageOnce(CPSDFile& document, DoneSet& done, const std::u16string& sourcePath)
{
    const uint64_t imageData = document.Source().GetPosition();
    if (done.contains(imageData) || !RecoverMergedImage(document, sourcePath)) {
        return 0;
    }
    done.insert(imageData);
    return 1;
}

}  // namespace

bool SkipSection(CPSDFile& document)
{
    CFileEx& source = document.Source();
    uint32_t length = 0;
    if (!ReadBigEndian(source, length)) {
        return false;
    }
    source.Seek(static_cast<int64_t>(source.GetPosition() + length), CFileEx::Begin);
    return true;
}

uint32_t ProbePosition(CPSDFile& document, uint64_t position, DoneSet& done, const std::u16string& sourcePath)
{
    CFileEx& source = document.Source();
    uint32_t filesWritten = 0;

    // 1. Header, colour mode data, resources and layer section by their lengths.
    uint32_t colorModeLength = 0;
    if (RecognizeHeader(document) && ReadColorModeData(document, document.properties.mode, colorModeLength)) {
        source.Seek(static_cast<int64_t>(position + kHeaderLength + 4 + colorModeLength), CFileEx::Begin);
        if (SkipSection(document) && SkipSection(document)) {
            filesWritten += RecoverMergedImageOnce(document, done, sourcePath);
        }
    }

    // 2. A layer and mask information section, followed by the image data.
    //    With extended recovery, a layer section in an "Lr16" or "Lr32" block
    //    is read at the block's depth and followed by the rest of the blocks.
    uint32_t layerFiles = 0;
    uint64_t imageData = 0;
    uint32_t sectionLength = 0;
    if (document.Extended() && RecoverTaggedLayerSection(document, position, imageData, layerFiles)) {
        filesWritten += layerFiles;
        source.Seek(static_cast<int64_t>(imageData), CFileEx::Begin);
        filesWritten += RecoverMergedImageOnce(document, done, sourcePath);
        return filesWritten;
    }
    source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
    if (RecoverLayerSection(document, sectionLength, layerFiles)) {
        filesWritten += layerFiles;
        source.Seek(static_cast<int64_t>(position + 4 + sectionLength), CFileEx::Begin);
        filesWritten += RecoverMergedImageOnce(document, done, sourcePath);
    }
    return filesWritten;
}

}  // namespace tessel
