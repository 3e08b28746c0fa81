// The About page: the logo, the product's title and version, the links to
// the product and support pages, the support address and the legal notice.
#pragma once

#include "MarlPanel.h"

class QLabel;
class QToolButton;
struct TProductInfo;

class TAboutPage : public TMarlPanel {
    Q_OBJECT
public:
    explicit TAboutPage(QWidget* parent);

    // Captions from the text slots; the links show the localised addresses.
    void ApplyStrings(const TProductInfo& product, const QString& productPage, const QString& supportPage);

    QToolButton* imgLogo = nullptr;
    QLabel* labTitle = nullptr;
    QLabel* labVersionPrompt = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labHomepagePrompt = nullptr;
    QLabel* labHomepage = nullptr;
    QLabel* labSupportCenterPrompt = nullptr;
    QLabel* labSupportCenter = nullptr;
    QLabel* labSupportEmailPrompt = nullptr;
    QLabel* labSupportEmail = nullptr;
    QLabel* labLegalNotice = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitLegalNotice();
};
