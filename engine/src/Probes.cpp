#include "Probes.h"

#include "ByteCursor.h"
#include "ColorModeData.h"
#include "MergedImage.h"
#include "PropertyRecovery.h"
#include "ResourceChain.h"
#include "Saturating.h"
#include "TaggedLayerBlock.h"

#include <optional>

namespace tessel {
namespace {

// Image data positions reached through resources whose properties the data
// did not confirm are kept in the done set with this bit, so that the other
// blocks of the same run do not try them again.
constexpr uint64_t kUnconfirmedMark = 1ull << 63;

enum class Unconfirmed { WriteWithCurrentProperties, WriteNothing };

// Recovers the merged image of a `version` document at the image data
// position the source is at, unless it was recovered from there before.
// Returns the files written. Reached from layers or resources (`evidence`),
// with extended recovery and the caller's heuristic option, it takes the
// properties that its data confirms; without any, it uses the document's or
// writes nothing.
uint32_t RecoverMergedImageOnce(CPSDFile& document, DoneSet& done, const std::u16string& sourcePath,
                                FormatVersion version, const PropertyEvidence* evidence = nullptr,
                                Unconfirmed unconfirmed = Unconfirmed::WriteWithCurrentProperties)
{
    CFileEx& source = document.Source();
    const uint64_t imageData = source.GetPosition();
    if (done.contains(imageData)) {
        return 0;
    }
    ImageProperties properties = document.properties;
    if (evidence != nullptr && document.Extended() && document.heuristicProperties) {
        const std::optional<ImageProperties> confirmed =
            done.contains(imageData | kUnconfirmedMark)
                ? std::nullopt
                : RecoverImageProperties(source, imageData, version, properties,
                                         document.propertiesFromHeader && unconfirmed != Unconfirmed::WriteNothing,
                                         *evidence);
        if (!confirmed && unconfirmed == Unconfirmed::WriteNothing) {
            done.insert(imageData | kUnconfirmedMark);
            return 0;
        }
        properties = confirmed.value_or(properties);
        source.Seek(static_cast<int64_t>(imageData), CFileEx::Begin);
    }
    if (!RecoverMergedImage(document, sourcePath, properties, version)) {
        return 0;
    }
    document.headerPending = false;
    done.insert(imageData);
    return 1;
}

}  // namespace

bool SkipSection(CPSDFile& document, FormatVersion version)
{
    CFileEx& source = document.Source();
    ByteCursor cursor(source, source.GetPosition());
    uint64_t length = 0;
    if (!cursor.ReadLength(version, length)) {
        return false;
    }
    // A version 2 length near 2^64 leads past any file, where nothing is read.
    source.Seek(static_cast<int64_t>(SaturatingAdd(cursor.Position(), length)), CFileEx::Begin);
    return true;
}

uint32_t ProbePosition(CPSDFile& document, uint64_t position, DoneSet& done, const std::u16string& sourcePath)
{
    CFileEx& source = document.Source();
    uint32_t filesWritten = 0;

    // 1. Header, colour mode data, resources and layer section by their
    //    lengths; the layer section's is as wide as the header's version says.
    uint32_t colorModeLength = 0;
    if (RecognizeHeader(document) && ReadColorModeData(document, document.properties.mode, colorModeLength)) {
        const FormatVersion version = document.headerVersion;
        source.Seek(static_cast<int64_t>(position + kHeaderLength + 4 + colorModeLength), CFileEx::Begin);
        if (SkipSection(document, FormatVersion::Classic) && SkipSection(document, version)) {
            filesWritten += RecoverMergedImageOnce(document, done, sourcePath, version);
        }
    }

    // 2. A layer and mask information section, followed by the image data.
    //    With extended recovery, a layer section in an "Lr16" or "Lr32" block
    //    is read at the block's depth and followed by the rest of the blocks,
    //    and where version 1 framing is refused, version 2 framing is tried.
    uint32_t layerFiles = 0;
    uint64_t imageData = 0;
    uint64_t sectionEnd = 0;
    PropertyEvidence evidence;
    FormatVersion version = FormatVersion::Classic;
    const auto layerSection = [&](FormatVersion tried) {
        version = tried;
        source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        return RecoverLayerSection(document, tried, sectionEnd, layerFiles, &evidence);
    };
    // Where the image data after the accepted section starts.
    std::optional<uint64_t> mergedImageAt;
    if (document.Extended() && RecoverTaggedLayerSection(document, position, imageData, layerFiles, evidence, version)) {
        mergedImageAt = imageData;
    } else if (layerSection(FormatVersion::Classic) ||
               (document.Extended() && layerSection(FormatVersion::Large))) {
        mergedImageAt = sectionEnd;
    }
    if (mergedImageAt) {
        filesWritten += layerFiles;
        if (layerFiles == 0 || !document.StopBeforeNextFile()) {
            source.Seek(static_cast<int64_t>(*mergedImageAt), CFileEx::Begin);
            filesWritten += RecoverMergedImageOnce(document, done, sourcePath, version, &evidence);
        }
    }
    if (document.StopAnswered()) {
        return filesWritten;
    }

    // 3. With extended recovery and heuristic properties: image resources
    //    followed by a layer section without layers and the image data,
    //    written only with properties that the data confirms. Resources of
    //    a document whose header was recognised are that header's to lead.
    if (document.Extended() && document.heuristicProperties && !document.headerPending) {
        PropertyEvidence resourceEvidence;
        if (FindImageDataAfterResources(source, position, imageData, resourceEvidence)) {
            source.Seek(static_cast<int64_t>(imageData), CFileEx::Begin);
            filesWritten += RecoverMergedImageOnce(document, done, sourcePath, FormatVersion::Classic, &resourceEvidence,
                                                   Unconfirmed::WriteNothing);
        }
    }
    return filesWritten;
}

}  // namespace tessel
