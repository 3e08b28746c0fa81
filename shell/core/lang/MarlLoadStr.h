// The framework loader: the texts every product of the shell shares.
#pragma once

#include "LangIni.h"
#include "TextSlot.h"

#include <span>

void LoadFrameworkStrings(const TLangIni* ini);
std::span<TTextSlot* const> FrameworkSlots();
