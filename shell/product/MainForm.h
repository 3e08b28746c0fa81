// The program's main window: the framework's window specialised for PSD
// documents, with the image-property options for documents whose header is
// lost, and the engine as the repairer.
#pragma once

#include "MarlMainForm.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TSetting;

// Supplies the PSD-specific behaviour through the framework's virtual hooks. The framework decides
// when each hook is called.
class TMainForm : public TMarlMainForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Public so the repair worker can ask for the engine options for each file.
    void GetRepairOptionsStruct(TOptionsStruct& options) override;

protected:
    void HandleEngineMessage(std::uint32_t message, std::uintptr_t parameter, bool& handled) override;
    QString GetDefaultDstPath(const QString& srcFile) override;
    bool CheckDstFreeSpace(const QString& srcFile, const QString& dstFolder) override;
    bool DoRepair(const QString& srcFile, const QString& dstFolder) override;
    QString FormatSuccessMessage(const QString& srcFile, const QString& dstFolder) override;
    std::unique_ptr<QDialog> CreateResultForm(const QString& text) override;
    // The repaired output can always be opened from the result.
    bool CanOpenOutput() override { return true; }
    // The product keeps no objects beyond the framework's, so creating and freeing them does
    // nothing.
    void CreateProductObjects() override {}
    void FreeProductObjects() override {}
    void LoadStrings(const TLangIni* ini) override;
    void ApplyStrings() override;
    void LoadSettings() override;
    void SaveSettings() override;
    TProductInfo GetProductInfo() const override;
    QString GetOpenFilter() const override;
    void AddSettingInfo(QStringList& lines) override;

    // Set by CreateOptionControls and owned by their Qt parent on the options page; they are never
    // deleted here.
    QLabel* labImageSize = nullptr;
    QSpinBox* txtHeight = nullptr;
    QLabel* labMultiply = nullptr;
    QSpinBox* txtWidth = nullptr;
    QLabel* labPixel = nullptr;
    QLabel* labChannelCount = nullptr;
    QSpinBox* txtChannelCount = nullptr;
    QLabel* labDepth = nullptr;
    QComboBox* cmbDepth = nullptr;
    QLabel* labColorMode = nullptr;
    QComboBox* cmbMode = nullptr;
    QCheckBox* chkHeuristicRecovery = nullptr;
    QCheckBox* chkExtendedRecovery = nullptr;

private:
    void CreateOptionControls();
    TSetting& Setting() const;
};
