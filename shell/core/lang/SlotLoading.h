// Filling text textSlots from a language file.
#pragma once

#include "LangIni.h"
#include "TextSlot.h"

#include <span>

// Sets every slot afresh: the file's value where it has the key, else the
// English default. Does nothing without a file.
void LoadSlots(std::span<TTextSlot* const> textSlots, const TLangIni* ini);
