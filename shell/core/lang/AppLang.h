// The language manager: the table of languages the user can choose from, the
// current language, the default from the user's environment, the language
// and help files, links to the maker's site and per-language resources.
#pragma once

#include <QLocale>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

class QIODevice;

struct TLangInfo {
    std::uint32_t LangID = 0;     // Windows language identifier
    QString LangStr;              // three-letter code, e.g. "DEU"
    QString URLStr;               // path prefix of the language's part of the maker's site, e.g. "/de"
    QString NativeLangName;       // "Deutsch"
    QString LocalizedLangName;    // in the user's language, cut before its first "(": "German "
    QString EngLangName;          // "German"
};

using TLangInfoArray = QVector<TLangInfo>;

class TAppLang {
public:
    static QString GetLangStr(std::uint32_t langId);
    static QString GetURLStr(std::uint32_t langId);
    static QString GetNativeLangName(std::uint32_t langId);
    // In `displayLocale` (an ICU locale ID), by default the user's.
    static QString GetLocalizedLangName(std::uint32_t langId, const QString& displayLocale);
    static QString GetLocalizedLangName(std::uint32_t langId);
    static QString GetEngLangName(std::uint32_t langId);

    // Fills `table` with the candidate languages, in their order, that have a
    // localised and an English name.
    static void InitLangInfoArray(TLangInfoArray& table, const QString& displayLocale);
    // The process's table, built on first use with the user's locale.
    static const TLangInfoArray& LanguageTable();
    // The caption of the language list: the native name, followed by the
    // localised one in parentheses when they differ.
    static QString LangListCaption(const TLangInfo& info);

    // The code in `table` for the user language `userLangId`: the entry with
    // that identifier, else the first with its primary language, else "ENU".
    static QString GetUserDefaultLangStr(const TLangInfoArray& table, std::uint32_t userLangId);
    // The same for the user's language from the environment and the process's table.
    static QString GetUserDefaultLangStr();

    // "<folder of programFile>/<subFolder>/<base>_<code><extension>", where
    // <base> is the program's file name without extension and a final "64";
    // looked up beside the program, then in "<folder>/../share/tessel-studio";
    // when neither holds it, the English file's path, found the same way, or
    // beside the program when that is missing too.
    static QString PerLanguageFile(const QString& programFile, const QString& subFolder, const QString& code,
                                   const QString& extension);

    // Starts with the first language of the process's table.
    TAppLang();

    const TLangInfo& CurLangInfo() const { return FCurLangInfo; }
    void SetCurLangInfo(const TLangInfo& info) { FCurLangInfo = info; }
    std::uint16_t GetCurrentLangID() const { return static_cast<std::uint16_t>(FCurLangInfo.LangID); }
    // The current language's locale (its tag in the language table): number
    // formats, writing direction, Qt's own translations.
    QLocale CurLocale() const;

    // Beside this program, as PerLanguageFile says: "Lang/<base>_<CODE>.ini".
    QString GetLangIniFileName() const;
    // The same for "Help/<base>_<CODE>.html".
    QString GetHelpFileName() const;
    // The host name of the maker's site, whose links LocalizeURL sends to the
    // current language's part of the site; none at first.
    void SetMakerHostName(const QString& hostName) { FMakerHostName = hostName; }
    // Every occurrence of the maker's host name followed by the current URLStr.
    QString LocalizeURL(const QString& url) const;
    // The program's resource "<resName>_<CODE>", else "<resName>_ENU", opened
    // for reading; null when neither exists.
    std::unique_ptr<QIODevice> CreateResStream(const QString& resName) const;

private:
    TLangInfo FCurLangInfo;
    QString FMakerHostName;
};
