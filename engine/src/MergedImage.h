// The merged image of a document, read from its image data section.
#pragma once

#include "PsdFile.h"

#include <string>

namespace tessel {

// Reads the image data section at the source's position with the document's
// current properties and writes it as "<source name>_<n><ext>" in the output
// folder. Returns true when a file was written.
bool RecoverMergedImage(CPSDFile& document, const std::u16string& sourcePath);
// The same with the given properties in place of the document's, for image
// data of `version` (whose RLE byte counts are 4 bytes wide in version 2).
bool RecoverMergedImage(CPSDFile& document, const std::u16string& sourcePath, const ImageProperties& properties,
                        FormatVersion version = FormatVersion::Classic);

// "<stem>_<n><ext>" with the process-wide counter's value, which it advances.
std::u16string MakeNumberedPath(const std::u16string& path);

}  // namespace tessel
