// Documents whose header is destroyed and whose layer section holds no layer
// are reached through their image resources (extended recovery with
// heuristic properties): a run of "8BIM" resource blocks, then the layer and
// mask information length, then the image data.
#pragma once

#include "FileEx.h"
#include "PropertyRecovery.h"
#include "ScanLayout.h"

#include <cstdint>

namespace tessel {

// Follows the resource blocks (ids 1000 to 9999) from `position` on. When at
// least two blocks are there, the run is followed by a layer and mask information section without
// layers, and the image data after it starts with a known compression code,
// returns true with the image data's position and, from a thumbnail
// resource, the image's aspect ratio. The run may start anywhere in a
// resource section: its first blocks may be destroyed with the header.
bool FindImageDataAfterResources(CFileEx& source, uint64_t position, uint64_t& imageData,
                                 PropertyEvidence& evidence);

}  // namespace tessel
