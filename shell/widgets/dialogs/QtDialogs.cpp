/*
 * Implements TDialogs with Qt's own widgets. Message boxes are built from a list of skinned
 * buttons for each kind, and clicks are mapped back to TMsgAnswer. Open dialogs turn the
 * "|"-separated filter string into Qt name filters and convert the 1-based filter index both ways.
 * Saving the log goes through TSaveLogDialog. Every dialog runs with exec(), so each call blocks
 * in a local event loop until the user closes the dialog.
 */
#include "QtDialogs.h"

#include "SaveLogDialog.h"
#include "SkinStrings.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// One button of a message box: the skin text key of its caption, the role QMessageBox places it
// by, and the answer it returns.
struct ButtonSpec {
    const char* textName;
    QMessageBox::ButtonRole role;
    TMsgAnswer answer;
};

QList<ButtonSpec> ButtonsOf(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::Ok:
        return {{"MSG_BTN_OK", QMessageBox::AcceptRole, TMsgAnswer::Ok}};
    case TMsgButtons::YesNo:
    // YesNoDefaultNo gets the same buttons; MessageBox then makes No the default.
    case TMsgButtons::YesNoDefaultNo:
        return {{"MSG_BTN_YES", QMessageBox::YesRole, TMsgAnswer::Yes},
                {"MSG_BTN_NO", QMessageBox::NoRole, TMsgAnswer::No}};
    case TMsgButtons::YesNoCancelAll:
        // QMessageBox arranges buttons by role, so the two "to all" buttons sit with Yes and No.
        // Cancel is the only RejectRole button, which lets Escape choose it.
        return {{"MSG_BTN_YES", QMessageBox::YesRole, TMsgAnswer::Yes},
                {"MSG_BTN_NO", QMessageBox::NoRole, TMsgAnswer::No},
                {"MSG_BTN_CANCEL", QMessageBox::RejectRole, TMsgAnswer::Cancel},
                {"MSG_BTN_NOTOALL", QMessageBox::NoRole, TMsgAnswer::NoToAll},
                {"MSG_BTN_YESTOALL", QMessageBox::YesRole, TMsgAnswer::YesToAll}};
    }
    // A value outside the enum gets no buttons from here.
    return {};
}

QMessageBox::Icon IconOf(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString CaptionOf(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Information:
        return SkinText(QStringLiteral("MSG_CAP_INFORMATION"));
    case TMsgIcon::Warning:
        return SkinText(QStringLiteral("MSG_CAP_WARNING"));
    case TMsgIcon::Error:
        return SkinText(QStringLiteral("MSG_CAP_ERROR"));
    case TMsgIcon::Confirmation:
        return SkinText(QStringLiteral("MSG_CAP_CONFIRM"));
    }
    return {};
}

}  // namespace

QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Entries are read in pairs, a description and then its masks; a trailing description without
    // masks is dropped, and an empty filter gives an empty list. For example, "Logs|*.log;*.txt"
    // gives "Logs (*.log *.txt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, with or without a dot in its name.
        masks.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        result << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return result;
}

TMsgAnswer TQtDialogs::MessageBox(QWidget* owner, const QString& text, TMsgIcon icon, TMsgButtons buttons)
{
    QMessageBox box(IconOf(icon), CaptionOf(icon), text, QMessageBox::NoButton, owner);
    // Shown as plain text, so a '<' or '&' in a file name appears exactly as typed.
    box.setTextFormat(Qt::PlainText);
    // The only link from the button the user clicked back to the answer it stands for.
    QHash<QAbstractButton*, TMsgAnswer> answers;
    for (const ButtonSpec& button : ButtonsOf(buttons)) {
        QPushButton* added = box.addButton(SkinText(QString::fromLatin1(button.textName)), button.role);
        answers.insert(added, button.answer);
        // Only YesNoDefaultNo sets a default; other kinds leave the choice to QMessageBox.
        if (buttons == TMsgButtons::YesNoDefaultNo && button.answer == TMsgAnswer::No) {
            box.setDefaultButton(added);
        }
    }
    box.exec();
    // A box closed without one of the listed buttons answers Ok for an Ok box and Cancel for every
    // other kind.
    return answers.value(box.clickedButton(), buttons == TMsgButtons::Ok ? TMsgAnswer::Ok : TMsgAnswer::Cancel);
}

namespace {

// The open dialog with the filter entry `filterIndex` (1-based) shown first;
// after OK, `filterIndex` becomes the entry chosen.
QStringList OpenFiles(QWidget* owner, QFileDialog::FileMode mode, const QString& folder, const QString& filter,
                      int& filterIndex)
{
    QFileDialog dialog(owner);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only each filter's description is shown, so the masks that QtNameFilters appends stay out of
    // sight.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDirectory(folder);
    const QStringList filters = QtNameFilters(filter);
    dialog.setNameFilters(filters);
    // An index outside 1..count leaves Qt's default selection, which is the first filter.
    if (filterIndex >= 1 && filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    // Cancel, or no file chosen, returns empty and leaves filterIndex unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // filterIndex changes only when the chosen filter is in the list. For example, choosing the
    // second filter sets it to 2.
    if (const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter()); chosen >= 0) {
        filterIndex = static_cast<int>(chosen) + 1;
    }
    return dialog.selectedFiles();
}

}  // namespace

QString TQtDialogs::OpenFileName(QWidget* owner, const QString& folder, const QString& filter, int& filterIndex)
{
    const QStringList chosen = OpenFiles(owner, QFileDialog::ExistingFile, folder, filter, filterIndex);
    // ExistingFile mode yields at most one file.
    return chosen.isEmpty() ? QString() : chosen.front();
}

QStringList TQtDialogs::OpenFileNames(QWidget* owner, const QString& folder, const QString& filter,
                                      int& filterIndex)
{
    return OpenFiles(owner, QFileDialog::ExistingFiles, folder, filter, filterIndex);
}

QString TQtDialogs::ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    // Returns an empty string when cancelled.
    return QFileDialog::getExistingDirectory(owner, title, startFolder);
}

void TQtDialogs::ShowModal(QDialog& dialog) { dialog.exec(); }

bool TQtDialogs::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

QString TQtDialogs::SaveLogFileName(QWidget* owner, const QString& folder, bool& includeSysInfo)
{
    TSaveLogDialog dialog(owner, folder);
    dialog.SetIncludeSysInfo(includeSysInfo);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Read back even on cancel, so the caller keeps the last state the user left the box in.
    includeSysInfo = dialog.IncludeSysInfo();
    return accepted ? dialog.selectedFiles().front() : QString();
}
