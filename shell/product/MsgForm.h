// The result dialog after a successful repair.
#pragma once

#include "MarlMsgForm.h"

class TMsgForm : public TMarlMsgForm {
public:
    static constexpr int kClientWidth = 645;

    // Caption "Successful!", the message in the label, "&Close" on the button.
    TMsgForm(QWidget* owner, const QString& message);

protected:
    // The buttons sit 20 pixels below the message; the dialog is the message's
    // height plus the button's plus 80 pixels high.
    void FormShow() override;
};
