// The colour mode data section that follows a header.
#pragma once

#include "PsdFile.h"

namespace tessel {

// Reads the section at the source's position for a document of `mode`:
// Indexed fills the palette, Duotone records its data; any other mode needs a
// length of 0. Returns false when the section does not fit the mode or its
// length cannot be read; `storedLength` is the length as stored.
bool ReadColorModeData(CPSDFile& document, uint16_t mode, uint32_t& storedLength);

}  // namespace tessel
