// The result dialog: its height follows the message, links open in the
// browser while it stays open, and F1 opens the help file.
#include "HelpFile.h"
#include "MsgForm.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// Checks the result dialog TMsgForm on its own, with test settings and English texts loaded before
// each test. It covers the dialog's fixed width and its height that follows the message, links
// opening through the scripted dialogs while the dialog stays up, and F1 opening the help file set
// for the application.
class ResultFormTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        UseTestSettings();
        LoadEnglishTexts();
    }
    void heightFollowsTheMessage();
    void linksOpenInTheBrowser();
    void f1OpensTheHelpFile();
};

void ResultFormTest::heightFollowsTheMessage()
{
    TMsgForm shortForm(nullptr, QStringLiteral("<B>Done</B>"));
    shortForm.show();
    TMsgForm longForm(nullptr, QStringLiteral("<B>Done</B><BR>one<BR>two<BR>three<BR>four<BR>five"));
    longForm.show();
    for (TMsgForm* form : {&shortForm, &longForm}) {
        auto* message = form->findChild<QLabel*>("labMsg");
        auto* close = form->findChild<QPushButton*>("btnClose");
        // Width and label width are fixed; only the height varies.
        QCOMPARE(form->width(), 645);
        QCOMPARE(message->width(), 546);
        // geometry().bottom() is the label's last pixel row, so +1 is the row below it. The close
        // button sits 20 pixels lower, and the form adds 80 pixels to the label and button
        // heights.
        QCOMPARE(close->y(), message->geometry().bottom() + 1 + 20);
        QCOMPARE(form->height(), message->height() + close->height() + 80);
        QCOMPARE(form->windowTitle(), QStringLiteral("Successful!"));
        QCOMPARE(close->text(), QStringLiteral("&Close"));
    }
    // Five extra lines must add more than 40 pixels.
    QVERIFY(longForm.height() > shortForm.height() + 40);
}

void ResultFormTest::linksOpenInTheBrowser()
{
    TScriptedDialogs dialogs;
    TDialogsOverride use(dialogs);
    TMsgForm form(nullptr, QStringLiteral("See <A HREF=\"https://www.quorvane.com/tips/\">tips</A>"));
    form.show();
    // Emitting linkActivated acts as the click on the link.
    emit form.findChild<QLabel*>("labMsg")->linkActivated(QStringLiteral("https://www.quorvane.com/tips/"));
    QCOMPARE(dialogs.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://www.quorvane.com/tips/"))});
    QVERIFY(form.isVisible());
}

void ResultFormTest::f1OpensTheHelpFile()
{
    TScriptedDialogs dialogs;
    TDialogsOverride use(dialogs);
    // The help file is expected to open as a local file URL.
    SetApplicationHelpFile(QStringLiteral("/opt/tessel/Help/TesselStudio_ENU.html"));
    TMsgForm form(nullptr, QStringLiteral("Done"));
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(dialogs.openedUrls,
             QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/opt/tessel/Help/TesselStudio_ENU.html"))});
}

QTEST_MAIN(ResultFormTest)
#include "ResultFormTest.moc"
