// The Options page: the sub-tab buttons, the Options sub-page (the framework's
// "open the output folder" box; the product adds its controls to
// OptionsSubTabLayout) and the Advanced Options sub-page.
#pragma once

#include "MarlPanel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

class TOptionsPage : public TMarlPanel {
    Q_OBJECT
public:
    explicit TOptionsPage(QWidget* parent);

    // Captions from the text slots.
    void ApplyStrings();

    QButtonGroup* SubTabs = nullptr;  // tags 1 (Options) and 2 (Advanced Options)
    QPushButton* btnOptionsSubTab = nullptr;
    QPushButton* btnAdvOptionsSubTab = nullptr;
    TMarlPanel* palOptionsSubTab = nullptr;
    QVBoxLayout* OptionsSubTabLayout = nullptr;
    QCheckBox* chkOpenFixed = nullptr;
    TMarlPanel* palAdvOptionsSubTab = nullptr;
    QLabel* labTempDir = nullptr;
    QLineEdit* txtTempDir = nullptr;
    QToolButton* btnMoreDir = nullptr;
    QLabel* labBufSize = nullptr;
    QSpinBox* txtBufSize = nullptr;
    QLabel* labBufSizeUnit = nullptr;
    QCheckBox* chkAutoUpdate = nullptr;
    QLabel* labLanguage = nullptr;
    QComboBox* cmbLang = nullptr;
};
