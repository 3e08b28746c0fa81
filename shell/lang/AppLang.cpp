/*
 * Keeps the current interface language, which starts as English, and builds the paths of
 * per-language files from the program's base name and the language's three-letter code. A file is
 * looked for in the current language and then in English, each time beside the program before the
 * installed data folder. When none exists, the English path beside the program is still returned,
 * so callers must check that it exists. An unknown language id leaves the current language
 * unchanged.
 */
#include "AppLang.h"

#include "MarlUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString PathFor(const QString& root, const QString& folder, const QString& code, const QString& extension)
{
    const QString base = GetRegAppName(QCoreApplication::applicationFilePath());
    return root + QLatin1Char('/') + folder + QLatin1Char('/') + base + QLatin1Char('_') + code + extension;
}

}  // namespace

std::span<const tessel::LanguageInfo> TAppLang::Languages() { return tessel::Languages(); }

QString TAppLang::DefaultLangStr()
{
    const tessel::LanguageInfo* language =
        tessel::FindLanguage(tessel::LanguageFromEnvironment().value_or(tessel::kEnglishLangId));
    // An environment language that is missing or not in the table falls back through English to
    // "ENU".
    return language != nullptr ? QString::fromLatin1(language->threeLetterCode) : QStringLiteral("ENU");
}

void TAppLang::SetCurrentLangID(std::uint16_t langId)
{
    if (const tessel::LanguageInfo* language = tessel::FindLanguage(langId)) {
        FCurrent = language;
    }
}

QString TAppLang::GetCurrentLangStr() const { return QString::fromLatin1(FCurrent->threeLetterCode); }

QString TAppLang::PerLanguageFile(const QString& folder, const QString& extension) const
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString dataFolder = QDir::cleanPath(programFolder + QStringLiteral("/../share/tessel-studio"));
    for (const QString& root : {programFolder, dataFolder}) {
        const QString path = PathFor(root, folder, GetCurrentLangStr(), extension);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    for (const QString& root : {programFolder, dataFolder}) {
        const QString path = PathFor(root, folder, QStringLiteral("ENU"), extension);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    // For code "DEU", "<program folder>/Lang/<base>_DEU.ini" is tried, then the same in the data
    // folder, then both with "ENU"; when all four are missing, the first "ENU" path is returned.
    return PathFor(programFolder, folder, QStringLiteral("ENU"), extension);
}

QString TAppLang::GetLangIniFileName() const { return PerLanguageFile(QStringLiteral("Lang"), QStringLiteral(".ini")); }

QString TAppLang::GetHelpFileName() const { return PerLanguageFile(QStringLiteral("Help"), QStringLiteral(".html")); }

QString TAppLang::LocalizeURL(const QString& url) const
{
    // The maker's site has no per-language sections yet, so every language
    // is sent to the same pages.
    return url;
}
