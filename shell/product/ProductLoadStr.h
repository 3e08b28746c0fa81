// The product loader: the texts of the PSD repair product.
#pragma once

#include "LangIni.h"
#include "TextSlot.h"

#include <span>

void LoadProductStrings(const TLangIni* ini);
std::span<TTextSlot* const> ProductSlots();
