// The PSD repair product's text slots, one per key (see ProductTexts.def).
#pragma once

#include "TextSlot.h"

#define TEXT_SLOT(section, key, english) extern TTextSlot key;
#include "ProductTexts.def"
#undef TEXT_SLOT
