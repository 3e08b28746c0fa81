// Layer sections of 16- and 32-bit documents, which editors keep in an "Lr16"
// or "Lr32" tagged block of the layer and mask information rather than in its
// layer info (extended recovery).
#pragma once

#include "PsdFile.h"

#include <cstdint>

namespace tessel {

// Tests for such a block whose key ("Lr16" or "Lr32", after "8BIM" or
// "8B64") starts at `keyPosition`; there the classic layer section test takes
// the key for a section length and the block length for a layer info length.
// When the block holds at least one layer record, writes every valid layer at
// the block's depth and returns true, with the number of layer files written
// and the position where the image data is expected: after the tagged blocks
// that follow this one. A block length of 4 bytes is tried first, then one of
// 8 (version 2 documents); `version` says which was accepted.
// `evidence` receives what the layers say of the document's properties.
struct PropertyEvidence;
bool RecoverTaggedLayerSection(CPSDFile& document, uint64_t keyPosition, uint64_t& imageDataPosition,
                               uint32_t& layerFilesWritten, PropertyEvidence& evidence, FormatVersion& version);

}  // namespace tessel
