// Recognition of a PSD file header (version 1) at the source's position.
#pragma once

#include "PsdFile.h"
#include "ScanLayout.h"

namespace tessel {

// Reads 26 bytes; when they form an accepted header, replaces the document's
// image properties with the header's and returns true. Otherwise the document
// is unchanged. The source is left after what was read.
bool RecognizeHeader(CPSDFile& document);

}  // namespace tessel
