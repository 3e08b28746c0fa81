/*
 * Builds the shell's language table from the engine's language list and names each entry through
 * its locale tag. It also chooses the current and the user's default language, and locates
 * per-language files, resources and site paths. LanguageTable is built once, on first use, with
 * the user's locale as display language, and the constructor takes its first entry as current.
 * Lookups by ID go through FindLanguage; an ID it does not know yields the English code or an
 * empty string. File and resource lookups try the current code first, then English.
 */
#include "AppLang.h"

#include "LangNames.h"
#include "LanguageTable.h"
#include "MarlUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kEnglishCode = QStringLiteral("ENU");

// The view need not end in a zero, so its size is passed explicitly.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Empty for an unknown ID; the name getters then return empty too.
QString LocaleTag(std::uint32_t langId)
{
    const tessel::LanguageInfo* entry = tessel::FindLanguage(static_cast<std::uint16_t>(langId));
    return entry != nullptr ? Latin1(entry->localeTag) : QString();
}

// Chinese comes in two written forms; its entries are named after them.
bool SharesLanguage(std::uint32_t langId)
{
    const tessel::LanguageInfo* entry = tessel::FindLanguage(static_cast<std::uint16_t>(langId));
    if (entry == nullptr) {
        return false;
    }
    const auto languages = tessel::Languages();
    return std::count_if(languages.begin(), languages.end(), [entry](const tessel::LanguageInfo& other) {
               return other.isoCode == entry->isoCode && !entry->isoCode.empty();
           }) > 1;
}

// Compares the low 10 bits: 1033 & 0x3FF and 2057 & 0x3FF are both 9, so those IDs match in
// GetUserDefaultLangStr's fallback pass.
constexpr std::uint32_t kPrimaryLanguageMask = 0x3FF;

}  // namespace

TAppLang::TAppLang()
{
    if (!LanguageTable().isEmpty()) {
        FCurLangInfo = LanguageTable().first();
    }
}

QLocale TAppLang::CurLocale() const
{
    const QString tag = LocaleTag(FCurLangInfo.LangID);
    // An ID without a locale tag falls back to en_US.
    return tag.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(tag);
}

QString TAppLang::GetLangStr(std::uint32_t langId)
{
    const tessel::LanguageInfo* entry = tessel::FindLanguage(static_cast<std::uint16_t>(langId));
    return entry != nullptr ? Latin1(entry->threeLetterCode) : kEnglishCode;
}

QString TAppLang::GetURLStr(std::uint32_t langId)
{
    switch (langId) {
    case 1028:
        return QStringLiteral("/zh-TW");
    case 2052:
        return QStringLiteral("/zh-CN");
    case 1037:
        return QStringLiteral("/iw");
    case 1044:
        return QStringLiteral("/no");
    case 1124:
        return QStringLiteral("/tl");
    // English is the site's own language; the maker has no section for these.
    case 1033:
    case 1090:
    case 1092:
    case 1096:
    case 1101:
    case 1103:
    case 1125:
    case 1132:
    case 1152:
    case 1159:
        return {};
    default:
        break;
    }
    // IDs not listed above get '/' plus their isoCode, or nothing when it is empty. An empty
    // result makes LocalizeURL leave URLs as they are.
    const tessel::LanguageInfo* entry = tessel::FindLanguage(static_cast<std::uint16_t>(langId));
    if (entry == nullptr || entry->isoCode.empty()) {
        return {};
    }
    return QLatin1Char('/') + Latin1(entry->isoCode);
}

QString TAppLang::GetNativeLangName(std::uint32_t langId)
{
    const QString tag = LocaleTag(langId);
    return tag.isEmpty() ? QString() : LanguageName(tag, tag, SharesLanguage(langId));
}

QString TAppLang::GetLocalizedLangName(std::uint32_t langId, const QString& displayLocale)
{
    const QString tag = LocaleTag(langId);
    if (tag.isEmpty()) {
        return {};
    }
    // Chinese writes the parenthesis full-width.
    const QString name = LocaleDisplayName(tag, displayLocale);
    qsizetype cut = name.size();
    // Cuts at whichever parenthesis comes first, and a name with neither stays whole. For example,
    // 'Portuguese (Brazil)' becomes 'Portuguese ' with the blank kept.
    for (const QChar open : {QChar(u'('), QChar(u'\uFF08')}) {
        const qsizetype at = name.indexOf(open);
        if (at >= 0) {
            cut = std::min(cut, at);
        }
    }
    return name.left(cut);
}

QString TAppLang::GetLocalizedLangName(std::uint32_t langId) { return GetLocalizedLangName(langId, UserLocaleName()); }

QString TAppLang::GetEngLangName(std::uint32_t langId)
{
    const QString tag = LocaleTag(langId);
    return tag.isEmpty() ? QString() : LanguageName(tag, QStringLiteral("en"), SharesLanguage(langId));
}

void TAppLang::InitLangInfoArray(TLangInfoArray& table, const QString& displayLocale)
{
    table.clear();
    table.reserve(static_cast<qsizetype>(tessel::Languages().size()));
    for (const tessel::LanguageInfo& candidate : tessel::Languages()) {
        TLangInfo info;
        info.LangID = candidate.langId;
        info.LangStr = GetLangStr(candidate.langId);
        info.URLStr = GetURLStr(candidate.langId);
        info.NativeLangName = GetNativeLangName(candidate.langId);
        info.LocalizedLangName = GetLocalizedLangName(candidate.langId, displayLocale);
        info.EngLangName = GetEngLangName(candidate.langId);
        // An entry whose localized or English name comes out empty is dropped, so the table may
        // hold fewer entries than the engine's list.
        if (!info.LocalizedLangName.isEmpty() && !info.EngLangName.isEmpty()) {
            table.append(info);
        }
    }
    table.squeeze();
}

const TLangInfoArray& TAppLang::LanguageTable()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. A later change of the user locale does not rebuild it.
    static const TLangInfoArray table = [] {
        TLangInfoArray built;
        InitLangInfoArray(built, UserLocaleName());
        return built;
    }();
    return table;
}

QString TAppLang::LangListCaption(const TLangInfo& info)
{
    // The localised name keeps the blank that stood before its "(", which
    // must not make a language differ from its own name.
    const QString localized = info.LocalizedLangName.trimmed();
    // For example, native 'Deutsch' with localized 'Deutsch ' gives 'Deutsch'; with 'German' it
    // gives 'Deutsch(German)'.
    return info.NativeLangName == localized ? info.NativeLangName
                                            : info.NativeLangName + QLatin1Char('(') + localized + QLatin1Char(')');
}

QString TAppLang::GetUserDefaultLangStr(const TLangInfoArray& table, std::uint32_t userLangId)
{
    for (const TLangInfo& info : table) {
        if (info.LangID == userLangId) {
            return info.LangStr;
        }
    }
    // With no exact ID match, the first entry in table order that shares the primary bits wins;
    // failing that, English.
    for (const TLangInfo& info : table) {
        if ((info.LangID & kPrimaryLanguageMask) == (userLangId & kPrimaryLanguageMask)) {
            return info.LangStr;
        }
    }
    return kEnglishCode;
}

QString TAppLang::GetUserDefaultLangStr()
{
    const std::uint16_t userLangId = LangIDForLocale(UserLocaleName());
    // A locale with no known ID (0) gets English without searching the table.
    return userLangId == 0 ? kEnglishCode : GetUserDefaultLangStr(LanguageTable(), userLangId);
}

QString TAppLang::PerLanguageFile(const QString& programFile, const QString& subFolder, const QString& code,
                                  const QString& extension)
{
    const QString programFolder = QFileInfo(programFile).absolutePath();
    const QString dataFolder = QDir::cleanPath(programFolder + QStringLiteral("/../share/tessel-studio"));
    const QString base = GetRegAppName(programFile);
    const auto pathIn = [&](const QString& root, const QString& language) {
        return root + QLatin1Char('/') + subFolder + QLatin1Char('/') + base + QLatin1Char('_') + language + extension;
    };
    // Tries the current code in the program folder, then in ../share/tessel-studio, then English
    // in both. If none exists, the English path in the program folder is returned anyway.
    for (const QString& language : {code, kEnglishCode}) {
        for (const QString& root : {programFolder, dataFolder}) {
            if (QFileInfo::exists(pathIn(root, language))) {
                return pathIn(root, language);
            }
        }
    }
    return pathIn(programFolder, kEnglishCode);
}

QString TAppLang::GetLangIniFileName() const
{
    return PerLanguageFile(QCoreApplication::applicationFilePath(), QStringLiteral("Lang"), FCurLangInfo.LangStr,
                           QStringLiteral(".ini"));
}

QString TAppLang::GetHelpFileName() const
{
    return PerLanguageFile(QCoreApplication::applicationFilePath(), QStringLiteral("Help"), FCurLangInfo.LangStr,
                           QStringLiteral(".html"));
}

QString TAppLang::LocalizeURL(const QString& url) const
{
    if (FCurLangInfo.URLStr.isEmpty()) {
        return url;
    }
    // Every case-sensitive occurrence of the host name gains the language path; with '/no', a host
    // h becomes h/no.
    return QString(url).replace(FMakerHostName, FMakerHostName + FCurLangInfo.URLStr, Qt::CaseSensitive);
}

std::unique_ptr<QIODevice> TAppLang::CreateResStream(const QString& resName) const
{
    for (const QString& language : {FCurLangInfo.LangStr, kEnglishCode}) {
        // Resource names carry the code after an underscore and have no extension.
        auto stream = std::make_unique<QFile>(QStringLiteral(":/") + resName + QLatin1Char('_') + language);
        if (stream->open(QIODevice::ReadOnly)) {
            return stream;
        }
    }
    // nullptr when neither the current nor the English resource opens.
    return nullptr;
}
