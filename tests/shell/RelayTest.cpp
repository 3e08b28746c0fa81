// The relay between the engine's callback on the worker and the window: what
// each message does on screen, which progress messages cross threads, the
// engine waiting on a message box, the stop answer, and a batch's worker
// handing its steps to the window in order without waiting for it.
#include "EngineBinding.h"
#include "MarlMainThread.h"
#include "RepairSession.h"
#include "ScriptedDialogs.h"
#include "ShellFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <string>

namespace {

// One call the scripted engine makes: progress messages use percentage, and every other message
// uses its text.
struct EngineStep {
    std::uint32_t message;
    std::u16string text;
    std::uint8_t percentage = 0;
    int pauseBeforeMs = 0;  // the engine's work before this message, on the scripted clock
};

// A worker that plays a scripted engine through RelayCallback, as the engine
// calls it, instead of repairing anything.
class TScriptedThread : public TMarlMainThread {
public:
    TScriptedThread(TRepairSession& session, std::vector<EngineStep> steps)
        : TMarlMainThread(&session, QString(), QString()), FSteps(std::move(steps))
    {
    }
    // With no steps, asks whether to stop until told so.
    std::atomic<std::uint32_t> stopAnswer{0};

protected:
    bool RepairFile(const QString&, const QString&, const TOptionsStruct*) override
    {
        // userData is the address of a local TMarlMainThread*, which is valid only inside this
        // call; every RelayCallback below runs within it.
        TMarlMainThread* self = this;
        const auto userData = reinterpret_cast<std::uintptr_t>(&self);
        if (FSteps.empty()) {
            // Queries up to 100000 times, 100 µs apart, and stops at the first nonzero answer; the
            // thread then reports failure.
            for (int query = 0; query < 100000 && stopAnswer == 0; ++query) {
                stopAnswer = RelayCallback(TESSEL_MSG_STOP_QUERY, 0, userData);
                QThread::usleep(100);
            }
            return false;
        }
        for (EngineStep& step : FSteps) {
            // The scripted clock advances by the step's pause before the message is relayed, so
            // Now returns exactly the sum of pauses so far, e.g. 30 ms at Progress(6, 30) in the
            // progress test.
            FClock += std::chrono::milliseconds(step.pauseBeforeMs);
            // Progress passes a pointer to the one percentage byte; other messages pass their
            // UTF-16 text, null-terminated by c_str.
            const std::uintptr_t parameter = step.message == TESSEL_MSG_PROGRESS
                                                 ? reinterpret_cast<std::uintptr_t>(&step.percentage)
                                                 : reinterpret_cast<std::uintptr_t>(step.text.c_str());
            RelayCallback(step.message, parameter, userData);
        }
        return true;
    }

    // Time passes only where a step says so, however busy the machine is.
    std::chrono::steady_clock::time_point Now() const override { return FClock; }

private:
    std::vector<EngineStep> FSteps;
    std::chrono::steady_clock::time_point FClock{};
};

EngineStep Progress(std::uint8_t percentage, int pauseBeforeMs = 0)
{
    return {TESSEL_MSG_PROGRESS, {}, percentage, pauseBeforeMs};
}

}  // namespace

class RelayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void messagesReachTheLogAsTheyShould();
    void progressCrossesOnChangeAtMostFiftyTimesASecond();
    void messageBoxKeepsTheEngineWaiting();
    void stopQueryIsAnsweredFromTheStopRequest();
    void batchStepsAndMessagesKeepTheirOrder();
    void batchWorkerRunsAheadOfTheWindowWithinItsLead();

private:
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<TDialogsOverride> FUse;
    std::unique_ptr<TTestMainForm> FForm;
    // The messages that reach the window's onMessage hook, in order.
    QList<std::uint32_t> FDelivered;
};

void RelayTest::init()
{
    UseTestSettings();
    FDialogs = std::make_unique<TScriptedDialogs>();
    FUse = std::make_unique<TDialogsOverride>(*FDialogs);
    FForm = std::make_unique<TTestMainForm>();
    FForm->FormCreate({});
    FDelivered.clear();
    FForm->onMessage = [this](std::uint32_t message, std::uintptr_t) { FDelivered << message; };
}

void RelayTest::cleanup()
{
    FForm.reset();
    FUse.reset();
    FDialogs.reset();
}

void RelayTest::messagesReachTheLogAsTheyShould()
{
    // The reserved message must reach neither the hook nor the log, and the error must not raise a
    // message box.
    TScriptedThread thread(FForm->RepairSession(), {{TESSEL_MSG_SOURCE, u"/in/a.psd"},
                                         {TESSEL_MSG_LOG, u"Searching ..."},
                                         {TESSEL_MSG_LOG, u"-"},
                                         {TESSEL_MSG_FILE_WRITTEN, u"/out/Layer0.psd"},
                                         {kReservedEngineMessage, u""},
                                         {TESSEL_MSG_ERROR, u"Cannot write '/out/Layer1.psd'."}});
    QVERIFY(FForm->RepairSession().Run(thread));

    // Besides the engine's "-" line, the log gains two separators the engine never sent; the last
    // one follows the error line.
    const QString separator(56, QLatin1Char('-'));
    QCOMPARE(FForm->LogLines(), (QStringList{QStringLiteral("Searching ..."), separator, separator,
                                             QStringLiteral("Cannot write '/out/Layer1.psd'."), separator}));
    QCOMPARE(FDelivered, (QList<std::uint32_t>{TESSEL_MSG_SOURCE, TESSEL_MSG_LOG, TESSEL_MSG_LOG,
                                               TESSEL_MSG_FILE_WRITTEN, TESSEL_MSG_ERROR}));
    QVERIFY(FDialogs->messages.isEmpty());
}

void RelayTest::progressCrossesOnChangeAtMostFiftyTimesASecond()
{
    // 5 comes too soon after 0 and 7 too soon after 6; 100 always crosses.
    TScriptedThread thread(FForm->RepairSession(), {Progress(0), Progress(0), Progress(5), Progress(5), Progress(5),
                                         {TESSEL_MSG_LOG, u"line"}, Progress(5), Progress(6, 30), Progress(7),
                                         Progress(100), Progress(100)});
    QList<int> percentages;
    FForm->onMessage = [&](std::uint32_t message, std::uintptr_t parameter) {
        FDelivered << message;
        if (message == TESSEL_MSG_PROGRESS) {
            percentages << *reinterpret_cast<const std::uint8_t*>(parameter);
        }
    };
    QVERIFY(FForm->RepairSession().Run(thread));
    // At 50 per second, that is 20 ms apart: the first 0 crosses; the repeat and the 5s at 0 ms do
    // not; the log line crosses; 6 at 30 ms crosses; 7 at that same 30 ms does not; the first 100
    // crosses; and the repeated 100 is unchanged.
    QCOMPARE(FDelivered, (QList<std::uint32_t>{TESSEL_MSG_PROGRESS, TESSEL_MSG_LOG, TESSEL_MSG_PROGRESS,
                                               TESSEL_MSG_PROGRESS}));
    QCOMPARE(percentages, (QList<int>{0, 6, 100}));
    QCOMPARE(FForm->Find<QProgressBar>("Gauge")->value(), 100);
    QCOMPARE(FForm->Find<QLabel>("labProgress")->text(), QStringLiteral("100% completed"));
}

void RelayTest::messageBoxKeepsTheEngineWaiting()
{
    TScriptedThread thread(FForm->RepairSession(), {{TESSEL_MSG_MESSAGE_BOX, u"Cannot open file '/in/a.psd'!"},
                                         {TESSEL_MSG_LOG, u"after the box"}});
    bool engineWaited = false;
    // Runs while the box is up. 200 ms later the worker must still be running with the next log
    // line not yet added, which shows the engine is blocked in the callback.
    FDialogs->onMessage = [&](const TScriptedDialogs::Message&) {
        QTest::qWait(200);  // the user reads the box; the window keeps running meanwhile
        engineWaited = thread.isRunning() && !FForm->LogLines().contains(QStringLiteral("after the box"));
    };
    QVERIFY(FForm->RepairSession().Run(thread));
    QVERIFY(engineWaited);
    QCOMPARE(FDialogs->Texts(), QStringList{QStringLiteral("Cannot open file '/in/a.psd'!")});
    QCOMPARE(FDialogs->messages.front().icon, TMsgIcon::Information);
    QVERIFY(FForm->LogLines().contains(QStringLiteral("after the box")));
}

void RelayTest::stopQueryIsAnsweredFromTheStopRequest()
{
    TScriptedThread thread(FForm->RepairSession(), {});
    // The stop is requested from the window's thread 100 ms after the start; until then every
    // query answers 0 and the worker keeps asking.
    QTimer::singleShot(100, FForm.get(), [this] { FForm->RepairSession().RequestStop(); });
    QVERIFY(!FForm->RepairSession().Run(thread));
    // The stop answer the engine gets is all bits set, and stop queries never reach the hook.
    QCOMPARE(thread.stopAnswer.load(), 0xFFFFFFFFu);
    QVERIFY(FDelivered.isEmpty());
}

void RelayTest::batchStepsAndMessagesKeepTheirOrder()
{
    // Nothing watches single messages, so neither the progress nor the entries wait for the window.
    FForm->onMessage = nullptr;
    TRepairSession& session = FForm->RepairSession();
    int repaired = 0;
    // Each entry posts "begin" to the window, runs one scripted repair, then posts "end"; the log
    // shows that posted work and engine lines arrive in the order they were sent.
    QVERIFY(session.RunBatch([&] {
        for (int entry = 0; entry < 3; ++entry) {
            session.WaitForWindow();
            session.Post([&, entry] { FForm->AppendLog(QStringLiteral("begin %1").arg(entry)); });
            const std::u16string line = u"engine " + std::u16string(1, static_cast<char16_t>(u'0' + entry));
            // Entries 0, 1 and 2 report 40, 70 and 100 percent, so the gauge ends at 100.
            TScriptedThread thread(session, {{TESSEL_MSG_LOG, line}, Progress(static_cast<std::uint8_t>(30 * entry + 40))});
            repaired += session.Run(thread) ? 1 : 0;
            session.Post([&, entry] { FForm->AppendLog(QStringLiteral("end %1").arg(entry)); });
        }
    }));

    QCOMPARE(repaired, 3);
    QCOMPARE(FForm->LogLines(), (QStringList{"begin 0", "engine 0", "end 0", "begin 1", "engine 1", "end 1", "begin 2",
                                             "engine 2", "end 2"}));
    QCOMPARE(FForm->Find<QProgressBar>("Gauge")->value(), 100);  // the last percentage, copied
    QVERIFY(!session.IsRunning());
}

void RelayTest::batchWorkerRunsAheadOfTheWindowWithinItsLead()
{
    FForm->onMessage = nullptr;
    TRepairSession& session = FForm->RepairSession();
    // Three leads' worth of steps, so without its limit the worker could outrun the window by far
    // more than its lead.
    constexpr int kSteps = 3 * static_cast<int>(TRepairSession::kBatchLead);
    std::atomic<int> posted{0};
    int postedWhileTheWindowWasBusy = -1;
    int handled = 0;
    QVERIFY(session.RunBatch([&] {
        for (int step = 0; step < kSteps; ++step) {
            session.WaitForWindow();
            // Every step posts a handler, but only the first one blocks the window's thread.
            session.Post([&, step] {
                ++handled;
                if (step != 0) {
                    return;
                }
                // The window is busy with the first step: the worker goes on without it up to its lead, no further.
                QElapsedTimer waiting;
                waiting.start();
                // Waits up to 10 s until the worker has posted kBatchLead steps, then 50 ms more
                // to see whether it gets further.
                while (posted < static_cast<int>(TRepairSession::kBatchLead) && waiting.elapsed() < 10000) {
                    QThread::msleep(1);
                }
                QThread::msleep(50);
                postedWhileTheWindowWasBusy = posted;
            });
            // Counted after Post returns, on the worker's thread; it is atomic because the blocked
            // handler reads it.
            ++posted;
        }
    }));

    QVERIFY(postedWhileTheWindowWasBusy >= static_cast<int>(TRepairSession::kBatchLead));
    // While the window is busy, the worker must reach its lead but go at most one step beyond it.
    QVERIFY(postedWhileTheWindowWasBusy <= static_cast<int>(TRepairSession::kBatchLead) + 1);
    // Every step is handled in the end; none is dropped.
    QCOMPARE(handled, kSteps);
}

// QTEST_MAIN supplies main and runs the private slots with init and cleanup around each.
QTEST_MAIN(RelayTest)
#include "RelayTest.moc"
