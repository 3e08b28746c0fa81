// How the main window looks on the user's desktop: readable with light and
// dark palettes, its first size and place inside the screen's free area,
// every page whole at the smallest size in every shipped language, and
// translated list items shown in full. The program runs under several screen
// sizes and scale factors (see CMakeLists.txt).
#include "ApplicationStyle.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>

namespace {

const QString kLangFolder = QStringLiteral(TESSEL_RESOURCES_DIR "/Lang");

// A dark palette for the "dark" row of the contrast test: light text colours over dark window,
// base and button colours, so every text must still stand out when the style sheet takes these
// colours.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// Relative luminance of a colour, from 0 for black to 1 for white: each 0–255 channel is scaled to
// 0–1, linearised (a straight division up to 0.03928, a 2.4 power curve above), then weighted with
// green counting most. Alpha plays no part.
double Luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

// Contrast ratio of two colours, the same whichever comes first, from 1 for equal luminance up to
// 21: white against black gives (1 + 0.05) / (0 + 0.05) = 21. The 0.05 offsets keep black from
// dividing by zero.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of text in `area` of `picture`: its most frequent colour is the
// background, the colour that differs most from it is the text's.
double TextContrast(const QImage& picture, const QRect& area)
{
    // Count of each colour in the area; the rectangle's bounds are inclusive, so the area must lie
    // inside the picture.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Alpha is forced to opaque so pixels that differ only in alpha count as one colour.
            ++counts[picture.pixel(x, y) | 0xff000000u];
        }
    }
    // Only a strictly larger count replaces the choice, so on a tie the colour met first in the
    // hash stays the background.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Starts at 1.0, the ratio of a colour with itself, so an area of a single colour, or one with
    // no pixels, yields 1.0 and fails the 4.5 check.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Taking the maximum means blended edge pixels, which contrast less with the background,
        // cannot lower the result.
        best = std::max(best, Contrast(background, it.key()));
    }
    return best;
}

// The shipped language files, under the name this test program looks for.
QStringList InstallLanguageFiles()
{
    QStringList codes;
    // The copies go beside the test executable in a Lang folder.
    const QString target = QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/");
    QDir().mkpath(target);
    for (const QString& file : QDir(kLangFolder).entryList({QStringLiteral("TesselStudio_*.ini")})) {
        // Strips the 13-character "TesselStudio_" prefix and the 4-character ".ini" suffix:
        // "TesselStudio_JPN.ini" has 20 characters and gives mid(13, 3) = "JPN".
        const QString code = file.mid(13, file.size() - 17);
        const QString copy = target + TestProgramName() + QLatin1Char('_') + code + QStringLiteral(".ini");
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(copy);
        QFile::copy(kLangFolder + QLatin1Char('/') + file, copy);
        codes << code;
    }
    return codes;
}

// Chooses a language in the form's list by code, relying on list index i naming the same language
// as entry i of TAppLang::LanguageTable(); fails the test when no entry matches.
void SelectLanguage(TTestMainForm& form, const QString& code)
{
    auto* languages = form.Find<QComboBox>("cmbLang");
    for (int i = 0; i < languages->count(); ++i) {
        if (TAppLang::LanguageTable().value(i).LangStr == code) {
            languages->setCurrentIndex(i);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no such language: ") + code));
}

// One page to show: the main tab button to press and, for the Options page, the sub-tab button
// after it.
struct TPage {
    const char* tab;
    const char* subTab;  // on the Options page, else null
};

// The Options page appears twice, once per sub-tab, so both of its sub-pages are checked.
const TPage kPages[] = {{"btnRepairTab", nullptr},
                        {"btnBatchRepairTab", nullptr},
                        {"btnOptionsTab", "btnOptionsSubTab"},
                        {"btnOptionsTab", "btnAdvOptionsSubTab"},
                        {"btnAboutTab", nullptr}};

// Switches pages by clicking as a user would, then processes events so the layout has settled
// before anything is measured or grabbed.
void ShowPage(TTestMainForm& form, const TPage& page)
{
    form.Find<QPushButton>(page.tab)->click();
    if (page.subTab != nullptr) {
        form.Find<QAbstractButton>(page.subTab)->click();
    }
    QApplication::processEvents();
}

// The visible controls whose caption is shorter than its text needs.
QStringList CutOffCaptions(const QWidget& window)
{
    QStringList cut;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Hidden widgets and separate top-level windows such as popups are not part of the shown
        // page.
        if (!widget->isVisibleTo(&window) || widget->isWindow()) {
            continue;
        }
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        QSize needed;
        // Word-wrapped labels are skipped because their height follows their width; a plain
        // label's minimumSizeHint is what its single line of text needs.
        if (label != nullptr && !label->wordWrap() && !label->text().isEmpty()) {
            needed = label->minimumSizeHint();
        } else if (button != nullptr && !button->text().isEmpty()) {
            // Buttons are measured by their text alone, with the mnemonic '&' hidden, so only text
            // wider or taller than the whole button counts as cut off.
            needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        } else {
            continue;
        }
        // Either dimension short is enough, reported as "name WxH < neededWxneeded".
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            cut << QStringLiteral("%1 %2x%3 < %4x%5")
                       .arg(widget->objectName())
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(needed.width())
                       .arg(needed.height());
        }
    }
    return cut;
}

}  // namespace

// Each test builds its own main form; the same tests run under every screen size and scale factor
// the build sets up.
class AppearanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textContrastsWithItsBackground_data();
    void textContrastsWithItsBackground();
    void firstShowingFitsTheScreen();
    void everyPageFitsAtTheSmallestSize_data();
    void everyPageFitsAtTheSmallestSize();

private:
    // Language codes installed by initTestCase, which are also the rows of
    // everyPageFitsAtTheSmallestSize.
    QStringList FCodes;
    // Scripted dialogs answer in place of real message boxes; FUse holds a reference to them, so
    // it is released first.
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
};

void AppearanceTest::initTestCase()
{
    // An empty LANGUAGE and the C locale keep the host's language settings out of the run.
    qputenv("LANGUAGE", "");
    qputenv("LC_ALL", "C");
    FCodes = InstallLanguageFiles();
    // Fails at once if the Japanese file was not among the shipped files found.
    QVERIFY(FCodes.contains(QStringLiteral("JPN")));
}

void AppearanceTest::init()
{
    UseTestSettings();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    // The palette is reset before the style sheet is installed, so a dark palette set by an
    // earlier row does not carry into the next test.
    QApplication::setPalette(QApplication::style()->standardPalette());
    InstallApplicationStyle(*qApp);
}

void AppearanceTest::cleanup()
{
    // The override goes before the dialogs it refers to.
    FUse.reset();
    FDialogs.reset();
}

void AppearanceTest::textContrastsWithItsBackground_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QApplication::style()->standardPalette();
    QTest::newRow("dark") << DarkPalette();
}

void AppearanceTest::textContrastsWithItsBackground()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    InstallApplicationStyle(*qApp);  // the style sheet takes the palette's colours
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    // Three log lines give the repair log's viewport text to measure on the pages where it shows.
    for (int i = 0; i < 3; ++i) {
        form.AppendLog(QStringLiteral("Layer %1 recovered.").arg(i));
    }
    for (const TPage& page : kPages) {
        ShowPage(form, page);
        const QImage picture = form.grab().toImage();
        QList<QWidget*> texts;
        for (QLabel* label : form.findChildren<QLabel*>()) {
            // Labels showing a pixmap hold no text, and blank labels have nothing to measure.
            if (label->isVisibleTo(&form) && !label->text().trimmed().isEmpty() && label->pixmap().isNull()) {
                texts << label;
            }
        }
        auto* log = form.Find<QPlainTextEdit>("txtRepairLog");
        if (log->isVisibleTo(&form)) {
            // The viewport is taken rather than the editor, so the editor's frame is not counted
            // as a colour.
            texts << log->viewport();
        }
        QVERIFY(!texts.isEmpty());
        for (QWidget* text : texts) {
            const qreal scale = picture.devicePixelRatio();
            // Widget coordinates are logical while the grabbed image is in device pixels: at a
            // ratio of 2, a label at (10, 20) sized 100x16 covers the pixels from (20, 40) over
            // 200x32.
            const QRect area(text->mapTo(&form, QPoint(0, 0)) * scale, text->size() * scale);
            // Clipped to the image so TextContrast never reads outside it.
            const double contrast = TextContrast(picture, area & picture.rect());
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 on %2: contrast %3")
                                                     .arg(text->objectName(), page.tab)
                                                     .arg(contrast)));
        }
    }
}

void AppearanceTest::firstShowingFitsTheScreen()
{
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    // Waits until the window is exposed so frameGeometry holds its real frame and place.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The free area of the screen the window opened on, without panels and taskbars.
    const QRect available = form.screen()->availableGeometry();
    QVERIFY2(available.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    // Where the screen has room, the window keeps its designed size.
    if (available.width() >= 1000 && available.height() >= 620) {
        // Client size, frame excluded.
        QCOMPARE(form.size(), QSize(955, 545));
    }
    // Captions must be whole at the first size too.
    QCOMPARE(CutOffCaptions(form), QStringList{});
}

void AppearanceTest::everyPageFitsAtTheSmallestSize_data()
{
    QTest::addColumn<QString>("code");
    // FCodes is filled by initTestCase, which QtTest runs before any data function.
    for (const QString& code : FCodes) {
        QTest::newRow(qPrintable(code)) << code;
    }
}

void AppearanceTest::everyPageFitsAtTheSmallestSize()
{
    QFETCH(QString, code);
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    SelectLanguage(form, code);
    const QRect available = form.screen()->availableGeometry();
    for (const TPage& page : kPages) {
        ShowPage(form, page);
        // Wrapped text may ask for more height once the window is narrower.
        for (int pass = 0; pass < 3; ++pass) {
            // Each pass shrinks to the current minimum; repeating lets the minimum settle when
            // narrowing raises a wrapped label's height.
            form.resize(form.minimumSize());
            QApplication::processEvents();
        }
        const QSize frame = form.frameGeometry().size();
        // The smallest window, frame included, must still fit the screen's free area.
        QVERIFY2(frame.width() <= available.width() && frame.height() <= available.height(),
                 qPrintable(QStringLiteral("%1: smallest window %2x%3 on %4x%5")
                                .arg(page.subTab != nullptr ? page.subTab : page.tab)
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available.width())
                                .arg(available.height())));
        const QStringList cut = CutOffCaptions(form);
        QVERIFY2(cut.isEmpty(), qPrintable(QString::fromLatin1(page.tab) + QStringLiteral(": ") + cut.join(", ")));
        // A list's text field is as wide as its longest item.
        for (QComboBox* list : form.findChildren<QComboBox*>()) {
            if (!list->isVisibleTo(&form)) {
                continue;
            }
            // The option is taken from the combo box itself so the style computes the same edit
            // field the widget paints.
            QStyleOptionComboBox option;
            option.initFrom(list);
            const int field =
                list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
            for (int i = 0; i < list->count(); ++i) {
                // Every item is checked, not only the one shown, since any of them may be
                // selected.
                const int needed = list->fontMetrics().horizontalAdvance(list->itemText(i));
                QVERIFY2(field >= needed, qPrintable(QStringLiteral("%1: %2 needs %3, has %4")
                                                         .arg(list->objectName(), list->itemText(i))
                                                         .arg(needed)
                                                         .arg(field)));
            }
        }
    }
}

QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
