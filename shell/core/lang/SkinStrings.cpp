/*
 * Keeps two "NAME=text" lists, each a function-local static built on first call: the built-in
 * English one and the one in use, which starts as a copy of it. LoadSkinStrings replaces a list
 * from a language file. SkinText looks a name up in the list in use, then in the English one.
 */
#include "SkinStrings.h"

namespace {

QString Lookup(const QStringList& lines, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : lines) {
        // The '=' in the prefix stops "MSG_BTN_NO" from matching a "MSG_BTN_NOTOALL=" line. Letter
        // case is ignored.
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            return line.mid(prefix.size());
        }
    }
    return {};
}

}  // namespace

const QStringList& EnglishSkinStrings()
{
    static const QStringList english{
        QStringLiteral("MSG_BTN_YES=&Yes"),
        QStringLiteral("MSG_BTN_NO=&No"),
        QStringLiteral("MSG_BTN_OK=OK"),
        QStringLiteral("MSG_BTN_CANCEL=Cancel"),
        QStringLiteral("MSG_BTN_YESTOALL=Yes to &All"),
        QStringLiteral("MSG_BTN_NOTOALL=N&o to All"),
        QStringLiteral("MSG_CAP_WARNING=Warning"),
        QStringLiteral("MSG_CAP_ERROR=Error"),
        QStringLiteral("MSG_CAP_INFORMATION=Information"),
        QStringLiteral("MSG_CAP_CONFIRM=Confirm"),
    };
    return english;
}

QStringList& SkinStrings()
{
    static QStringList inUse = EnglishSkinStrings();
    return inUse;
}

void LoadSkinStrings(const TLangIni* ini, QStringList& target, const QStringList& english)
{
    target = ini != nullptr ? ini->SectionValues(QStringLiteral("StandardResStrings")) : QStringList{};
    if (target.isEmpty()) {
        target = english;
    }
}

QString SkinText(const QString& name)
{
    const QString text = Lookup(SkinStrings(), name);
    // An empty text counts as missing, so a line "MSG_BTN_OK=" in the list in use falls back to
    // "OK".
    return text.isEmpty() ? Lookup(EnglishSkinStrings(), name) : text;
}
