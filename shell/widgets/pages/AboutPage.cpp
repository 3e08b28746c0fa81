/*
 * Builds the About page and fills it with the product's texts and links. The constructor lays out
 * a logo spanning the left column, a title, and four prompt and value rows, three of whose values
 * are clickable rich-text links. A word-wrapped legal notice sits at the foot. ApplyStrings sets
 * every text and then sizes the notice. The notice is sized again on each resize, so its wrapped
 * height always fits the current width.
 */
#include "AboutPage.h"

#include "MakeControl.h"
#include "MarlInfo.h"
#include "MarlStrings.h"
#include "ProductInfo.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QString LinkHtml(const QString& href, const QString& caption)
{
    // Both the address and the caption are HTML-escaped, so a "&" or "<" in either shows literally
    // and cannot break the tag.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), caption.toHtmlEscaped());
}

}  // namespace

TAboutPage::TAboutPage(QWidget* parent) : TMarlPanel(parent)
{
    setObjectName(QStringLiteral("palAboutTab"));
    SetTransparent(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(10);

    imgLogo = Make<QToolButton>(this, "imgLogo");
    imgLogo->setIcon(QIcon(QStringLiteral(":/icons/tessel-studio.png")));
    imgLogo->setIconSize(QSize(96, 96));
    imgLogo->setAutoRaise(true);
    imgLogo->setCursor(Qt::PointingHandCursor);
    labTitle = Make<QLabel>(this, "labTitle");
    labVersionPrompt = Make<QLabel>(this, "labVersionPrompt");
    labVersion = Make<QLabel>(this, "labVersion");
    labHomepagePrompt = Make<QLabel>(this, "labHomepagePrompt");
    labHomepage = Make<QLabel>(this, "labHomepage");
    labSupportCenterPrompt = Make<QLabel>(this, "labSupportCenterPrompt");
    labSupportCenter = Make<QLabel>(this, "labSupportCenter");
    labSupportEmailPrompt = Make<QLabel>(this, "labSupportEmailPrompt");
    labSupportEmail = Make<QLabel>(this, "labSupportEmail");
    labLegalNotice = Make<QLabel>(this, "labLegalNotice");
    labLegalNotice->setWordWrap(true);
    for (QLabel* link : {labHomepage, labSupportCenter, labSupportEmail}) {
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }
    // The logo spans rows 0 to 4 of column 0. The title and the prompt and value pairs fill
    // columns 1 and 2 from row 0.
    layout->addWidget(imgLogo, 0, 0, 5, 1, Qt::AlignTop);
    layout->addWidget(labTitle, 0, 1, 1, 2);
    const std::pair<QLabel*, QLabel*> rows[] = {{labVersionPrompt, labVersion},
                                                {labHomepagePrompt, labHomepage},
                                                {labSupportCenterPrompt, labSupportCenter},
                                                {labSupportEmailPrompt, labSupportEmail}};
    int row = 1;
    for (const auto& [prompt, value] : rows) {
        layout->addWidget(prompt, row, 1);
        layout->addWidget(value, row++, 2);
    }
    // After the loop `row` is 5. Row 5 is left empty and stretched, so the notice in row 6 is
    // pushed to the bottom, and column 2 takes the spare width.
    layout->addWidget(labLegalNotice, row + 1, 0, 1, 3, Qt::AlignBottom);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(2, 1);
}

void TAboutPage::ApplyStrings(const TProductInfo& product, const QString& productPage, const QString& supportPage)
{
    labTitle->setText(product.title);
    labVersionPrompt->setText(SVersionPrompt);
    labVersion->setText(GetVersionText(TVersionKind::File));
    labHomepagePrompt->setText(SHomepagePrompt);
    // The homepage and support links show their own address as the caption.
    labHomepage->setText(LinkHtml(productPage, productPage));
    labSupportCenterPrompt->setText(SSupportCenterPrompt);
    labSupportCenter->setText(LinkHtml(supportPage, supportPage));
    labSupportEmailPrompt->setText(SSupportEmailPrompt);
    labSupportEmail->setText(LinkHtml(QStringLiteral("mailto:") + product.supportEmail, product.supportEmail));
    labLegalNotice->setText(SLegalNotice1.text + SLegalNotice2.text + SLegalNotice3.text);
    // The notice's height depends on its text, so it is refitted after each text change.
    FitLegalNotice();
}

void TAboutPage::resizeEvent(QResizeEvent* event)
{
    TMarlPanel::resizeEvent(event);
    FitLegalNotice();
}

void TAboutPage::FitLegalNotice()
{
    // A window's smallest size leaves out that wrapped text needs more lines
    // when narrower: the notice asks for the height its lines need at the
    // page's width, so that it never squeezes the rows above it.
    const QMargins margins = layout()->contentsMargins();
    const int textWidth = width() - margins.left() - margins.right();
    // A hidden page, or one with no room inside its margins, keeps its current minimum.
    if (!isVisible() || textWidth <= 0) {
        return;
    }
    const int needed = labLegalNotice->heightForWidth(textWidth);
    // The minimum changes only when the needed height differs, which avoids a needless relayout. A
    // non-positive answer leaves it unchanged.
    if (needed > 0 && needed != labLegalNotice->minimumHeight()) {
        labLegalNotice->setMinimumHeight(needed);
    }
}
