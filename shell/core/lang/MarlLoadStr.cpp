/*
 * Expands FrameworkTexts.def twice: first to define one global TTextSlot per entry, then to list
 * their addresses. LoadFrameworkStrings hands that list to LoadSlots, and FrameworkSlots exposes
 * it.
 */
#include "MarlLoadStr.h"

#include "MarlStrings.h"
#include "SlotLoading.h"

#include <array>

#define TEXT_SLOT(section, key, english) TTextSlot key{#section, #key, english, {}};
#include "FrameworkTexts.def"
#undef TEXT_SLOT

namespace {

#define TEXT_SLOT(section, key, english) &key,
constexpr std::array kFrameworkSlots{
#include "FrameworkTexts.def"
};
#undef TEXT_SLOT

}  // namespace

std::span<TTextSlot* const> FrameworkSlots() { return kFrameworkSlots; }

void LoadFrameworkStrings(const TLangIni* ini) { LoadSlots(kFrameworkSlots, ini); }
