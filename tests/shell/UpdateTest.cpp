// The update check against a server on 127.0.0.1 that each test starts
// itself: versions, what is offered and shown, signed installers handed on,
// refused downloads that leave no file, and the start-up check.
#include "CheckUpdateForm.h"
#include "DownloadPolicy.h"
#include "LocalHttpServer.h"
#include "MarlInfo.h"
#include "NewVersionForm.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"
#include "UpdateVersion.h"
#include "tessel/FileSignature.h"
#include "tessel/Version.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The path the test server answers the installer on; tests check `requestedPaths` for it to tell
// whether a download was started at all.
const QString kInstallerPath = QStringLiteral("/download/tessel_4.1_amd64.deb");
// Starts like an ar archive and is then padded, 24 + 200000 = 200024 bytes in all, so it is far
// larger than the 5000 bytes the aborted download lets through.
const QByteArray kInstaller = QByteArray("!<arch>\ndebian-binary   ") + QByteArray(200000, 'x');

// The fields of one information file; InfoText leaves out the empty ones except `installer`.
struct TInfo {
    QByteArray newVersion;
    QByteArray installer;
    QByteArray signature;
    QByteArray whatsNew;
};

// Builds the information file in the form the check reads. For example, {"4.1", "/x.deb", "c2ln",
// {}} gives "[update]\nnewversion=4.1\nfile=/x.deb\nsignature=c2ln\n", with no [whatsnew] section.
QByteArray InfoText(const TInfo& info)
{
    QByteArray text = "[update]\n";
    if (!info.newVersion.isEmpty()) {
        text += "newversion=" + info.newVersion + "\n";
    }
    // Written even when empty, so every generated file has a `file=` line.
    text += "file=" + info.installer + "\n";
    if (!info.signature.isEmpty()) {
        text += "signature=" + info.signature + "\n";
    }
    if (!info.whatsNew.isEmpty()) {
        text += "[whatsnew]\nfile=" + info.whatsNew + "\n";
    }
    return text;
}

}  // namespace

// Each test row gets, from init, a fresh local server, a fresh key pair, fresh temporary folders
// and scripted dialogs, and cleanup removes them again, so rows share no state.
class UpdateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void versionComparison_data();
    void versionComparison();
    void oneVersionForEverything();
    void downloadPolicy_data();
    void downloadPolicy();
    void nothingIsShown_data();
    void nothingIsShown();
    void offerShowsWhatsNew_data();
    void offerShowsWhatsNew();
    void installerIsHandedOnOnlyWhenVerified_data();
    void installerIsHandedOnOnlyWhenVerified();
    void abortedDownloadLeavesNoFile();
    void closingTheCheckWindowStopsTheCheck();
    void startUpRunsTheCheckWindow();

private:
    TUpdateConfig Config() const;
    // Signs through a file, since SignFile takes a path. If signing fails, the error text is
    // returned in place of a signature, which the program then refuses like any bad signature.
    QByteArray Sign(const QByteArray& bytes, const std::string& secretKey) const;
    // Runs the check window as the user would see it; the offer is answered with `offerAnswer`.
    void RunCheck(QDialog::DialogCode offerAnswer);
    // Includes hidden and system entries, so a hidden partial download left behind also fails the
    // empty-folder checks.
    QStringList TempFiles() const;

    std::unique_ptr<QTemporaryDir> FTemp;      // the temporary folder the program uses
    std::unique_ptr<QTemporaryDir> FScratch;   // the tests' own files
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
    std::unique_ptr<TLocalHttpServer> FServer;
    tessel::SigningKeyPair FKeys;
    // Read by Config when the check starts, so a test may replace it with an address that must be
    // refused before calling RunCheck.
    QString FServerSetting;
    // Both are filled only when the offer window appears, which is why init clears them: a test
    // can then see that no offer was shown.
    QString FOfferText;
    QString FWhatsNewText;
    // Counts the program's requests to quit after handing on an installer; exactly one is expected
    // on success.
    int FQuitRequests = 0;
};

// The tests compare shown texts with English wording, so English texts must be loaded before any
// row runs.
void UpdateTest::initTestCase() { LoadEnglishTexts(); }

void UpdateTest::init()
{
    UseTestSettings();
    FTemp = std::make_unique<QTemporaryDir>();
    FScratch = std::make_unique<QTemporaryDir>();
    // Points the program's temporary folder at FTemp, where TempFiles looks; downloads must land
    // here for the empty-folder checks to mean anything.
    qputenv("TMPDIR", FTemp->path().toLocal8Bit());
    FDialogs = std::make_unique<TScriptedDialogs>();
    // Holds FDialogs by reference, so it is made after it and, in cleanup, removed before it.
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    FServer = std::make_unique<TLocalHttpServer>();
    QVERIFY(FServer->IsListening());
    // A new key pair for every row; signatures must therefore be made after init, inside the test
    // functions, and not in the _data functions.
    FKeys = tessel::GenerateSigningKeyPair();
    FServerSetting = FServer->Base();
    FOfferText.clear();
    FWhatsNewText.clear();
    FQuitRequests = 0;
}

void UpdateTest::cleanup()
{
    // The server goes first so no transfer is still served while the dialogs and folders go away;
    // TMPDIR is unset before its folder is deleted.
    FServer.reset();
    FUse.reset();
    FDialogs.reset();
    qunsetenv("TMPDIR");
    FTemp.reset();
    FScratch.reset();
}

TUpdateConfig UpdateTest::Config() const
{
    return {FServerSetting, QString::fromStdString(FKeys.publicKey), ParseVersion(QStringLiteral("4.0.1.0")), 5000};
}

QByteArray UpdateTest::Sign(const QByteArray& bytes, const std::string& secretKey) const
{
    const QString path = FScratch->filePath(QStringLiteral("to-sign"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    std::string error;
    return QByteArray::fromStdString(tessel::SignFile(path.toStdString(), secretKey, error).value_or(error));
}

void UpdateTest::RunCheck(QDialog::DialogCode offerAnswer)
{
    // The offer window is never run. Its texts are copied out and its result is set directly, as
    // if the user had answered. Every other window is run for real so that its own work (checking,
    // downloading) takes place.
    FDialogs->onModal = [this, offerAnswer](QDialog& dialog) {
        if (auto* offer = qobject_cast<TNewVersionForm*>(&dialog)) {
            FOfferText = offer->labNewVersionPrompt->text();
            FWhatsNewText = offer->txtWhatsNew->toPlainText();
            dialog.setResult(offerAnswer);
            return;
        }
        dialog.exec();  // the check window and the download window work on their own
    };
    TCheckUpdateForm form(nullptr, Config());
    // Connected before the window is shown, because the quit request is raised while the check is
    // running.
    connect(&form.WebUpdate(), &TWebUpdate::QuitRequested, this, [this] { ++FQuitRequests; });
    Dialogs().ShowModal(form);
}

QStringList UpdateTest::TempFiles() const
{
    return QDir(FTemp->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// `parsed` holds four 16-bit fields, first number highest: "4.1" gives 0x0004_0001_0000_0000. A
// number over 16 bits keeps only its low bits: 70000 - 65536 = 4464 = 0x1170.
void UpdateTest::versionComparison_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("own");
    QTest::addColumn<quint64>("parsed");
    QTest::addColumn<bool>("newer");
    QTest::newRow("4.1 over 4.0.1.0") << "4.1" << "4.0.1.0" << Q_UINT64_C(0x0004000100000000) << true;
    QTest::newRow("4,0,1,0 is the same") << "4,0,1,0" << "4.0.1.0" << Q_UINT64_C(0x0004000000010000) << false;
    QTest::newRow("a fifth number is ignored") << "4.0.1.0.5" << "4.0.1.0" << Q_UINT64_C(0x0004000000010000) << false;
    QTest::newRow("70000 keeps its low 16 bits") << "70000.0.0.0" << "4.0.1.0" << Q_UINT64_C(0x1170000000000000) << true;
    QTest::newRow("an empty piece is skipped") << "4..2" << "4.0.1.0" << Q_UINT64_C(0x0004000200000000) << true;
    QTest::newRow("blanks and line breaks") << " 5,\n 1" << "4.0.1.0" << Q_UINT64_C(0x0005000100000000) << true;
    // An empty own version parses to 0, and the row expects nothing to be offered against it, even
    // though 9.0 is higher.
    QTest::newRow("no version block never offers") << "9.0" << "" << Q_UINT64_C(0x0009000000000000) << false;
    QTest::newRow("not a number reads as 0") << "x.1" << "4.0.1.0" << Q_UINT64_C(0x0000000100000000) << false;
}

void UpdateTest::versionComparison()
{
    QFETCH(QString, offered);
    QFETCH(QString, own);
    QFETCH(quint64, parsed);
    QFETCH(bool, newer);
    QCOMPARE(ParseVersion(offered), parsed);
    QCOMPARE(IsNewerVersion(ParseVersion(offered), ParseVersion(own)), newer);
}

void UpdateTest::oneVersionForEverything()
{
    // The update comparison, the About page and the report read the project's version.
    QCOMPARE(GetFileVersion(), ParseVersion(QString::fromLatin1(tessel::kVersionText)));
    QCOMPARE(GetVersionText(TVersionKind::File), QString::fromLatin1(tessel::kVersionText));
}

// https is allowed to any host, while http is allowed only to loopback names and addresses. A
// redirect may never drop from https to http, not even to loopback, and loopback http may move up
// to https but not over to plain http elsewhere.
void UpdateTest::downloadPolicy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("redirectTo");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://example.org/u.inf" << "" << true;
    QTest::newRow("http to another machine") << "http://example.org/u.inf" << "" << false;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/u.inf" << "" << true;
    QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3/u.inf" << "" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8080/u.inf" << "" << true;
    QTest::newRow("http to localhost") << "http://localhost/u.inf" << "" << true;
    QTest::newRow("another scheme") << "ftp://example.org/u.inf" << "" << false;
    QTest::newRow("a file") << "file:///etc/passwd" << "" << false;
    QTest::newRow("no host") << "https:///u.inf" << "" << false;
    QTest::newRow("https to https") << "https://example.org/a" << "https://cdn.example.org/b" << true;
    QTest::newRow("https down to loopback http") << "https://example.org/a" << "http://127.0.0.1/b" << false;
    QTest::newRow("loopback http to https") << "http://127.0.0.1/a" << "https://example.org/b" << true;
    QTest::newRow("loopback http to plain http") << "http://127.0.0.1/a" << "http://example.org/b" << false;
}

void UpdateTest::downloadPolicy()
{
    QFETCH(QString, url);
    QFETCH(QString, redirectTo);
    QFETCH(bool, allowed);
    if (redirectTo.isEmpty()) {
        QCOMPARE(IsAllowedDownloadUrl(QUrl(url)), allowed);
    } else {
        QCOMPARE(IsAllowedRedirect(QUrl(url), QUrl(redirectTo)), allowed);
    }
}

void UpdateTest::nothingIsShown_data()
{
    QTest::addColumn<QString>("serverSetting");
    QTest::addColumn<QByteArray>("info");  // empty: no information file
    QTest::addColumn<int>("padding");       // bytes added to the information
    // A valid offer of a newer version; the rows that use it must be refused for some other reason
    // (size or address).
    const QByteArray newer = InfoText({"4.1", "/x.deb", "c2ln", {}});
    QTest::newRow("no information file") << QString() << QByteArray() << 0;
    QTest::newRow("no newversion") << QString() << InfoText({{}, "/x.deb", "c2ln", {}}) << 0;
    QTest::newRow("not newer") << QString() << InfoText({"4,0,1,0", "/x.deb", "c2ln", {}}) << 0;
    // The padding goes after ";" on a line of its own (see the test), so the information stays
    // valid apart from its size, and the size alone is what gets it refused.
    QTest::newRow("information over 1 MiB") << QString() << newer << 1024 * 1024;
    // The expected count of 0 requests shows that the address is refused before any connection is
    // made.
    QTest::newRow("plain http to another machine") << "http://192.0.2.1" << newer << 0;
}

void UpdateTest::nothingIsShown()
{
    QFETCH(QString, serverSetting);
    QFETCH(QByteArray, info);
    QFETCH(int, padding);
    if (!info.isEmpty()) {
        FServer->Serve(QStringLiteral("/update/tessel/tessel.inf"), info + "\n;" + QByteArray(padding, 'p'));
    }
    if (!serverSetting.isEmpty()) {
        FServerSetting = serverSetting;
    }
    RunCheck(QDialog::Accepted);
    // Only the check window appeared: no offer, no message box.
    QCOMPARE(FDialogs->modalTitles, QStringList{QStringLiteral("Check for Update...")});
    QVERIFY(FDialogs->messages.isEmpty());
    QCOMPARE(TempFiles(), QStringList{});
    // One request for the information file from the local server, and none when the address is
    // refused.
    QCOMPARE(FServer->requestedPaths.size(), serverSetting.isEmpty() ? 1 : 0);
}

void UpdateTest::offerShowsWhatsNew_data()
{
    QTest::addColumn<bool>("whatsNewServed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("served") << true << QString::fromUtf8("Faster scans.\nSaubere Ebenen.");
    // The fallback text the offer shows when the what's-new file cannot be fetched.
    QTest::newRow("missing") << false << QStringLiteral("Sorry but no what's new information available!");
}

void UpdateTest::offerShowsWhatsNew()
{
    QFETCH(bool, whatsNewServed);
    QFETCH(QString, shown);
    // Redirected once, as a server may move its files.
    FServer->Serve(QStringLiteral("/update/tessel/tessel.inf"),
                   {302, {}, FServer->Url(QStringLiteral("/moved.inf")).toLatin1(), -1});
    FServer->Serve(QStringLiteral("/moved.inf"),
                   InfoText({"4,1,0,0", FServer->Url(kInstallerPath).toLatin1(), "c2ln",
                             FServer->Url(QStringLiteral("/whatsnew.txt")).toLatin1()}));
    if (whatsNewServed) {
        FServer->Serve(QStringLiteral("/whatsnew.txt"), shown.toUtf8());
    }
    // Answering No must fetch nothing further. The what's-new text is still read, because it is
    // shown inside the offer itself.
    RunCheck(QDialog::Rejected);  // No in the offer

    QCOMPARE(FWhatsNewText, shown);
    QVERIFY2(FOfferText.contains(QStringLiteral("A new version(4.1.0.0) is available")), qPrintable(FOfferText));
    QVERIFY(!FServer->requestedPaths.contains(kInstallerPath));  // No: no download
    QVERIFY(FDialogs->messages.isEmpty());
    QCOMPARE(TempFiles(), QStringList{});
}

void UpdateTest::installerIsHandedOnOnlyWhenVerified_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QString>("address");  // empty: the test server's installer
    QTest::addColumn<bool>("verified");
    // Signatures are made in the test ("good": of the installer under the test's key).
    QByteArray tampered = kInstaller;
    // Byte 100 lies in the padding, so the file keeps its length and differs from kInstaller in
    // one byte only; a signature made over kInstaller must then fail.
    tampered[100] = 'y';
    QTest::newRow("good signature") << kInstaller << QByteArray("good") << QString() << true;
    QTest::newRow("wrong signature") << kInstaller << QByteArray("other-bytes") << QString() << false;
    QTest::newRow("tampered installer") << tampered << QByteArray("good") << QString() << false;
    QTest::newRow("missing signature") << kInstaller << QByteArray() << QString() << false;
    QTest::newRow("another key") << kInstaller << QByteArray("other-key") << QString() << false;
    QTest::newRow("plain http to another machine") << kInstaller << QByteArray("good")
                                                   << "http://192.0.2.1/tessel_4.1_amd64.deb" << false;
}

void UpdateTest::installerIsHandedOnOnlyWhenVerified()
{
    QFETCH(QByteArray, served);
    QFETCH(QByteArray, signature);
    QFETCH(QString, address);
    QFETCH(bool, verified);
    // The _data rows carry only markers, because the keys exist only after init; the real
    // signatures are made here.
    if (signature == "good") {
        signature = Sign(kInstaller, FKeys.secretKey);
    } else if (signature == "other-bytes") {
        signature = Sign("something else", FKeys.secretKey);
    } else if (signature == "other-key") {
        signature = Sign(kInstaller, tessel::GenerateSigningKeyPair().secretKey);
    }
    FServer->Serve(kInstallerPath, served);
    FServer->Serve(QStringLiteral("/update/tessel/tessel.inf"),
                   InfoText({"4.1", (address.isEmpty() ? FServer->Url(kInstallerPath) : address).toLatin1(), signature, {}}));
    // Answers the "install now?" question that follows a verified download.
    FDialogs->answers = {TMsgAnswer::Yes};  // install now
    RunCheck(QDialog::Accepted);

    if (verified) {
        QCOMPARE(FDialogs->Texts(), QStringList{QStringLiteral(
                                        "Download completed successfully. Would you like to install the latest version now?")});
        QCOMPARE(FDialogs->openedUrls.size(), 1);
        const QString handedOn = FDialogs->openedUrls.front().toLocalFile();
        // The installer is handed on from the temporary folder, not from the scratch folder or
        // anywhere else.
        QCOMPARE(QFileInfo(handedOn).absolutePath(), QFileInfo(FTemp->path()).absoluteFilePath());
        QVERIFY(handedOn.endsWith(QStringLiteral(".deb")));
        QFile file(handedOn);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kInstaller);
        QCOMPARE(FQuitRequests, 1);
        // Only the installer that was handed on may remain; any other download leftovers must be
        // gone.
        QCOMPARE(TempFiles(), QStringList{QFileInfo(handedOn).fileName()});
    } else {
        QCOMPARE(FDialogs->Texts(), QStringList{QStringLiteral("Error: Download failed!")});
        // Every refusal (bad signature, tampered bytes, refused address) ends in the same error
        // message.
        QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Error);
        QVERIFY(FDialogs->openedUrls.isEmpty());
        QCOMPARE(FQuitRequests, 0);
        QCOMPARE(TempFiles(), QStringList{});
    }
}

void UpdateTest::abortedDownloadLeavesNoFile()
{
    // The server sends 5000 bytes and then holds the connection open, so the download stays in
    // progress until the test aborts it.
    FServer->Serve(kInstallerPath, {200, kInstaller, {}, 5000});  // 5000 bytes, then nothing
    FServer->Serve(QStringLiteral("/update/tessel/tessel.inf"),
                   InfoText({"4.1", FServer->Url(kInstallerPath).toLatin1(), Sign(kInstaller, FKeys.secretKey), {}}));
    // Answers the "abort the download?" confirmation.
    FDialogs->answers = {TMsgAnswer::Yes};  // yes, abort
    QString progressShown;
    FDialogs->onModal = [&](QDialog& dialog) {
        if (qobject_cast<TNewVersionForm*>(&dialog) != nullptr) {
            dialog.setResult(QDialog::Accepted);
            return;
        }
        if (dialog.objectName() == QLatin1String("DownloadForm")) {
            auto* message = dialog.findChild<QLabel*>(QStringLiteral("labMsg"));
            auto* abort = dialog.findChild<QPushButton*>(QStringLiteral("btnAbort"));
            // Parented to the dialog, so it is deleted with it. It polls every 10 ms until the
            // progress label reports the 5000 bytes, with the English thousands separator, and
            // only then presses Abort.
            auto* poll = new QTimer(&dialog);
            connect(poll, &QTimer::timeout, &dialog, [message, abort, poll, &progressShown] {
                if (message->text().contains(QStringLiteral("5,000 bytes downloaded"))) {
                    progressShown = message->text();
                    poll->stop();
                    abort->click();
                }
            });
            poll->start(10);
        }
        // Run after the timer is set up, so the polling takes place inside this dialog's own event
        // loop.
        dialog.exec();
    };
    TCheckUpdateForm form(nullptr, Config());
    Dialogs().ShowModal(form);

    QVERIFY2(progressShown.contains(FServer->Url(kInstallerPath)), qPrintable(progressShown));
    // The confirmation comes first and the failure message second; no "install now?" question
    // appears.
    QCOMPARE(FDialogs->Texts(), (QStringList{QStringLiteral("Would you like to abort the download process?"),
                                             QStringLiteral("Error: Download failed!")}));
    QVERIFY(FDialogs->openedUrls.isEmpty());
    QCOMPARE(TempFiles(), QStringList{});
}

void UpdateTest::closingTheCheckWindowStopsTheCheck()
{
    // The information never finishes arriving; the user closes the window meanwhile.
    FServer->Serve(QStringLiteral("/update/tessel/tessel.inf"), {200, InfoText({"4.1", "/x.deb", "c2ln", {}}), {}, 10});
    FDialogs->onModal = [](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("CheckUpdateForm")) {
            // Tied to the dialog as its context, so the click is dropped if the dialog is already
            // gone after 200 ms.
            QTimer::singleShot(200, &dialog, [&dialog] {
                dialog.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            });
        }
        dialog.exec();
    };
    TUpdateConfig config = Config();
    // Raised well above the 30-second limit checked below, so a finish within that limit can come
    // only from Close.
    config.stallTimeoutMs = 60000;
    TCheckUpdateForm form(nullptr, config);
    QElapsedTimer clock;
    clock.start();
    Dialogs().ShowModal(form);
    QVERIFY(clock.elapsed() < 30000);  // ended by the Close, not by the transfer's own time-out
    QCOMPARE(FDialogs->modalTitles, QStringList{QStringLiteral("Check for Update...")});
    QVERIFY(FDialogs->messages.isEmpty());
    QCOMPARE(TempFiles(), QStringList{});
}

void UpdateTest::startUpRunsTheCheckWindow()
{
    TTestMainForm form;
    form.FormCreate({});
    form.show();
    // Waits, up to QTRY's default time-out, for the start-up check to run once after the window is
    // shown.
    QTRY_COMPARE(form.updateChecks, 1);
    QVERIFY(form.Find<QCheckBox>("chkAutoUpdate")->isEnabled());

    // The real step shows the check window (not run here: the script only records it).
    form.RunRealUpdateCheck();
    QCOMPARE(FDialogs->modalTitles, QStringList{QStringLiteral("Check for Update...")});
}

QTEST_MAIN(UpdateTest)
#include "UpdateTest.moc"
