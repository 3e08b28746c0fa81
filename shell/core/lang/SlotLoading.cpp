/*
 * For each slot, reads its section and key from the file and stores the value, or the slot's
 * English default when the key is absent.
 */
#include "SlotLoading.h"

void LoadSlots(std::span<TTextSlot* const> textSlots, const TLangIni* ini)
{
    if (ini == nullptr) {
        return;
    }
    for (TTextSlot* slot : textSlots) {
        slot->text = ini->ReadString(QString::fromLatin1(slot->section), QString::fromLatin1(slot->key),
                                     QString::fromUtf8(slot->englishDefault));
    }
}
