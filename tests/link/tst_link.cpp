/*
 * Drives Link and Comm over a FakeSerialPort in TestEnv's virtual time, so waits end at exact
 * computed moments and bytes arrive on schedule. A Rig builds the stack and records LinkEvents
 * lamp and timer calls and MessageHandlers dispatches. Each test checks what was written, when,
 * and what reception did. The cases cover AskCPU's 0.25 s answer wait counted from when the poll
 * has crossed the line, filtering by polled address and checksum, holding a send while a frame
 * arrives, handlers that send and wait themselves, the send helpers, and the three-board update.
 */
#include "support/FakeSerialPort.h"
#include "support/TestEnv.h"

#include "link/BoardText.h"
#include "link/Comm.h"
#include "link/Frames.h"
#include "link/Link.h"
#include "link/LinkEvents.h"
#include "link/MessageHandlers.h"
#include "platform/SerialPort.h"

#include <QtTest>

#include <stdexcept>

#include <functional>
#include <memory>

using namespace bus;

namespace {

QByteArray framed(const QByteArray& inner) {
    return STX + inner + ETX;
}

// A next-key frame, code 02, from station 1; its check 8D is the negated byte sum of the thirteen
// middle characters.
const QByteArray kNextFrom1 = framed("0102000000000"
                                     "8D");
// An XC acknowledgement from station 1.
const QByteArray kAckFrom1 = framed("01XC000000000"
                                    "54");

// Seconds `bytes` characters take on the line at the rig's 600 baud.
double line(qsizetype bytes) {
    // Ten bit times per character, so a 17-byte command frame takes 170 / 600, about 0.283 s.
    return double(bytes) * 10.0 / 600;
}

// Turns each lamp and timer call into a string such as counter 1 1, so call order can be compared;
// the receive log keeps only its latest text.
class RecordingEvents : public LinkEvents {
public:
    void setCounterLamp(int n, bool on) override { calls << QString("counter %1 %2").arg(n).arg(on); }
    void setKeypadLamp(int index, bool on) override { calls << QString("keypad %1 %2").arg(index).arg(on); }
    void receiveLogChanged(const QByteArray& text) override { log = text; }
    void setBoardTimerEnabled(bool on) override { calls << QString("timer %1").arg(on); }
    QStringList calls;
    QByteArray log;
};

// Records each dispatch's name and virtual time, and runs the test's hook inside it, so a hook
// that sends can cause a nested dispatch.
class RecordingHandlers : public MessageHandlers {
public:
    void OnKeypadReady() override { ran("OnKeypadReady"); }
    void OnNumberReport() override { ran("OnNumberReport"); }
    void OnNextKey() override { ran("OnNextKey"); }
    void OnTransferKey() override { ran("OnTransferKey"); }
    void OnFinishKey() override { ran("OnFinishKey"); }
    void OnTicketKeys() override { ran("OnTicketKeys"); }
    void OnRecallKey() override { ran("OnRecallKey"); }
    void OnAckXC() override { ran("OnAckXC"); }
    void OnIgnoredCode() override { ran("OnIgnoredCode"); }

    QStringList calls;
    QList<double> times;
    int depth = 0;
    int maxDepth = 0;
    std::function<void(const QString&)> hook;

private:
    // depth is raised before the hook and lowered after it, so a dispatch that runs during the
    // hook's send is counted at depth 2 in maxDepth.
    void ran(const QString& name) {
        calls << name;
        times << platform::clock().seconds();
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (hook) hook(name);
        --depth;
    }
};

// The link on a fake port, in virtual time.
struct Rig {
    TestEnv env;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<Comm> comm;
    BoardText board;
    RecordingEvents events;
    RecordingHandlers handlers;
    std::unique_ptr<Link> link;

    // The factory catches the port that Comm creates in its constructor, so it is installed just
    // before make_unique<Comm> and removed right after; a second Rig installs its own.
    Rig() {
        FakeSerialPort::installFactory([this](FakeSerialPort* p) {
            port = p;
            // Like QSerialPort, no word of new bytes while their receive event
            // still runs: a wait inside a handler must fetch them itself.
            port->setQuietWhileReceiving(true);
        });
        comm = std::make_unique<Comm>();
        FakeSerialPort::removeFactory();
        comm->OpenPort();
        link = std::make_unique<Link>(*comm, board);
        link->InitLink();
        link->setEvents(&events);
        link->setHandlers(&handlers);
        // One count per address 0 to 4, with all but address 0 starting at 2, so a station's count
        // dropping to 0 on an accepted frame can be told apart from the others.
        link->NoAnswer = {0, 2, 2, 2, 2};
    }

    double now() { return env.clock().seconds(); }
    // Bytes arrive `delay` seconds from now.
    void arriveIn(double delay, const QByteArray& bytes) {
        // The bytes are copied into the scheduled call and reach the port only when the virtual
        // clock passes the delay, usually during a wait inside Link.
        env.clock().schedule(delay, [this, bytes] { port->feed(bytes); });
    }
    // Bytes arrive now; the port reports them on the next pass of the event loop.
    void arriveNow(const QByteArray& bytes) {
        port->feed(bytes);
        // advance(0) runs what is due now, so reception has run before the caller checks anything.
        env.clock().advance(0);
    }
};

} // namespace

class TstLink : public QObject {
    Q_OBJECT
private slots:
    void answerWaitRunsOutAfterAQuarterSecond();
    void acceptedAnswerEndsTheWaitAtOnce();
    void frameFromAnotherStationIsIgnored();
    void shortFrameWithGoodChecksumEndsTheWaitOnly();
    void busyLinePausesAndTheFrameGoesOutWhole();
    void nestedReplyMovesTheDeadline();
    void nestedReplyAnsweredInsideTheHandler();
    void talkativeStationCannotNestWithoutEnd();
    void failingHandlerIsLoggedAndTheWaitGoesOn();
    void reception_data();
    void reception();
    void receiveLogReachesTheView();
    void sendTextIgnoresItsCode();
    void sendersEmptyRxBufButSendLongDoesNot();
    void closedPortSendsNothing();
    void callerRunsItsStepBeforeTheFrameGoesOut();
    void sendStringEchoesWhatItWrites();
    void sendersFollowThePortNotPortOpened();
    void delay();
    void boardUpdateOfThreeLines();
    void boardUpdateOfTwoLines();
    void boardUpdateWithEmptyFirstLine();
    void boardUpdateWithClosedPort();
    void boardUpdateBelowTwoOnlyTogglesTheTimer();
    void boardUpdateSkipsAFailingConversion();
};

void TstLink::answerWaitRunsOutAfterAQuarterSecond() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    // The poll takes line(17), about 0.283 s, and only then does the 0.25 s wait start: about
    // 0.533 s in all.
    QVERIFY(!rig.link->AskCPU(1, "0000"));
    QCOMPARE(rig.now(), line(17) + 0.25); // counted from when the poll has left the line
    QCOMPARE(rig.port->written(), framed("01EE000000000"
                                         "65"));
    QVERIFY(!rig.link->ReplyFlag);
}

void TstLink::acceptedAnswerEndsTheWaitAtOnce() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    rig.arriveIn(0.1, kAckFrom1);
    QVERIFY(rig.link->AskCPU(1, "0000"));
    // The acknowledgement at 0.1 s ends the wait even before the poll's own transmit time has
    // passed.
    QCOMPARE(rig.now(), 0.1);
    QCOMPARE(rig.handlers.calls, QStringList{"OnAckXC"});
    QCOMPARE(rig.events.calls, QStringList{"counter 1 1"});
    // Only the answering station's count is reset; station 2 keeps its 2.
    QCOMPARE(rig.link->NoAnswer[1], quint8(0));
    QCOMPARE(rig.link->NoAnswer[2], quint8(2));
    QCOMPARE(rig.link->rx.FrameAddr, quint8(1));
    // The accepted frame stays in the buffer for the handlers until the next reset or send.
    QCOMPARE(rig.link->rx.RxBuf, kAckFrom1);
}

void TstLink::frameFromAnotherStationIsIgnored() {
    Rig rig;
    rig.link->rx.PollAddr = 2;
    rig.arriveIn(0.1, kNextFrom1);
    // While station 2 is polled, station 1's frame brings no dispatch and no lamp, the wait runs
    // to its deadline, and the ignored frame is cleared from RxBuf.
    QVERIFY(!rig.link->AskCPU(2, "0000"));
    QCOMPARE(rig.now(), line(17) + 0.25);
    QVERIFY(rig.handlers.calls.isEmpty());
    QVERIFY(rig.events.calls.isEmpty());
    QCOMPARE(rig.link->NoAnswer[1], quint8(2));
    QCOMPARE(rig.link->rx.RxBuf, QByteArray());
}

void TstLink::shortFrameWithGoodChecksumEndsTheWaitOnly() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    rig.arriveIn(0.05, framed("01020"
                              "0D"));
    // 01020 sums to 243, so its check is 256 - 243 = 13, 0D; a frame this short but valid ends the
    // wait with no handler, lamp or count change.
    QVERIFY(rig.link->AskCPU(1, "0000"));
    QCOMPARE(rig.now(), 0.05);
    QVERIFY(rig.handlers.calls.isEmpty());
    QVERIFY(rig.events.calls.isEmpty());
    QCOMPARE(rig.link->NoAnswer[1], quint8(2));
}

void TstLink::busyLinePausesAndTheFrameGoesOutWhole() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    // An STX has come in just before the frame is sent; the rest of that frame follows 0.1 s later.
    rig.arriveNow(QByteArray(1, STX));
    // RxBusy is up once a frame's STX is seen, and it is down again after that frame is complete.
    QVERIFY(rig.link->rx.RxBusy);
    rig.arriveIn(0.1, kAckFrom1.mid(1));
    const QByteArray frame = BuildFrame(1, "EE", "000000000");
    // SendFrame holds the frame while RxBusy is up. The rest of the incoming frame arrives at 0.1
    // s and is dispatched there, and the frame then goes out in one write at 0.2 s.
    QVERIFY(rig.link->SendFrame(frame));
    QCOMPARE(rig.port->written(), frame);
    QCOMPARE(rig.port->writes().size(), 1); // one write per frame, after the pause
    for (int i = 0; i < frame.size(); ++i)
        QCOMPARE(rig.port->writtenAt(i), 0.2);
    // The arriving frame was handled inside the pause; its answer counts for this frame.
    QCOMPARE(rig.handlers.calls, QStringList{"OnAckXC"});
    QCOMPARE(rig.handlers.times, QList<double>{0.1});
    QCOMPARE(rig.now(), 0.2);
    QVERIFY(!rig.link->rx.RxBusy);
}

void TstLink::nestedReplyMovesTheDeadline() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    // The hook runs on every dispatch, so each handler answers the sending station with an E5
    // command.
    rig.handlers.hook = [&](const QString&) { rig.link->SendCmd(rig.link->rx.FrameAddr, "E5", "000000012"); };
    rig.arriveIn(0.1, kNextFrom1);
    // The reply at 0.1 moves the deadline to 0.25 s after it has left the line; nobody answers it.
    QVERIFY(!rig.link->AskCPU(1, "0000"));
    // The nested SendCmd moves AckDeadline past the outer wait's own deadline of line(17) + 0.25,
    // and AskCPU returns only at that later moment, reporting no answer.
    QCOMPARE(rig.now(), 0.1 + line(17) + 0.25);
    QCOMPARE(rig.port->written(), framed("01EE000000000"
                                         "65") +
                                      BuildFrame(1, "E5", "000000012"));
    QCOMPARE(rig.link->AckDeadline, 0.1 + line(17) + 0.25);

    // A handler that sets ReplyFlag at its end (as the queue engine's do) ends the outer wait with it.
    Rig again;
    again.link->rx.PollAddr = 1;
    again.handlers.hook = [&](const QString&) {
        again.link->SendCmd(again.link->rx.FrameAddr, "E5", "000000012");
        again.link->ReplyFlag = true;
    };
    again.arriveIn(0.1, kNextFrom1);
    // ReplyFlag, set after the handler's own send has timed out, turns the outer result into true,
    // still at the moved deadline.
    QVERIFY(again.link->AskCPU(1, "0000"));
    QCOMPARE(again.now(), 0.1 + line(17) + 0.25);
}

void TstLink::nestedReplyAnsweredInsideTheHandler() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    bool replyAnswered = false;
    rig.handlers.hook = [&](const QString& name) {
        if (name != "OnNextKey") return;
        // The ack is due at 0.15 s, while the OnNextKey dispatch is still inside its SendCmd; with
        // the port quiet during that receive event, SendCmd's wait has to read the ack itself.
        rig.arriveIn(0.05, kAckFrom1);
        replyAnswered = rig.link->SendCmd(rig.link->rx.FrameAddr, "E5", "000000012");
    };
    rig.arriveIn(0.1, kNextFrom1);
    // The keypad's answer arrives while the first frame's receive event is still running.
    QVERIFY(rig.link->AskCPU(1, "0000"));
    QVERIFY(replyAnswered);
    QCOMPARE(rig.now(), 0.15);
    QCOMPARE(rig.handlers.calls, (QStringList{"OnNextKey", "OnAckXC"}));
    // OnAckXC ran during OnNextKey's send, one level deeper.
    QCOMPARE(rig.handlers.maxDepth, 2);
}

void TstLink::talkativeStationCannotNestWithoutEnd() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    // The keypad answers every frame it gets with a new "next"; every "next" gets a reply.
    rig.port->onWrite = [&](const QByteArray& bytes) {
        for (char c : bytes)
            if (c == ETX) rig.arriveIn(0.01, kNextFrom1);
    };
    rig.handlers.hook = [&](const QString&) { rig.link->SendCmd(1, "E5", "000000012"); };
    // Once nesting reaches Link::MaxDispatchDepth, the next frame is only logged as not handled,
    // with the frame text and the handler count.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^frame 0102.* not handled: 16 handlers"));
    rig.link->AskCPU(1, "0000");
    // Each dispatch ran inside the one before it, so the call count equals the deepest level.
    QCOMPARE(rig.handlers.maxDepth, Link::MaxDispatchDepth);
    QCOMPARE(rig.handlers.calls.size(), Link::MaxDispatchDepth);
}

// A handler that fails ends its dispatch, not the wait or the station, and says why on the log.
void TstLink::failingHandlerIsLoggedAndTheWaitGoesOn() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    // The exception's message follows the frame text after a colon in the warning.
    rig.handlers.hook = [](const QString&) { throw std::runtime_error("queue full"); };
    rig.arriveIn(0.1, kNextFrom1);
    QTest::ignoreMessage(QtWarningMsg, "handler of frame 01020000000008D failed: queue full");
    QVERIFY(rig.link->AskCPU(1, "0000"));
    QCOMPARE(rig.handlers.calls, QStringList{"OnNextKey"});
    // A thrown int has no message, so the warning ends after failed.
    rig.handlers.hook = [](const QString&) { throw 7; };
    rig.arriveIn(0.1, kNextFrom1);
    QTest::ignoreMessage(QtWarningMsg, "handler of frame 01020000000008D failed");
    // The frame was accepted before its handler threw, so the wait still reports an answer.
    QVERIFY(rig.link->AskCPU(1, "0000"));
}

void TstLink::reception_data() {
    QTest::addColumn<int>("pollAddr");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("replyFlag");
    QTest::addColumn<QStringList>("handlers");
    QTest::addColumn<QStringList>("lamps");
    QTest::addColumn<int>("noAnswer1");
    QTest::addColumn<QByteArray>("rxBufAfter");

    // Each row feeds its bytes at once, with the given address polled, and checks ReplyFlag,
    // dispatches, lamp calls, station 1's count and what RxBuf keeps.
    QTest::newRow("next from keypad 1") << 1 << kNextFrom1 << true << QStringList{"OnNextKey"}
                                        << QStringList{"counter 1 1"} << 0 << kNextFrom1;
    QTest::newRow("keypad 1 while 2 is polled")
        << 2 << kNextFrom1 << false << QStringList() << QStringList() << 2 << QByteArray();
    QTest::newRow("XC") << 1 << kAckFrom1 << true << QStringList{"OnAckXC"} << QStringList{"counter 1 1"} << 0
                        << kAckFrom1;
    // Addresses FF and AA light keypad lamps 0 and 1 instead of counter lamps, and leave station
    // 1's count at 2.
    QTest::newRow("ticket keypad FF")
        << 0xFF << BuildFrame(0xFF, "0B", "000000001") << true << QStringList{"OnTicketKeys"}
        << QStringList{"keypad 0 1"} << 2 << BuildFrame(0xFF, "0B", "000000001");
    QTest::newRow("ticket keypad AA")
        << 0xAA << BuildFrame(0xAA, "00", "0") << true << QStringList{"OnKeypadReady"}
        << QStringList{"keypad 1 1"} << 2 << BuildFrame(0xAA, "00", "0");
    // Address 5 lies past the five NoAnswer entries the Rig sets, yet its counter lamp still comes
    // on.
    QTest::newRow("address 5: lamp, no count")
        << 5 << BuildFrame(5, "04", "0") << true << QStringList{"OnFinishKey"} << QStringList{"counter 5 1"}
        << 2 << BuildFrame(5, "04", "0");
    // An unknown code still counts as an answer, with ReplyFlag, lamp and count reset, but no
    // handler runs and RxBuf is emptied.
    QTest::newRow("code ZZ: accepted, then reset") << 1 << BuildFrame(1, "ZZ", "0") << true << QStringList()
                                                   << QStringList{"counter 1 1"} << 0 << QByteArray();
    QTest::newRow("ignored code") << 1 << BuildFrame(1, "XV", "0") << true << QStringList{"OnIgnoredCode"}
                                  << QStringList{"counter 1 1"} << 0 << BuildFrame(1, "XV", "0");
    QTest::newRow("recall") << 3 << BuildFrame(3, "CA", "0") << true << QStringList{"OnRecallKey"}
                            << QStringList{"counter 3 1"} << 2 << BuildFrame(3, "CA", "0");
    // Bytes before STX are dropped, and the frame after them is handled and kept in RxBuf as if it
    // had come alone.
    QTest::newRow("noise before STX")
        << 1 << QByteArray("\xff\x10junk") + kNextFrom1 << true << QStringList{"OnNextKey"}
        << QStringList{"counter 1 1"} << 0 << kNextFrom1;
    // Seventeen characters between STX and ETX instead of fifteen, so the frame is rejected and
    // RxBuf emptied.
    QTest::newRow("overlength") << 1 << STX + QByteArray("0102000000000008D") + ETX << false << QStringList()
                                << QStringList() << 2 << QByteArray();
    // A check that is not hex, and 8C (one below the right 8D), are both rejected with no reply.
    QTest::newRow("check not hex") << 1
                                   << framed("0102000000000"
                                             "G1")
                                   << false << QStringList() << QStringList() << 2 << QByteArray();
    QTest::newRow("bad checksum") << 1
                                  << framed("0102000000000"
                                            "8C")
                                  << false << QStringList() << QStringList() << 2 << QByteArray();
    QTest::newRow("short frame, good checksum") << 1
                                                << framed("01020"
                                                          "0D")
                                                << true << QStringList() << QStringList() << 2
                                                << framed("01020"
                                                          "0D");
    // Both frames are dispatched in order from one read, and RxBuf ends up holding the second.
    QTest::newRow("two frames in one read")
        << 1 << kAckFrom1 + kNextFrom1 << true << QStringList{"OnAckXC", "OnNextKey"}
        << QStringList{"counter 1 1", "counter 1 1"} << 0 << kNextFrom1;
}

void TstLink::reception() {
    QFETCH(int, pollAddr);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, replyFlag);
    QFETCH(QStringList, handlers);
    QFETCH(QStringList, lamps);
    QFETCH(int, noAnswer1);
    QFETCH(QByteArray, rxBufAfter);
    Rig rig;
    rig.link->rx.PollAddr = quint8(pollAddr);
    rig.arriveNow(bytes);
    QCOMPARE(rig.link->ReplyFlag, replyFlag);
    QCOMPARE(rig.handlers.calls, handlers);
    QCOMPARE(rig.events.calls, lamps);
    QCOMPARE(int(rig.link->NoAnswer[1]), noAnswer1);
    QCOMPARE(rig.link->rx.RxBuf, rxBufAfter);
    // After every row FrameOK is false again and the port has been read dry.
    QVERIFY(!rig.link->rx.FrameOK);
    QCOMPARE(rig.port->bytesAvailable(), 0);
}

void TstLink::receiveLogReachesTheView() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    rig.arriveNow(kNextFrom1);
    // The receive log gets the raw frame, STX and ETX included, and clearLog passes an empty log
    // on to the view.
    QCOMPARE(rig.events.log, kNextFrom1);
    rig.link->rx.clearLog();
    QCOMPARE(rig.events.log, QByteArray());
}

void TstLink::sendTextIgnoresItsCode() {
    Rig rig;
    const QByteArray text("\x1A   ", 4);
    // E6 and ZZ give the same bytes, so the code argument has no effect.
    rig.link->SendText(3, "E6", text);
    const QByteArray first = rig.port->written();
    QCOMPARE(first, QByteArray("\x02"
                               "5A03",
                               5) +
                        text + ETX);
    rig.port->clearWritten();
    rig.link->SendText(3, "ZZ", text);
    QCOMPARE(rig.port->written(), first);
}

void TstLink::sendersEmptyRxBufButSendLongDoesNot() {
    Rig rig;
    rig.link->rx.RxBuf = "left over";
    // SendLong leaves a stale RxBuf in place, while SendCmd and SendText empty it.
    rig.link->SendLong("AD", "1");
    QCOMPARE(rig.link->rx.RxBuf, QByteArray("left over"));
    rig.link->SendCmd(1, "E3", "0000");
    QCOMPARE(rig.link->rx.RxBuf, QByteArray());
    rig.link->rx.RxBuf = "left over";
    rig.link->SendText(1, "E6", "1234");
    QCOMPARE(rig.link->rx.RxBuf, QByteArray());
}

void TstLink::closedPortSendsNothing() {
    Rig rig;
    // With the port closed every sender returns false at once: no bytes are written, no virtual
    // time passes, and RxBuf is untouched.
    rig.comm->ClosePort();
    rig.link->rx.RxBuf = "kept";
    QVERIFY(!rig.link->SendCmd(1, "E3", "0000"));
    QVERIFY(!rig.link->SendText(1, "E6", "1234"));
    QVERIFY(!rig.link->SendLong("AD", "012 2"));
    QVERIFY(!rig.link->AskCPU(1, "0000"));
    QCOMPARE(rig.now(), 0.0);
    QVERIFY(rig.port->written().isEmpty());
    QCOMPARE(rig.link->rx.RxBuf, QByteArray("kept"));
}

// What a caller must have done before its frame reaches the line (a ticket's
// number saved as waiting) runs before the write, and before the pause for a
// frame that is arriving, where handlers run; not at all when nothing can be sent.
void TstLink::callerRunsItsStepBeforeTheFrameGoesOut() {
    Rig rig;
    rig.link->rx.PollAddr = 1;
    rig.arriveNow(QByteArray(1, STX));
    rig.arriveIn(0.1, kAckFrom1.mid(1));
    QStringList seen;
    // Records how much had been written and handled, and the time, when the step ran.
    const auto step = [&] {
        seen << QString("written %1, handled %2, at %3")
                    .arg(rig.port->written().size())
                    .arg(rig.handlers.calls.size())
                    .arg(rig.now());
    };
    // An STX is pending, yet the step runs at 0 s, before the pause in which the ack is handled
    // and before the write at 0.2 s.
    rig.link->SendCmd(1, "F2", "812345678", step);
    QCOMPARE(seen, QStringList{"written 0, handled 0, at 0"});
    QCOMPARE(rig.port->writes().size(), 1);
    QCOMPARE(rig.port->writtenAt(0), 0.2);
    rig.comm->ClosePort();
    // With the port closed the step is skipped along with the frame.
    QVERIFY(!rig.link->SendCmd(1, "F2", "812345678", step));
    QCOMPARE(seen.size(), 1);
}

void TstLink::sendStringEchoesWhatItWrites() {
    Rig rig;
    QByteArray log = "old";
    struct Log : SendLog {
        QByteArray& text;
        explicit Log(QByteArray& t) : text(t) {}
        void clearSendLog() override { text.clear(); }
        void appendSendLog(const QByteArray& s) override { text += s; }
    } sendLog(log);
    // Every string written is appended to the send log in order, after the text it already holds.
    rig.comm->setSendLog(&sendLog);
    rig.comm->SendString("ab");
    QCOMPARE(log, QByteArray("oldab"));
    rig.comm->SendString(QByteArray(1, STX)); // an STX empties the log first
    rig.comm->SendString("0");
    QCOMPARE(log, STX + QByteArray("0"));
    QCOMPARE(rig.port->written(), QByteArray("ab") + STX + "0");
    // With the port closed nothing is written, and the log keeps its last text even for an STX.
    rig.comm->ClosePort();
    rig.comm->SendString(QByteArray(1, STX));
    QCOMPARE(log, STX + QByteArray("0"));
    QCOMPARE(rig.port->written().size(), 4);
}

// Start reopens the port behind OpenPort's back; the senders ask the port itself.
void TstLink::sendersFollowThePortNotPortOpened() {
    Rig rig;
    QVERIFY(rig.comm->ClosePort());
    // reopenDirect reopens the port but leaves PortOpened false, and SendCmd still writes.
    QVERIFY(rig.comm->reopenDirect());
    QVERIFY(!rig.comm->PortOpened);
    rig.link->SendCmd(3, "E3", "0000");
    QCOMPARE(rig.port->written(), BuildFrame(3, "E3", "0000"));

    Rig shut;
    // The reverse case: closing the port underneath leaves PortOpened true, and SendCmd refuses to
    // write.
    shut.port->close();
    QVERIFY(shut.comm->PortOpened);
    QVERIFY(!shut.link->SendCmd(3, "E3", "0000"));
    QVERIFY(shut.port->written().isEmpty());
    QVERIFY(!shut.comm->ClosePort()); // already closed: nothing changes
    QVERIFY(shut.comm->PortOpened);
}

void TstLink::delay() {
    Rig rig;
    // Zero and negative delays return at once without moving the clock.
    rig.link->Delay(0);
    rig.link->Delay(-1);
    QCOMPARE(rig.now(), 0.0);
    rig.link->rx.PollAddr = 1;
    rig.arriveIn(0.05, kNextFrom1);
    // The frame due at 0.05 s is dispatched during the delay, which still ends at exactly 0.15 s.
    rig.link->Delay(0.15);
    QCOMPARE(rig.now(), 0.15);
    // Reception runs inside the delay.
    QCOMPARE(rig.handlers.calls, QStringList{"OnNextKey"});
}

namespace {
// The worked examples of the three boards.
const QByteArray kBoard2 = framed("0011"
                                  "0002"
                                  "FFFF"
                                  "AD05"
                                  "012 2"
                                  "6D");
// Board 4's data is eighteen bytes, three of them NUL, so its frame is 1 + 16 + 18 + 2 + 1 = 38
// bytes.
const QByteArray kBoard4 = STX +
                           QByteArray("001E"
                                      "0004"
                                      "FFFF"
                                      "AD12") +
                           QByteArray("210211210"
                                      "21 "
                                      "213") +
                           QByteArray(3, '\0') + "6F" + ETX;
} // namespace

void TstLink::boardUpdateOfThreeLines() {
    Rig rig;
    rig.board.PushMsg("010 3");
    rig.board.PushMsg("011 1");
    rig.board.PushMsg("012 2");
    // After these pushes board 0002 carries 012 2, board 0003 carries 011 1, and board 0004 the
    // eighteen-byte form in kBoard4.
    rig.link->SendBoardLines(3);
    const QByteArray board3 = BuildLongFrame(LongBody("AD", "011 1"), "0", "0003", "FFFF");
    QCOMPARE(rig.port->written(), kBoard2 + board3 + kBoard4);
    QCOMPARE(kBoard2.size(), 25);
    QCOMPARE(kBoard4.size(), 38);
    // Each frame crosses the line and waits 0.25 s for nobody; boards 2 and 3
    // are followed by 0.2 s, board 4 is not.
    QCOMPARE(rig.port->writtenAt(0), 0.0);
    // Board 2 takes line(25), waits 0.25 s for an answer and pauses 0.2 s, so board 3 starts at
    // about 0.417 + 0.45 = 0.867 s.
    const double board3At = line(25) + 0.45;
    QCOMPARE(rig.port->writtenAt(25), board3At);
    const double board4At = board3At + line(board3.size()) + 0.45;
    QCOMPARE(rig.port->writtenAt(25 + board3.size()), board4At);
    // Board 4 gets the answer wait but no pause after it.
    QCOMPARE(rig.now(), board4At + line(38) + 0.25);
    // The board timer is switched off for the update and back on after it.
    QCOMPARE(rig.events.calls, (QStringList{"timer 0", "timer 1"}));
    // LongDest keeps the destination of the last board frame sent.
    QCOMPARE(rig.link->LongDest, QByteArray("0004"));
}

void TstLink::boardUpdateOfTwoLines() {
    Rig rig;
    rig.board.PushMsg("010 3");
    rig.board.PushMsg("011 1");
    rig.board.PushMsg("012 2");
    rig.link->SendBoardLines(2);
    const QByteArray board3 = BuildLongFrame(LongBody("AD", "011 1"), "0", "0003", "FFFF");
    QCOMPARE(rig.port->written(), kBoard2 + board3);
    // Boards 2 and 3 each add a 0.25 s wait and a 0.2 s pause, 0.9 s on top of their transfer
    // times.
    QCOMPARE(rig.now(), line(25) + line(board3.size()) + 0.9);
    QCOMPARE(rig.link->LongDest, QByteArray("0003"));
}

void TstLink::boardUpdateWithEmptyFirstLine() {
    Rig rig;
    rig.board.BoardLines = {QByteArray(), QByteArray("011 1"), QByteArray()};
    // An empty first line sends no frame but keeps its 0.2 s pause, so board 3 goes out at 0.2 s;
    // the empty third line adds no time.
    rig.link->SendBoardLines(3);
    QCOMPARE(rig.port->written(), BuildLongFrame(LongBody("AD", "011 1"), "0", "0003", "FFFF"));
    QCOMPARE(rig.port->writtenAt(0), 0.2);
    QCOMPARE(rig.now(), 0.2 + line(rig.port->written().size()) + 0.45);
}

void TstLink::boardUpdateWithClosedPort() {
    Rig rig;
    rig.board.PushMsg("010 3");
    rig.board.PushMsg("011 1");
    rig.board.PushMsg("012 2");
    rig.comm->ClosePort();
    // Nothing is written, yet the pauses after boards 2 and 3 still take 0.4 s and the timer is
    // still toggled.
    rig.link->SendBoardLines(3);
    QVERIFY(rig.port->written().isEmpty());
    QCOMPARE(rig.now(), 0.4);
    QCOMPARE(rig.events.calls, (QStringList{"timer 0", "timer 1"}));
}

void TstLink::boardUpdateBelowTwoOnlyTogglesTheTimer() {
    Rig rig;
    rig.board.PushMsg("012 2");
    // Counts below two send nothing and take no time, yet each call still turns the timer off and
    // on.
    rig.link->SendBoardLines(1);
    rig.link->SendBoardLines(0);
    QVERIFY(rig.port->written().isEmpty());
    QCOMPARE(rig.now(), 0.0);
    QCOMPARE(rig.events.calls, (QStringList{"timer 0", "timer 1", "timer 0", "timer 1"}));
}

void TstLink::boardUpdateSkipsAFailingConversion() {
    Rig rig;
    // A third line one character longer than BoardText::TextListSize fails conversion, so board 4
    // is skipped; the two empty lines still cost their 0.4 s of pauses.
    rig.board.BoardLines = {QByteArray(), QByteArray(), QByteArray(BoardText::TextListSize + 1, 'A')};
    rig.link->SendBoardLines(3);
    QVERIFY(rig.port->written().isEmpty());
    QCOMPARE(rig.now(), 0.4);
    QCOMPARE(rig.events.calls, (QStringList{"timer 0", "timer 1"}));
}

// Unlike the frame tests, this main creates an application object, which the port's reception on
// the event loop uses.
QTEST_MAIN(TstLink)
#include "tst_link.moc"
