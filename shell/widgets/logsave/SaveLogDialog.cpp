/*
 * Builds Qt's own save dialog with the log file filters and a "log" suffix. A panel holding the
 * "Include System Information" box is added at the bottom of the dialog's layout. The box starts
 * checked; the caller may set it before exec() and read it afterwards. done() hides any tooltip
 * before the dialog closes.
 */
#include "SaveLogDialog.h"

#include "MarlStrings.h"
#include "QtDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The average width of a letter in `widget`'s font.
double AverageCharWidth(const QWidget& widget)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so dividing its width by 52 gives the mean width of one letter.
    return widget.fontMetrics().horizontalAdvance(letters) / 52.0;
}

QString WithoutAccelerators(QString caption)
{
    // "&&" stands for a literal '&'. It is parked as \x01 while the single accelerator marks are
    // removed, then restored: "Save &Log && Info" becomes "Save Log & Info".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

}  // namespace

TSaveLogDialog::TSaveLogDialog(QWidget* owner, const QString& folder) : QFileDialog(owner)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("log"));
    setOption(QFileDialog::HideNameFilterDetails);
    setNameFilters(QtNameFilters(SLogFileFilter));
    setDirectory(folder);
    setWindowTitle(WithoutAccelerators(SSaveLogCaption));
    setSizeGripEnabled(true);

    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("InfoPanel"));
    auto* panelLayout = new QVBoxLayout(FPanel);
    FSysInfoCheck = new QCheckBox(SIncludeSysInfoCaption, FPanel);
    FSysInfoCheck->setObjectName(QStringLiteral("SystemInfoCheckBox"));
    FSysInfoCheck->setToolTip(SIncludeSysInfoHint);
    FSysInfoCheck->setChecked(true);
    // Below the standard controls, indented from them by 43/4 average letters.
    panelLayout->setContentsMargins(qRound(43 * AverageCharWidth(*this) / 4), 0, 0, 0);
    panelLayout->addWidget(FSysInfoCheck);
    // The panel takes a new last row spanning every column of a grid. Any other layout gets it
    // appended at the end, and without a layout the panel is not placed at all.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(FPanel, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (layout() != nullptr) {
        layout()->addWidget(FPanel);
    }
}

bool TSaveLogDialog::IncludeSysInfo() const { return FSysInfoCheck->isChecked(); }

void TSaveLogDialog::SetIncludeSysInfo(bool include) { FSysInfoCheck->setChecked(include); }

void TSaveLogDialog::done(int result)
{
    // Otherwise a tooltip shown for the check box could stay on screen after the dialog has
    // closed.
    QToolTip::hideText();
    QFileDialog::done(result);
}
