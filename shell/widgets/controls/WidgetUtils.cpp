/*
 * ShellOpen goes through Dialogs(), so a TDialogsOverride takes it over too. ConfirmForAll keeps
 * no state of its own: a series remembers its answers only in the flags the caller passes to each
 * call.
 */
#include "WidgetUtils.h"

#include "Dialogs.h"
#include "SupportReport.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QUrl>

QString CheckBoxStateText(const QCheckBox& checkBox)
{
    return SettingStateLine(checkBox.text(), checkBox.isChecked());
}

int GetTextWidth(const QString& text, const QWidget& widget)
{
    return QFontMetrics(widget.font()).horizontalAdvance(text);
}

bool ShellOpen(const QString& target)
{
    const QUrl url(target);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        return Dialogs().OpenUrl(url);
    }
    // A path that starts with '/' is taken as local and turned into a file URL. A relative path or
    // any other scheme returns false without opening anything.
    if (target.startsWith(QLatin1Char('/'))) {
        return Dialogs().OpenUrl(QUrl::fromLocalFile(target));
    }
    return false;
}

bool ConfirmForAll(TDialogs* dialogs, QWidget* owner, const QString& text, bool& yesToAll, bool& cancelled,
                   bool& noToAll)
{
    cancelled = false;
    // noToAll is checked before yesToAll, so when both are set the item is skipped.
    if (noToAll) {
        return false;
    }
    if (yesToAll || dialogs == nullptr) {
        return true;
    }
    switch (dialogs->MessageBox(owner, text, TMsgIcon::Confirmation, TMsgButtons::YesNoCancelAll)) {
    // Cancel still returns true, so callers tell it apart from Yes only by `cancelled`.
    case TMsgAnswer::Cancel:
        cancelled = true;
        return true;
    case TMsgAnswer::No:
        return false;
    case TMsgAnswer::NoToAll:
        noToAll = true;
        return false;
    case TMsgAnswer::YesToAll:
        yesToAll = true;
        return true;
    // Yes, and any answer not listed, goes on with the item.
    default:
        return true;
    }
}
