// The framework's text slots, one per key (see FrameworkTexts.def).
#pragma once

#include "TextSlot.h"

#define TEXT_SLOT(section, key, english) extern TTextSlot key;
#include "FrameworkTexts.def"
#undef TEXT_SLOT
