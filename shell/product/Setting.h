// The product's settings: the image properties assumed for documents whose
// header is lost, kept under a key named after the program file itself.
#pragma once

#include "MarlSetting.h"

class TSetting : public TMarlSetting {
public:
    // The framework key comes from GetRegAppName of `exePath`, the product
    // key from its file name without the extension (a final "64" is kept).
    explicit TSetting(const QString& exePath);

    bool OpenFixed = false;
    int Channels = 3;
    int Rows = 600;
    int Columns = 800;
    int Depth = 8;
    int Mode = 3;
    bool HeuristicRecovery = true;
    bool ExtendedRecovery = true;
    QString TempDir;
    int BufSize = 512;

    QString GetDefaultOpenDirectory() const override;
    void LoadSetting() override;
    void SaveSetting() override;

private:
    QString FProductKeyName;
};
