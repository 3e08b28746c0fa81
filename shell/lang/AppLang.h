// The current language of the interface and the per-language files.
#pragma once

#include "LanguageTable.h"

#include <QString>
#include <cstdint>
#include <span>

class TAppLang {
public:
    // The languages the program offers, in table order.
    static std::span<const tessel::LanguageInfo> Languages();
    // The code of the user's language from the environment; "ENU" when it names none we offer.
    static QString DefaultLangStr();

    void SetCurrentLangID(std::uint16_t langId);
    std::uint16_t GetCurrentLangID() const { return FCurrent->langId; }
    QString GetCurrentLangStr() const;

    // "<program folder>/Lang/<base>_<CODE>.ini", else the installed data
    // folder's, else the English file's path beside the program.
    QString GetLangIniFileName() const;
    // The same for "Help/<base>_<CODE>.html".
    QString GetHelpFileName() const;
    // The link as the current language's visitors are sent to it.
    QString LocalizeURL(const QString& url) const;

private:
    QString PerLanguageFile(const QString& folder, const QString& extension) const;

    const tessel::LanguageInfo* FCurrent = tessel::FindLanguage(tessel::kEnglishLangId);
};
