/*
 * Builds the pieces the update windows share and gives every TUpdateDialog F1 help.
 */
#include "UpdateFormParts.h"

#include "HelpFile.h"
#include "WidgetUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

QLabel* MakeFormattedLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Only the links react to mouse and keyboard; the text itself cannot be selected.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { ShellOpen(link); });
    return label;
}

QLabel* MakeInformationIcon(QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // Kept at the top beside a label whose text may wrap over several lines.
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

void TUpdateDialog::keyPressEvent(QKeyEvent* event)
{
    // F1 is consumed here; every other key keeps QDialog's handling, such as Escape and Enter.
    if (event->key() == Qt::Key_F1) {
        OpenApplicationHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
