/*
 * Makes the framework's main window into the PSD repair window. The constructor builds the
 * image-property controls, and ApplyStrings gives them captions and list texts. LoadSettings
 * creates FSetting and fills the controls from it; SaveSettings copies the controls back, writes
 * them and destroys FSetting, so Setting() is usable only between those two calls. List positions
 * index kDepthValues and kModeValues, and GetRepairOptionsStruct uses the same tables to build the
 * engine's options. Engine messages come back through HandleEngineMessage as log lines, separators
 * and message boxes.
 */
#include "MainForm.h"

#include "AppLang.h"
#include "Dialogs.h"
#include "EngineBinding.h"
#include "RepairSession.h"
#include "MainThread.h"
#include "MakeControl.h"
#include "MarlPanel.h"
#include "MarlUtils.h"
#include "WidgetUtils.h"
#include "MsgForm.h"
#include "OptionsPage.h"
#include "ProductConsts.h"
#include "ProductLoadStr.h"
#include "ProductStrings.h"
#include "Setting.h"
#include "SupportReport.h"
#include "TextFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// `parameter` carries the address of a zero-terminated UTF-16 string from the engine. Copying it
// into a QString keeps the text usable after the message returns.
QString EngineText(std::uintptr_t parameter)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(parameter));
}

// The range starts at 1, so none of these fields can ever hold 0; values set outside the range are
// clamped.
QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, int maximum)
{
    QSpinBox* spin = Make<QSpinBox>(parent, name);
    spin->setRange(1, maximum);
    spin->setSingleStep(1);
    spin->setMinimumWidth(90);
    return spin;
}

// Selects the list position whose value is `value`; leaves the list as it is when none has it.
template <size_t N>
void SelectValue(QComboBox* list, const std::array<std::uint16_t, N>& values, int value)
{
    // The lookup goes by value, not by position. For example, a stored depth of 16 selects
    // position 2, while a stored 12 matches nothing and leaves the list as it was.
    const auto found = std::find(values.begin(), values.end(), value);
    if (found != values.end()) {
        list->setCurrentIndex(static_cast<int>(found - values.begin()));
    }
}

// The value of the selected position, or `fallback` with no selection.
template <size_t N>
int SelectedValue(const QComboBox* list, const std::array<std::uint16_t, N>& values, int fallback)
{
    // A current index of -1 means no selection and returns `fallback`. For example, depth position
    // 3 returns 32.
    const int index = list->currentIndex();
    return index >= 0 && index < static_cast<int>(N) ? values[static_cast<size_t>(index)] : fallback;
}

// Sent as bHeuristicRecovery when the heuristic box is checked; 0 is sent otherwise.
constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;

}  // namespace

// The option controls exist from construction on, and the other methods use their pointers without
// null checks.
TMainForm::TMainForm(QWidget* parent) : TMarlMainForm(parent) { CreateOptionControls(); }

// Hands teardown to the framework's FormDestroy.
TMainForm::~TMainForm() { FormDestroy(); }

// Every control is parented to the options sub-tab, which owns it. Captions stay empty until
// ApplyStrings, except for the fixed "x". Height and width go up to 30000 and the channel count to
// 24.
void TMainForm::CreateOptionControls()
{
    QWidget* page = OptionsPage().palOptionsSubTab;
    labImageSize = Make<QLabel>(page, "labImageSize");
    txtHeight = MakeSpinEdit(page, "txtHeight", 30000);
    labMultiply = Make<QLabel>(page, "labMultiply");
    labMultiply->setText(QStringLiteral("x"));
    txtWidth = MakeSpinEdit(page, "txtWidth", 30000);
    labPixel = Make<QLabel>(page, "labPixel");
    labChannelCount = Make<QLabel>(page, "labChannelCount");
    txtChannelCount = MakeSpinEdit(page, "txtChannelCount", 24);
    labDepth = Make<QLabel>(page, "labDepth");
    cmbDepth = Make<QComboBox>(page, "cmbDepth");
    labColorMode = Make<QLabel>(page, "labColorMode");
    cmbMode = Make<QComboBox>(page, "cmbMode");
    chkHeuristicRecovery = Make<QCheckBox>(page, "chkHeuristicRecovery");
    chkExtendedRecovery = Make<QCheckBox>(page, "chkExtendedRecovery");
    // Buddies let a label's mnemonic move focus to its control; the image-size label leads to the
    // height field.
    labImageSize->setBuddy(txtHeight);
    labChannelCount->setBuddy(txtChannelCount);
    labDepth->setBuddy(cmbDepth);
    labColorMode->setBuddy(cmbMode);

    // Both lists start without a selection; the settings select their items.
    for (size_t i = 0; i < kDepthValues.size(); ++i) {
        // Empty items, one per kDepthValues entry, so that list positions and table positions
        // agree; ApplyStrings writes their texts.
        cmbDepth->addItem(QString());
    }
    // This order must match kModeValues and the positions in ApplyStrings' translatedModes.
    for (const char* mode : {"Bitmap", "Grayscale", "Indexed", "RGB", "CMYK", "Multichannel", "Duotone", "Lab"}) {
        cmbMode->addItem(QString::fromLatin1(mode));
    }
    // Adding the first item to a QComboBox selects it. Resetting to -1 keeps a stored value that
    // matches no position from showing as item 0.
    cmbDepth->setCurrentIndex(-1);
    cmbMode->setCurrentIndex(-1);
    // Translated items are longer than the English ones: the lists grow with them.
    for (QComboBox* list : {cmbDepth, cmbMode}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }

    // Each row runs left to right with fixed gaps, so translated captions push
    // the controls after them instead of overlapping them.
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(labImageSize);
    sizeRow->addSpacing(10);
    sizeRow->addWidget(txtHeight);
    sizeRow->addSpacing(5);
    sizeRow->addWidget(labMultiply);
    sizeRow->addSpacing(5);
    sizeRow->addWidget(txtWidth);
    sizeRow->addSpacing(10);
    sizeRow->addWidget(labPixel);
    sizeRow->addStretch(1);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(labChannelCount);
    channelRow->addSpacing(10);
    channelRow->addWidget(txtChannelCount);
    channelRow->addSpacing(20);
    channelRow->addWidget(labDepth);
    channelRow->addSpacing(10);
    channelRow->addWidget(cmbDepth);
    channelRow->addStretch(1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(labColorMode);
    modeRow->addSpacing(10);
    modeRow->addWidget(cmbMode);
    modeRow->addStretch(1);
    // With row spacing at 0, only the explicit addSpacing gaps separate the controls. The sub-tab
    // layout takes ownership of each row.
    for (QHBoxLayout* row : {sizeRow, channelRow, modeRow}) {
        row->setSpacing(0);
        OptionsPage().OptionsSubTabLayout->addLayout(row);
    }
    OptionsPage().OptionsSubTabLayout->addWidget(chkHeuristicRecovery);
    OptionsPage().OptionsSubTabLayout->addWidget(chkExtendedRecovery);
    OptionsPage().OptionsSubTabLayout->addStretch(1);
}

// Downcasts FSetting. This is only valid between LoadSettings and SaveSettings, since SaveSettings
// resets the pointer.
TSetting& TMainForm::Setting() const { return static_cast<TSetting&>(*FSetting); }

void TMainForm::HandleEngineMessage(std::uint32_t message, std::uintptr_t parameter, bool& handled)
{
    // Assumes the message is handled; only the default branch hands it back to the caller.
    handled = true;
    switch (message) {
    case TESSEL_MSG_LOG:
        // A text of exactly "-" draws a separator line instead of logging the dash.
        if (EngineText(parameter) == QLatin1String("-")) {
            AppendSeparator();
        } else {
            AppendLog(EngineText(parameter));
        }
        break;
    case TESSEL_MSG_FILE_WRITTEN:
    // Consumed without any visible effect.
    case kReservedEngineMessage:
        break;
    case TESSEL_MSG_ERROR:
        AppendSeparator();
        AppendLog(EngineText(parameter));
        AppendSeparator();
        break;
    case TESSEL_MSG_MESSAGE_BOX:
        // The engine waits in this call until the box is closed.
        Dialogs().MessageBox(this, EngineText(parameter), TMsgIcon::Information, TMsgButtons::Ok);
        break;
    default:
        handled = false;
        break;
    }
}

QString TMainForm::GetDefaultDstPath(const QString& srcFile) { return RemoveFileExt(srcFile) + "_recovered/"; }

// A relative `dstFolder` is resolved against the current directory. When the free space cannot be
// found, the check passes.
bool TMainForm::CheckDstFreeSpace(const QString& srcFile, const QString& dstFolder)
{
    const std::optional<std::uint64_t> available = FreeBytesAt(QDir::current().absoluteFilePath(dstFolder));
    if (!available) {
        return true;
    }
    const std::uint64_t size = GetFileSize64(srcFile);
    // The output needs the source size plus one percent, rounded down. A 5,000,000-byte source
    // needs 5,050,000 free bytes, while files under 100 bytes get no margin.
    return *available >= size + size / 100;
}

bool TMainForm::DoRepair(const QString& srcFile, const QString& dstFolder)
{
    // The worker is bound to the shared RepairSession, and Run decides the result.
    TMainThread thread(&RepairSession(), srcFile, dstFolder);
    return RepairSession().Run(thread);
}

// The destination folder plays no part in the text.
QString TMainForm::FormatSuccessMessage(const QString& srcFile, const QString&)
{
    // The message is rich text: the file name is escaped so that it shows as written.
    const QString fileName = ExtractFileName(srcFile);
    // For example, a file named a&b.psd appears as a&amp;b.psd in the markup and so reads a&b.psd.
    return FormatText(SRepairSuccess, {fileName.toHtmlEscaped()});
}

// The caller owns the dialog through the returned pointer.
std::unique_ptr<QDialog> TMainForm::CreateResultForm(const QString& text) { return std::make_unique<TMsgForm>(this, text); }

void TMainForm::LoadStrings(const TLangIni* ini)
{
    // The framework's texts load first and the product's slots after them, from the same ini.
    TMarlMainForm::LoadStrings(ini);
    LoadProductStrings(ini);
}

void TMainForm::ApplyStrings()
{
    TMarlMainForm::ApplyStrings();
    OptionsPage().chkOpenFixed->setText(SOpenFixedFileOption);
    labImageSize->setText(SImageSize);
    labPixel->setText(SPixels);
    labChannelCount->setText(SNumOfChannels);
    labDepth->setText(SBitsPerChannel);
    labColorMode->setText(SColorMode);
    chkHeuristicRecovery->setText(SHeuristicRecovery);
    chkExtendedRecovery->setText(SExtendedRecovery);
    for (size_t i = 0; i < kDepthValues.size(); ++i) {
        // For example, position 2 reads "16 " followed by the translated SBitsPerChannel2 text.
        cmbDepth->setItemText(static_cast<int>(i), QString::number(kDepthValues[i]) + QLatin1Char(' ') +
                                                        SBitsPerChannel2.text);
    }
    // "RGB", "CMYK" and "Lab" are the same in every language.
    const std::pair<int, const TTextSlot*> translatedModes[] = {
        {0, &SBitmap}, {1, &SGrayscale}, {2, &SIndexed}, {5, &SMultichannel}, {6, &SDuotone}};
    for (const auto& [position, slot] : translatedModes) {
        // Positions 3, 4 and 7 keep the names given in CreateOptionControls.
        cmbMode->setItemText(position, slot->text);
    }
}

void TMainForm::LoadSettings()
{
    // The product settings object is created and read before the base class loads. It is keyed by
    // the running executable's path.
    FSetting = std::make_unique<TSetting>(QCoreApplication::applicationFilePath());
    FSetting->LoadSetting();
    TMarlMainForm::LoadSettings();
    const TSetting& setting = Setting();
    OptionsPage().chkOpenFixed->setChecked(setting.OpenFixed);
    // Stored values outside a spin box's range are clamped by the box; a stored 0 rows shows as 1.
    txtHeight->setValue(setting.Rows);
    txtWidth->setValue(setting.Columns);
    txtChannelCount->setValue(setting.Channels);
    // A stored value missing from the table leaves the list with no selection.
    SelectValue(cmbDepth, kDepthValues, setting.Depth);
    SelectValue(cmbMode, kModeValues, setting.Mode);
    chkHeuristicRecovery->setChecked(setting.HeuristicRecovery);
    chkExtendedRecovery->setChecked(setting.ExtendedRecovery);
}

void TMainForm::SaveSettings()
{
    // The base class saves first. The product values are then gathered and written by
    // FSetting->SaveSetting.
    TMarlMainForm::SaveSettings();
    TSetting& setting = Setting();
    setting.OpenFixed = OptionsPage().chkOpenFixed->isChecked();
    setting.Rows = txtHeight->value();
    setting.Columns = txtWidth->value();
    setting.Channels = txtChannelCount->value();
    // With no selection, the stored value is kept instead of being lost.
    setting.Depth = SelectedValue(cmbDepth, kDepthValues, setting.Depth);
    setting.Mode = SelectedValue(cmbMode, kModeValues, setting.Mode);
    setting.HeuristicRecovery = chkHeuristicRecovery->isChecked();
    setting.ExtendedRecovery = chkExtendedRecovery->isChecked();
    // TSetting declares its own TempDir and BufSize, which hide the base members. Its SaveSetting
    // writes those, so the values held on the framework side are copied across.
    setting.TempDir = FSetting->TMarlSetting::TempDir;
    setting.BufSize = FSetting->TMarlSetting::BufSize;
    FSetting->SaveSetting();
    // After this, Setting() must not be used until LoadSettings runs again.
    FSetting.reset();
}

void TMainForm::GetRepairOptionsStruct(TOptionsStruct& options)
{
    // Starts from no flags; only the extended-recovery flag can be added here.
    options.dwFlags = 0;
    if (chkExtendedRecovery->isChecked()) {
        options.dwFlags |= TESSEL_FLAG_EXTENDED_RECOVERY;
    }
    // The engine receives the language currently chosen in the program.
    options.wLangID = AppLang().GetCurrentLangID();
    // The spin ranges (at most 30000 and 24) keep these casts from losing value.
    options.ImgProperty.dwRows = static_cast<std::uint32_t>(txtHeight->value());
    options.ImgProperty.dwColumns = static_cast<std::uint32_t>(txtWidth->value());
    options.ImgProperty.wChannels = static_cast<std::uint16_t>(txtChannelCount->value());
    // With no selection, 0 is sent for depth and for mode.
    options.ImgProperty.wDepth = static_cast<std::uint16_t>(SelectedValue(cmbDepth, kDepthValues, 0));
    options.ImgProperty.wMode = static_cast<std::uint16_t>(SelectedValue(cmbMode, kModeValues, 0));
    options.bHeuristicRecovery = chkHeuristicRecovery->isChecked() ? kAllBits : 0;
}

TProductInfo TMainForm::GetProductInfo() const
{
    return {kProductTitle, kMakerHomeURL, kMakerHostName, kSupportEmail};
}

QString TMainForm::GetOpenFilter() const { return SOpenFilter; }

// The report uses the captions as currently translated. Depth and mode lines appear only when
// their list has a selection.
void TMainForm::AddSettingInfo(QStringList& lines)
{
    const TOptionsPage& options = OptionsPage();
    BeginSettingInfo(lines);
    lines << CheckBoxStateText(*options.chkOpenFixed);
    // Height comes first, then width; for example, 600 rows and 800 columns give "600x800".
    lines << SettingValueLine(labImageSize->text(), QStringLiteral("%1x%2").arg(txtHeight->value()).arg(txtWidth->value()));
    lines << SettingValueLine(labChannelCount->text(), QString::number(txtChannelCount->value()));
    if (cmbDepth->currentIndex() >= 0) {
        lines << SettingValueLine(labDepth->text(), cmbDepth->currentText());
    }
    if (cmbMode->currentIndex() >= 0) {
        lines << SettingValueLine(labColorMode->text(), cmbMode->currentText());
    }
    lines << CheckBoxStateText(*chkHeuristicRecovery);
    lines << CheckBoxStateText(*chkExtendedRecovery);
    lines << SettingValueLine(options.labTempDir->text(), options.txtTempDir->text());
    lines << SettingValueLine(options.labBufSize->text(), QString::number(options.txtBufSize->value()));
    EndSettingInfo(lines);
}
