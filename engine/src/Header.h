// Recognition of a PSD file header at the source's position: version 1, and
// with extended recovery version 2 (large documents).
#pragma once

#include "PsdFile.h"
#include "ScanLayout.h"

namespace tessel {

// Reads 26 bytes; when they form an accepted header, replaces the document's
// image properties and format version with the header's and returns true.
// Otherwise the document is unchanged. The source is left after what was read.
bool RecognizeHeader(CPSDFile& document);

}  // namespace tessel
