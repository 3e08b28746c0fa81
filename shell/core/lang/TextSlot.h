// A text slot: one user-visible text, where the language file keeps it, its
// built-in English default and the text loaded for the current language.
#pragma once

#include <QString>

struct TTextSlot {
    const char* section;
    const char* key;
    const char* englishDefault;
    QString text;  // empty until the first load

    operator const QString&() const { return text; }
};
