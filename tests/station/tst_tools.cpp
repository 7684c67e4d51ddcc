// The main window's maintenance tools in process, in virtual time: the real
// controller link over a fake port to the simulated bus, real ticket issue and
// printing, the routing over plain group settings, a recording announcer.
#include "station/MaintenanceTools.h"
#include "station/ui/MaintenancePanel.h"
#include "station/ui/frmMain.h"

#include "voice/SoundMain.h"
#include "voice/ui/SoundWindowSteps.h"
#include "voice/ui/frmSound.h"

#include "link/LinkEvents.h"
#include "platform/ui/QtPlayers.h"
#include "queue/Announcer.h"
#include "queue/GroupSettings.h"

#include "support/FakePlayers.h"
#include "support/TicketRoadRig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

namespace {

// Every call queued, as "notify|call <formats> <language>"; a text with a
// letter cannot be spoken.
struct Voice : queue::Announcer {
    // Ticked state per language box; at() throws on a box past LanguageBoxes.
    std::array<bool, queue::LanguageBoxes> checked{};
    QStringList calls;
    bool languageChecked(int box) const override { return checked.at(box); }
    bool versionTwo() const override { return true; }
    void PlayFormatNewNotify(const QString& formats, quint8 Language) override {
        calls << QStringLiteral("notify [%1] %2").arg(formats).arg(Language);
    }
    // Throwing on any letter lets testNumberThatCannotBeSpokenStillTransfers see that a failed
    // spoken call does not stop the transfer.
    void PlayCallNewModify(const QString& formats, quint8 Language) override {
        for (QChar c : formats)
            if (c.isLetter()) throw std::runtime_error("not a number");
        calls << QStringLiteral("call [%1] %2").arg(formats).arg(Language);
    }
};

// The main window's two logs: Text1 (sent) and Text3 (received).
struct Logs : bus::SendLog, bus::LinkEvents {
    QByteArray sent, received;
    // Counts append calls separately from bytes, which shows Emergy writes one byte per call.
    int appends = 0;
    void clearSendLog() override { sent.clear(); }
    void appendSendLog(const QByteArray& text) override {
        sent += text;
        ++appends;
    }
    // The received log is replaced as a whole, not appended to.
    void receiveLogChanged(const QByteArray& text) override { received = text; }
};

// Title settings for the rig, one quoted value per CRLF-terminated line.
const QByteArray TitleFile = "\"Bank\"\r\n\"\"\r\n\"Thanks\"\r\n\"\"\r\n\"0\"\r\n\"0\"\r\n";

struct Rig : TicketRoadRig {
    Rig() : TicketRoadRig(TitleFile) {
        comm->setSendLog(&logs);
        link->setEvents(&logs);
        // The first key box maps to queue 2, where Test appends its number;
        // testKeyBoxWithoutAQueueAppendsNothing overrides it.
        groups.keyMaps[0] = "2";
        // The last wiring entry stands for stopping sound and only counts calls in stops.
        tools = std::make_unique<station::MaintenanceTools>(station::MaintenanceTools::Wiring{
            *link, queues, *issue, voice, groups, lastCall, cnt, [this] { ++stops; }});
        // Counts each time the tools report changed queues, i.e. a save.
        tools->queuesChanged = [this] { ++saves; };
    }
    // logs is a member destroyed before the base's link and comm, so both are detached from it
    // here, after the tools that use them are gone.
    ~Rig() {
        tools.reset();
        link->setEvents(nullptr);
        comm->setSendLog(nullptr);
    }
    // Keeps only display-board frames, dropping command and text frames.
    QList<sim::SimFrame> boardFrames() const {
        QList<sim::SimFrame> out;
        for (const sim::SimFrame& f : bus.frames())
            if (f.kind == sim::SimFrame::Kind::Board) out << f;
        return out;
    }

    Logs logs;
    Voice voice;
    queue::PlainGroupSettings groups;
    QByteArray lastCall;
    qint16 cnt = 5; // as the main window's activation leaves it
    int stops = 0;
    int saves = 0;
    std::unique_ptr<station::MaintenanceTools> tools;
};

} // namespace

class TestTools : public QObject {
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ ASK CPU

    void askCpu_data() {
        QTest::addColumn<QString>("text5");
        QTest::addColumn<int>("pollAddr");
        QTest::addColumn<QByteArray>("frame");
        // Text5 is read as a decimal poll address and written as two hex digits after STX: 12
        // gives "0C", 255 gives "FF"; FrameAddr is 12 afterwards in every row.
        QTest::newRow("design text 1") << "1" << 1
                                       << QByteArray("\x02"
                                                     "01EE000001234"
                                                     "5B"
                                                     "\x03");
        QTest::newRow("12 polls 0C") << "12" << 12
                                     << QByteArray("\x02"
                                                   "0CEE000001234"
                                                   "49"
                                                   "\x03");
        // Empty text polls address 0.
        QTest::newRow("empty polls 0") << "" << 0
                                       << QByteArray("\x02"
                                                     "00EE000001234"
                                                     "5C"
                                                     "\x03");
        // Surrounding spaces and a leading zero are accepted, so " 012 " polls 12 as "0C".
        QTest::newRow("leading zero") << " 012 " << 12
                                      << QByteArray("\x02"
                                                    "0CEE000001234"
                                                    "49"
                                                    "\x03");
        QTest::newRow("255") << "255" << 255
                             << QByteArray("\x02"
                                           "FFEE000001234"
                                           "30"
                                           "\x03");
        // Not an address: the one polled last (3) again.
        QTest::newRow("256") << "256" << 3
                             << QByteArray("\x02"
                                           "03EE000001234"
                                           "59"
                                           "\x03");
        QTest::newRow("letters") << "x1" << 3
                                 << QByteArray("\x02"
                                               "03EE000001234"
                                               "59"
                                               "\x03");
        QTest::newRow("sign") << "-1" << 3
                              << QByteArray("\x02"
                                            "03EE000001234"
                                            "59"
                                            "\x03");
    }
    void askCpu() {
        QFETCH(QString, text5);
        QFETCH(int, pollAddr);
        QFETCH(QByteArray, frame);
        Rig r;
        // Seeded to 3 so the rows with invalid text can show the previous address is reused.
        r.link->rx.PollAddr = 3;
        r.tools->cmdAskCPU_Click(text5);
        // What went to the port, as echoed; the simulated bus takes a frame
        // that starts with "00" for a display-board frame, so it records no
        // command frame for address 0.
        QCOMPARE(r.logs.sent, frame);
        if (pollAddr != 0) {
            QCOMPARE(r.bus.frames().size(), 1);
            QCOMPARE(r.bus.frames()[0].raw, frame);
        }
        QCOMPARE(int(r.link->rx.PollAddr), pollAddr);
        QCOMPARE(int(r.link->rx.FrameAddr), 12);
    }

    void askCpuAnswerIsDispatchedAndLogsStartClear() {
        Rig r;
        r.logs.sent = "old";
        // Feeds bytes into the receiver so the received log starts non-empty.
        for (char c : QByteArray("noise"))
            r.link->rx.handleChar(c);
        QCOMPARE(r.logs.received, "noise");
        r.tools->cmdAskCPU_Click("1");
        // Keypad 01 answered within the wait; the log holds that answer alone.
        QCOMPARE(r.bus.answers().size(), 1);
        QCOMPARE(r.logs.received, r.bus.answers()[0].bytes);
        QCOMPARE(r.logs.sent, QByteArray("\x02"
                                         "01EE000001234"
                                         "5B"
                                         "\x03"));
        QCOMPARE(int(r.link->rx.FrameAddr), 12);

        // The port closed: nothing goes out, the logs are cleared all the same.
        r.logs.sent = "old";
        r.link->rx.handleChar('x');
        // With the port closed the frame count stays 1, yet PollAddr still takes the new address
        // 4.
        r.comm->ClosePort();
        r.tools->cmdAskCPU_Click("4");
        QCOMPARE(r.bus.frames().size(), 1);
        QVERIFY(r.logs.sent.isEmpty());
        QVERIFY(r.logs.received.isEmpty());
        QCOMPARE(int(r.link->rx.PollAddr), 4);
        QCOMPARE(int(r.link->rx.FrameAddr), 12);
    }

    // ------------------------------------------------------------ Emergy

    void emergySendsTenBytesOneAtATime() {
        Rig r;
        r.link->rx.PollAddr = 3;
        r.link->rx.FrameAddr = 7;
        r.tools->cmdPrint1_Click();
        // Read straight after the click; 0.0 shows the press itself waits for no answer.
        const double afterClick = r.env.clock().seconds();
        r.link->Delay(0.5); // the characters leave the line at its speed
        const QByteArray expected("\x02"
                                  "5A01"
                                  "\x1A"
                                  "234"
                                  "\x03");
        QCOMPARE(expected.size(), 10);
        QCOMPARE(r.bus.frames().size(), 1);
        const sim::SimFrame& f = r.bus.frames()[0];
        QCOMPARE(f.raw, expected);
        QVERIFY(f.kind == sim::SimFrame::Kind::Text);
        QCOMPARE(f.addrValue(), 1);
        QCOMPARE(f.data, QByteArray("\x1A"
                                    "234"));
        QCOMPARE(r.logs.sent, expected);
        // Ten appends for ten bytes: the frame goes out one character at a time.
        QCOMPARE(r.logs.appends, 10);
        // No answer wait: the clock did not move, and the addresses are as they were.
        QCOMPARE(afterClick, 0.0);
        QCOMPARE(int(r.link->rx.PollAddr), 3);
        QCOMPARE(int(r.link->rx.FrameAddr), 7);

        // With the port closed no frame reaches the bus and nothing more is logged.
        r.comm->ClosePort();
        r.tools->cmdPrint1_Click();
        r.link->Delay(0.5); // the characters leave the line at its speed
        QCOMPARE(r.bus.frames().size(), 1);
        QCOMPARE(r.logs.appends, 10);
    }

    // ------------------------------------------------------------ tickets

    void testPrinterIssuesOnBothBoards() {
        Rig r;
        // Next at 5, so the two tickets printed are 0005 and 0006, and Next ends at 7.
        r.queues.KeyQueue[1].Next = 5;
        const qint16 before = r.queues.TicketCount;
        // Text7 "1" names queue 1; the first ticket prints on board 0xFE, the second on 0xFD.
        r.tools->cmdSelectCom_Click("1");
        QCOMPARE(r.bus.printed().size(), 2);
        QCOMPARE(r.bus.printed()[0].board, 0xFE);
        QVERIFY(r.bus.printed()[0].text.contains("STT: [big]0005"));
        QCOMPARE(r.bus.printed()[1].board, 0xFD);
        QVERIFY(r.bus.printed()[1].text.contains("STT: [big]0006"));
        QCOMPARE(r.queues.KeyQueue[1].Status[5], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[1].Status[6], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[1].Next, 7);
        QCOMPARE(r.queues.TicketCount, before + 2);
        // Afterwards FrameAddr holds 0xAA.
        QCOMPARE(int(r.link->rx.FrameAddr), 0xAA);
    }

    void testPrinterOutOfHoursPrintsTwoNotices() {
        Rig r;
        // Out of hours both boards print a notice and Next stays 5, while TicketCount still grows
        // by 2.
        r.hours.open = false;
        r.queues.KeyQueue[1].Next = 5;
        const qint16 before = r.queues.TicketCount;
        r.tools->cmdSelectCom_Click("1");
        QCOMPARE(r.bus.printed().size(), 2);
        QCOMPARE(r.bus.printed()[0].board, 0xFE);
        QCOMPARE(r.bus.printed()[1].board, 0xFD);
        for (const sim::PrintJob& j : r.bus.printed())
            QVERIFY(j.text.contains("OUT OFF TIME"));
        QCOMPARE(r.queues.KeyQueue[1].Next, 5);
        QCOMPARE(r.queues.TicketCount, before + 2);
    }

    void newSoInPrintsForTheLastSender() {
        Rig r;
        // With 0xAA as the last sender, the ticket for queue 2 prints on board 0xFD as its first
        // number.
        r.link->rx.FrameAddr = 0xAA;
        r.tools->Command2_Click("2");
        QCOMPARE(r.bus.printed().size(), 1);
        QCOMPARE(r.bus.printed()[0].board, 0xFD);
        QVERIFY(r.bus.printed()[0].text.contains("STT: [big]0001"));
        QCOMPARE(r.queues.KeyQueue[2].Status[1], queue::StatusWaiting);
    }

    void ticketToolsIgnoreABoxWithoutAKey_data() {
        QTest::addColumn<QString>("text7");
        // Values that name no queue: empty, 0, 3, non-digits, a sign, a fraction and a number too
        // large.
        for (const char* t : {"", "0", "3", "x", "-1", "1.5", "99999999999"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void ticketToolsIgnoreABoxWithoutAKey() {
        QFETCH(QString, text7);
        Rig r;
        r.link->rx.FrameAddr = 0xAA;
        // A copy of all queues so any change at all is caught.
        const queue::Queues before = r.queues;
        r.tools->cmdSelectCom_Click(text7);
        r.tools->Command2_Click(text7);
        QVERIFY(r.bus.frames().isEmpty());
        QVERIFY(r.queues == before);
        QCOMPARE(int(r.link->rx.FrameAddr), 0xAA);
    }

    // ------------------------------------------------------------ Test WZ

    void testWzTwiceAfterActivation() {
        Rig r;
        // From cnt 5 the press counts to 6 and calls "006 6"; FrameAddr follows the counter.
        r.tools->cmdTestWZ_Click();
        QCOMPARE(r.lastCall, "006 6");
        QCOMPARE(int(r.link->rx.FrameAddr), 6);
        r.tools->cmdTestWZ_Click();
        QCOMPARE(r.cnt, qint16(7));
        QCOMPARE(r.lastCall, "007 7");
        QCOMPARE(int(r.link->rx.FrameAddr), 7);
        // Board lines hold the newest call first.
        QCOMPARE(r.board.BoardLines, (std::array<QByteArray, 3>{"007 7", "006 6", ""}));
        // The first press showed one line, the second two, newest on board 0002.
        const QList<sim::SimFrame> frames = r.boardFrames();
        // The first press sent one line to 0002; the second sent the new line to 0002 and moved
        // the earlier one to 0003.
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0].dest, "0002");
        QCOMPARE(frames[0].data, "006 6");
        QCOMPARE(frames[1].dest, "0002");
        QCOMPARE(frames[1].data, "007 7");
        QCOMPARE(frames[2].dest, "0003");
        QCOMPARE(frames[2].data, "006 6");
    }

    void testWzNumbering_data() {
        QTest::addColumn<int>("cnt");
        QTest::addColumn<int>("next");
        QTest::addColumn<QByteArray>("text");
        // The text is the number's last three digits then next % 22 in two space-padded places: 22
        // gives "022" and " 0"; 1000 gives "000" and 1000 - 990 = 10.
        QTest::newRow("21: counter 0") << 21 << 22 << QByteArray("022 0");
        QTest::newRow("16: counter 17") << 16 << 17 << QByteArray("01717");
        QTest::newRow("999: last three digits") << 999 << 1000 << QByteArray("00010");
        // The qint16 counter passes 32767 and starts again at 0, giving "000 0".
        QTest::newRow("largest: starts again") << 32767 << 0 << QByteArray("000 0");
    }
    void testWzNumbering() {
        QFETCH(int, cnt);
        QFETCH(int, next);
        QFETCH(QByteArray, text);
        Rig r;
        r.cnt = qint16(cnt);
        r.tools->cmdTestWZ_Click();
        QCOMPARE(int(r.cnt), next);
        QCOMPARE(r.lastCall, text);
        QCOMPARE(r.board.BoardLines[0], text);
        QCOMPARE(int(r.link->rx.FrameAddr), next % 22);
    }

    // ------------------------------------------------------------ Test

    void testAnnouncesAndAppends_data() {
        QTest::addColumn<QString>("text5");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("number");
        // The counter is the last two digits and the ticket the last four zero-padded: "123" gives
        // counter 23 and "0123", together "230123".
        QTest::newRow("design text 1") << "1" << 1 << " 10001";
        QTest::newRow("123") << "123" << 23 << "230123";
        QTest::newRow("12345 keeps four") << "12345" << 45 << "452345";
        QTest::newRow("05") << "05" << 5 << " 50005";
    }
    void testAnnouncesAndAppends() {
        QFETCH(QString, text5);
        QFETCH(int, counter);
        QFETCH(QString, number);
        Rig r;
        // Boxes 0 and 2 are ticked, box 1 is not.
        r.voice.checked = {true, false, true};
        r.tools->Command1_Click(text5);
        QCOMPARE(int(r.link->rx.FrameAddr), counter);
        // Vietnamese (0), then the third box with the Chinese code (1); the floor is two spaces.
        QCOMPARE(r.voice.calls, (QStringList{"notify [" + number + "] 0", "call [" + number + "     ] 0",
                                             "notify [" + number + "] 1", "call [" + number + "     ] 1"}));
        // The queue stores only the four-digit ticket part.
        QCOMPARE(r.queues.KeyQueue[2].Num[1], number.right(4).toLatin1());
        QCOMPARE(r.queues.KeyQueue[2].Status[1], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[2].Next, 2);
        QCOMPARE(r.queues.KeyQueue[1].Next, 1);
        // One append, one save, and the bus sees no frame.
        QCOMPARE(r.saves, 1);
        QVERIFY(r.bus.frames().isEmpty());
    }

    void testWithoutLanguagesStillAppendsAndSorts() {
        Rig r;
        // Sorting on, so the new 0007 goes ahead of the 0500 already waiting.
        r.groups.sort = true;
        r.queues.KeyQueue[2].append("0500", queue::StatusWaiting);
        r.tools->Command1_Click("7");
        // No box ticked: nothing is announced, yet the number is still appended.
        QVERIFY(r.voice.calls.isEmpty());
        QCOMPARE(r.queues.KeyQueue[2].Num[1], "0007");
        QCOMPARE(r.queues.KeyQueue[2].Num[2], "0500");
        QCOMPARE(r.queues.KeyQueue[2].Status[2], queue::StatusWaiting);
    }

    void testDoesNothingWithoutACounter_data() {
        QTest::addColumn<QString>("text5");
        // Texts with no usable counter: blank, trailing letters or dot, letters only and signs.
        for (const char* t : {"", " ", "1x", "ab", "-5", "1.", "+1"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void testDoesNothingWithoutACounter() {
        QFETCH(QString, text5);
        Rig r;
        r.voice.checked = {true, true, true};
        r.link->rx.FrameAddr = 0xAA;
        const queue::Queues before = r.queues;
        r.tools->Command1_Click(text5);
        QVERIFY(r.voice.calls.isEmpty());
        QVERIFY(r.queues == before);
        QCOMPARE(int(r.link->rx.FrameAddr), 0xAA);
        QCOMPARE(r.saves, 0);
    }

    void testKeyBoxWithoutAQueueAppendsNothing_data() {
        QTest::addColumn<QString>("keyMap");
        for (const char* t : {"", "0", "3", "x"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    // The announcements still go out for box 0, but nothing is appended and no save is reported.
    void testKeyBoxWithoutAQueueAppendsNothing() {
        QFETCH(QString, keyMap);
        Rig r;
        r.voice.checked = {true, false, false};
        r.groups.keyMaps[0] = keyMap;
        r.groups.sort = true;
        const queue::Queues before = r.queues;
        r.tools->Command1_Click("3");
        QCOMPARE(r.voice.calls.size(), 2);
        QVERIFY(r.queues == before);
        QCOMPARE(r.saves, 0);
    }

    void testNumberThatCannotBeSpokenStillTransfers() {
        Rig r;
        r.voice.checked = {true, true, false};
        // "ab12" gives counter "12" and ticket "ab12", hence "12ab12".
        r.tools->Command1_Click("ab12");
        // Each language's notification went out; its spoken call failed.
        QCOMPARE(r.voice.calls, (QStringList{"notify [12ab12] 0", "notify [12ab12] 2"}));
        QCOMPARE(r.queues.KeyQueue[2].Num[1], "ab12");
    }

    // ------------------------------------------------------------ Stop Sound

    void stopSoundStopsOnlyTheMediaPlayers() {
        Rig r;
        TestEnv& env = r.env;
        // A real file so both the fake voice player and the fake media players can open it.
        env.writeFile("a.wav", "RIFF");
        voice::SoundMain sm;
        voice::setSoundMain(&sm);
        QList<FakeMediaPlayer*> players;
        // Every media player the window builds comes from this factory.
        platform::setMediaPlayerFactory([&] {
            auto p = std::make_unique<FakeMediaPlayer>();
            players << p.get();
            return p;
        });
        auto owned = std::make_unique<FakeVoicePlayer>();
        FakeVoicePlayer* mci = owned.get();
        sm.setPlayer(std::move(owned));
        mci->setFileName(env.path("a.wav"));
        mci->open();
        mci->play();
        // The sound window's two media players are made on first access, from the factory above.
        voice::frmSound& w = platform::LazyWindow<voice::frmSound>::get();
        for (platform::MediaPlayer* p : {&w.Mpl1(), &w.Mpl2()}) {
            p->setFileName(env.path("a.wav"));
            p->play();
        }
        // The voice player's commands so far; the stop must add none.
        const QStringList mciLog = mci->log;

        // Wired with voice::stopMediaPlayers instead of the rig's counter, so the stop reaches the
        // real window.
        station::MaintenanceTools tools(
            {*r.link, r.queues, *r.issue, r.voice, r.groups, r.lastCall, r.cnt, voice::stopMediaPlayers});
        tools.cmdStopSnd_Click();
        QCOMPARE(w.Mpl1().playState(), int(platform::MediaPlayer::Stopped));
        QCOMPARE(w.Mpl2().playState(), int(platform::MediaPlayer::Stopped));
        // The voice player is still playing: only the media players were stopped.
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::Playing));
        QCOMPARE(mci->log, mciLog);
        QVERIFY(r.bus.frames().isEmpty());

        // Restores the process-wide window, factory and sound main for the other tests.
        platform::LazyWindow<voice::frmSound>::discard();
        platform::setMediaPlayerFactory({});
        voice::setSoundMain(nullptr);
    }

    // ------------------------------------------------------------ the main window's panel

    void panelButtonsReachTheTools() {
        Rig r;
        station::frmMain w;
        // Binding links each panel button to its tools method and the text boxes to its arguments.
        station::bindMaintenanceTools(w, *r.tools);
        // The test panel is hidden at load; the two ordinary buttons are not.
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.Text1(), w.Text3(), w.Text5(), w.Text7(), w.cmdAskCPU(),
                                             w.cmdPrint1(), w.Command1(), w.Command2(), w.cmdTestWZ()})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        // Test Printer is shown but disabled at load; Stop Sound is shown and enabled.
        QVERIFY(!w.cmdSelectCom()->isHidden() && !w.cmdSelectCom()->isEnabled());
        QVERIFY(!w.cmdStopSnd()->isHidden() && w.cmdStopSnd()->isEnabled());
        QCOMPARE(w.Text5()->text(), "1");
        QCOMPARE(w.Text7()->text(), "1");

        w.Text5()->setText("12");
        w.cmdAskCPU()->click();
        QCOMPARE(r.bus.frames().last().raw, QByteArray("\x02"
                                                       "0CEE000001234"
                                                       "49"
                                                       "\x03"));
        w.cmdPrint1()->click();
        r.link->Delay(0.5); // the characters leave the line at its speed
        QCOMPARE(r.bus.frames().last().raw, QByteArray("\x02"
                                                       "5A01"
                                                       "\x1A"
                                                       "234"
                                                       "\x03"));
        w.cmdTestWZ()->click();
        QCOMPARE(r.lastCall, "006 6");
        // Text5 still holds "12", so Test appends 0012 to queue 2 and FrameAddr becomes 12.
        w.Command1()->click();
        QCOMPARE(r.queues.KeyQueue[2].Num[1], "0012");
        QCOMPARE(int(r.link->rx.FrameAddr), 12);

        // "Test &Printer" works only while it is enabled (between Stop and Start).
        w.cmdSelectCom()->click();
        QVERIFY(r.bus.printed().isEmpty());
        w.setTestPrinterEnabled(true);
        w.cmdSelectCom()->click();
        QCOMPARE(r.bus.printed().size(), 2);
        r.link->rx.FrameAddr = 0xFF;
        w.Text7()->setText("2");
        // With 0xFF as the last sender, queue 2's second ticket prints on board 0xFE.
        w.Command2()->click();
        QCOMPARE(r.bus.printed().size(), 3);
        QCOMPARE(r.bus.printed()[2].board, 0xFE);
        QCOMPARE(r.queues.KeyQueue[2].Num[2], "0002");
        w.cmdStopSnd()->click();
        // The click went through the rig's wiring, which counts one stop.
        QCOMPARE(r.stops, 1);
    }
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
