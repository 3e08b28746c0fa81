// The framework's message dialog: an information icon, a formatted message
// (bold, colour, line breaks, links that open in the browser) of fixed width
// whose height follows the text, and a Close button. F1 opens the help file.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TMarlMsgForm : public QDialog {
public:
    // The message is not shown until a subclass puts it into labMsg.
    TMarlMsgForm(QWidget* owner, const QString& message);

    static constexpr int kMessageWidth = 546;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Lays the dialog out for the message's height, with the buttons `gap`
    // pixels below it.
    virtual void FormShow();
    void PlaceButtons(int gap);
    void FormHelp();
    void labMsgLinkClick(const QString& link);

    QString FMessage;
    QLabel* imgIcon = nullptr;
    QLabel* labMsg = nullptr;
    QPushButton* btnClose = nullptr;
};
