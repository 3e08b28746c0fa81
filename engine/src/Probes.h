// The two probes run at every byte position of the source: a file header,
// and a layer and mask information section. Each leads to an image data
// section, whose merged image is recovered once per position.
#pragma once

#include "Header.h"
#include "LayerRecords.h"
#include "PsdFile.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace tessel {

// Image data positions from which a merged image was already written.
using DoneSet = std::unordered_set<uint64_t>;

// Runs both probes at `position` (the source is positioned there) and returns
// the number of files written: layer files plus merged images.
uint32_t ProbePosition(CPSDFile& document, uint64_t position, DoneSet& done, const std::u16string& sourcePath);

// Reads a section length as wide as `version` says and moves past the
// section; false when the length cannot be read. Positions beyond the end of
// the file are accepted.
bool SkipSection(CPSDFile& document, FormatVersion version);

}  // namespace tessel

