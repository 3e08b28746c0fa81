/*
 * Builds the Options page as two panels chosen by a pair of sub-tab buttons. The basic panel holds
 * the open-after-repair check box, which the repair reads. The advanced panel holds the temporary
 * folder with its browse button, the buffer size, automatic updates and the language list, laid
 * out in a grid. The page starts with the basic panel shown and the advanced one hidden.
 * ApplyStrings fills in the captions.
 */
#include "OptionsPage.h"

#include "MakeControl.h"
#include "MarlStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

TOptionsPage::TOptionsPage(QWidget* parent) : TMarlPanel(parent)
{
    setObjectName(QStringLiteral("palOptionsTab"));
    SetTransparent(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    SubTabs = new QButtonGroup(this);
    auto* subTabs = new QHBoxLayout;
    subTabs->setSpacing(2);
    // The group gives the sub-tab buttons ids 1 and 2.
    btnOptionsSubTab = MakeTabButton(this, "btnOptionsSubTab", SubTabs, 1);
    btnAdvOptionsSubTab = MakeTabButton(this, "btnAdvOptionsSubTab", SubTabs, 2);
    // The first sub-tab starts checked, and the advanced panel is hidden at the end of the
    // constructor.
    btnOptionsSubTab->setChecked(true);
    subTabs->addWidget(btnOptionsSubTab);
    subTabs->addWidget(btnAdvOptionsSubTab);
    subTabs->addStretch(1);
    layout->addLayout(subTabs);

    palOptionsSubTab = Make<TMarlPanel>(this, "palOptionsSubTab");
    OptionsSubTabLayout = new QVBoxLayout(palOptionsSubTab);
    OptionsSubTabLayout->setContentsMargins(16, 16, 16, 16);
    OptionsSubTabLayout->setSpacing(14);
    chkOpenFixed = Make<QCheckBox>(palOptionsSubTab, "chkOpenFixed");
    OptionsSubTabLayout->addWidget(chkOpenFixed);
    // Both panels get stretch 1 in the same vertical layout.
    layout->addWidget(palOptionsSubTab, 1);

    palAdvOptionsSubTab = Make<TMarlPanel>(this, "palAdvOptionsSubTab");
    auto* advanced = new QGridLayout(palAdvOptionsSubTab);
    advanced->setContentsMargins(16, 16, 16, 16);
    advanced->setVerticalSpacing(14);
    labTempDir = Make<QLabel>(palAdvOptionsSubTab, "labTempDir");
    txtTempDir = Make<QLineEdit>(palAdvOptionsSubTab, "txtTempDir");
    btnMoreDir = MakeBrowseButton(palAdvOptionsSubTab, "btnMoreDir", QStringLiteral("..."));
    labBufSize = Make<QLabel>(palAdvOptionsSubTab, "labBufSize");
    txtBufSize = Make<QSpinBox>(palAdvOptionsSubTab, "txtBufSize");
    // The buffer size may be from 1 to 65536; the spin box keeps any value inside that range.
    txtBufSize->setRange(1, 65536);
    labBufSizeUnit = Make<QLabel>(palAdvOptionsSubTab, "labBufSizeUnit");
    chkAutoUpdate = Make<QCheckBox>(palAdvOptionsSubTab, "chkAutoUpdate");
    labLanguage = Make<QLabel>(palAdvOptionsSubTab, "labLanguage");
    cmbLang = Make<QComboBox>(palAdvOptionsSubTab, "cmbLang");
    cmbLang->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    labTempDir->setBuddy(txtTempDir);
    labBufSize->setBuddy(txtBufSize);
    labLanguage->setBuddy(cmbLang);
    advanced->addWidget(labTempDir, 0, 0);
    // The folder box spans columns 1 and 2, so the browse button in column 3 lines up at the end.
    advanced->addWidget(txtTempDir, 0, 1, 1, 2);
    advanced->addWidget(btnMoreDir, 0, 3);
    advanced->addWidget(labBufSize, 1, 0);
    advanced->addWidget(txtBufSize, 1, 1);
    advanced->addWidget(labBufSizeUnit, 1, 2);
    advanced->addWidget(chkAutoUpdate, 2, 0, 1, 4);
    advanced->addWidget(labLanguage, 3, 0);
    advanced->addWidget(cmbLang, 3, 1);
    // Column 2 takes the spare width, and stretching row 4 keeps the rows packed at the top.
    advanced->setColumnStretch(2, 1);
    advanced->setRowStretch(4, 1);
    layout->addWidget(palAdvOptionsSubTab, 1);
    palAdvOptionsSubTab->hide();
}

void TOptionsPage::ApplyStrings()
{
    btnOptionsSubTab->setText(SOptionsSubTabCaption);
    btnAdvOptionsSubTab->setText(SAdvancedOptionsSubTabCaption);
    labTempDir->setText(STempDirPromptLabel);
    labBufSize->setText(SInternalBufSizeLabel);
    labBufSizeUnit->setText(SSizeByteUnit);
    chkAutoUpdate->setText(SAutoUpdate);
    labLanguage->setText(SLanguagePromptLabel);
}
