/*
 * Expands ProductTexts.def twice: first to define one TTextSlot per entry with its section, key
 * and English text, then to list the slot addresses that LoadSlots fills.
 */
#include "ProductLoadStr.h"

#include "ProductStrings.h"
#include "SlotLoading.h"

#include <array>

#define TEXT_SLOT(section, key, english) TTextSlot key{#section, #key, english, {}};
#include "ProductTexts.def"
#undef TEXT_SLOT

namespace {

#define TEXT_SLOT(section, key, english) &key,
constexpr std::array kProductSlots{
#include "ProductTexts.def"
};
#undef TEXT_SLOT

}  // namespace

std::span<TTextSlot* const> ProductSlots() { return kProductSlots; }

void LoadProductStrings(const TLangIni* ini) { LoadSlots(kProductSlots, ini); }
