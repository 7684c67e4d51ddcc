// The ticket road in process, in virtual time: a keypad's "0B" answer to a
// poll goes through the real controller link to ticket issue, and the
// simulated printer boards print what the station sends them.
#include "tickets/TicketText.h"

#include "link/MessageHandlers.h"
#include "platform/SettingsStore.h"
#include "queue/DayFile.h"

#include "SimCodec.h"
#include "support/TicketRoadRig.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Handlers : bus::MessageHandlers {
    queue::TicketIssue* issue = nullptr;
    void OnTicketKeys() override { issue->OnTicketKeys(); }
};

// "Ngân hàng", "Cảm ơn quý khách" in TCVN3.
const QByteArray TitleFile = "\"Ng\xA9n h\xB5ng\"\r\n\"\"\r\n\"C\xB6m \xACn qu\xFD kh\xB8"
                             "ch\"\r\n\"\"\r\n";

struct Road : TicketRoadRig {
    explicit Road(const QByteArray& switches = "\"0\"\r\n\"0\"\r\n") : TicketRoadRig(TitleFile + switches) {
        issue->queuesChanged = [this] { save(); };
        handlers.issue = issue.get();
        link->setHandlers(&handlers);
    }
    ~Road() { link->setHandlers(nullptr); }
    void save() {
        const QDate today = env.clock().wallNow().date();
        ++saves;
        QVERIFY(queue::saveDayFile(queue::dayFilePath(today), queues, today, queue::LockLine{}));
    }
    // One poll of keypad `addr`, with everything it brings handled inside its answer wait.
    void poll(quint8 addr) {
        link->rx.PollAddr = addr;
        link->AskCPU(addr, "0000000");
        env.clock().advance(0.1); // the last frames still crossing the line reach the bus
    }
    QList<sim::SimFrame> framesTo(int addr, const QByteArray& code) const {
        QList<sim::SimFrame> out;
        for (const sim::SimFrame& f : bus.frames())
            if (f.kind == sim::SimFrame::Kind::Cmd && f.addrValue() == addr && f.code == code) out.append(f);
        return out;
    }
    double timeOf(int addr, const QByteArray& code) const {
        const auto f = framesTo(addr, code);
        return f.isEmpty() ? -1 : f.first().startTime;
    }

    Handlers handlers;
    int saves = 0;
};

// Key 1's slot 1 as the day file on disk holds it; -1 when the file cannot be read.
int slot1OnDisk(const QDate& day) {
    queue::Queues q;
    q.InitDefault();
    queue::LockLine locks;
    if (queue::loadDayFile(queue::dayFilePath(day), day, q, locks) != queue::LoadResult::Loaded) return -1;
    return q.KeyQueue[1].Status[1];
}

// Everything waiting in the pipe's read end.
QByteArray drain(int fd) {
    QByteArray got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        got.append(buf, n);
    return got;
}

} // namespace

class TestTicketRoad : public QObject {
    Q_OBJECT

private slots:
    void keypadsPrintOnTheirOwnBoards_data() {
        QTest::addColumn<int>("keypad");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("board");
        QTest::newRow("key 1 on FF prints on FE") << 0xFF << 1 << 0xFE;
        QTest::newRow("key 2 on AA prints on FD") << 0xAA << 2 << 0xFD;
    }
    void keypadsPrintOnTheirOwnBoards() {
        QFETCH(int, keypad);
        QFETCH(int, key);
        QFETCH(int, board);
        Road r;
        r.bus.pressTicketKeys(quint8(keypad), quint16(1 << (key - 1)));
        r.poll(quint8(keypad));
        QCOMPARE(r.bus.printed().size(), 1);
        const sim::PrintJob& job = r.bus.printed().first();
        QCOMPARE(job.board, board);
        QCOMPARE(job.bytes, tickets::Build_Print_Char("0001",
                                                      {"Ng\xA9n h\xB5ng", "",
                                                       "C\xB6m \xACn qu\xFD kh\xB8"
                                                       "ch",
                                                       ""},
                                                      QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0))));
        QVERIFY(job.text.contains(QStringLiteral("Ngân hàng")));
        QVERIFY(job.text.contains(QStringLiteral("Cảm ơn quý khách")));
        QVERIFY(job.text.contains(QStringLiteral("[red][centre][big]STT: [big]0001")));
        QCOMPARE(r.framesTo(0xFE + 0xFD - board, "F2").size(), 0);
        // "F3" to the keypad after the ticket.
        QCOMPARE(r.framesTo(keypad, "F3").size(), 1);
        QVERIFY(r.timeOf(keypad, "F3") > r.framesTo(board, "F2").last().startTime);
        QCOMPARE(r.queues.KeyQueue[key].Status[1], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[key].Next, 2);
    }

    void bothKeysInOneFrame() {
        Road r;
        r.bus.pressTicketKeys(0xFF, 0x3);
        r.poll(0xFF);
        QCOMPARE(r.bus.printed().size(), 2);
        QVERIFY(r.bus.printed()[0].text.contains("STT: [big]0001"));
        QVERIFY(r.bus.printed()[1].text.contains("STT: [big]0001"));
        QVERIFY(r.bus.printed()[1].time < r.timeOf(0xFF, "F3"));
        QCOMPARE(r.framesTo(0xFF, "F3").size(), 1);
        QCOMPARE(r.queues.KeyQueue[1].Status[1], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[2].Status[1], queue::StatusWaiting);
        // The day file holds the waiting numbers and the count.
        queue::Queues loaded;
        loaded.InitDefault();
        queue::LockLine locks;
        const QDate today = r.env.clock().wallNow().date();
        QCOMPARE(queue::loadDayFile(queue::dayFilePath(today), today, loaded, locks),
                 queue::LoadResult::Loaded);
        for (int k = 1; k <= 2; ++k) {
            QCOMPARE(loaded.KeyQueue[k].Status, r.queues.KeyQueue[k].Status);
            QCOMPARE(loaded.KeyQueue[k].Num, r.queues.KeyQueue[k].Num);
            QCOMPARE(loaded.KeyQueue[k].Next, 2);
        }
        QCOMPARE(loaded.TicketCount, 3);
    }

    void lockedKeyIssuesNothingButIsAcknowledged() {
        Road r;
        r.locks.setValue(1, 1);
        r.bus.pressTicketKeys(0xFF, 0x1);
        r.poll(0xFF);
        QVERIFY(r.bus.printed().isEmpty());
        QCOMPARE(r.framesTo(0xFF, "F3").size(), 1);
        QCOMPARE(r.queues.TicketCount, 1);
    }

    void outOfHoursPrintsTheNoticeAndUsesNoNumber() {
        Road r;
        r.hours.open = false;
        r.bus.pressTicketKeys(0xAA, 0x1);
        r.poll(0xAA);
        QCOMPARE(r.bus.printed().size(), 1);
        QCOMPARE(r.bus.printed()[0].board, 0xFD);
        QVERIFY(r.bus.printed()[0].text.contains("OUT OFF TIME"));
        QVERIFY(r.bus.printed()[0].text.contains("Time: 08:00    Date: 13/12/2026"));
        QCOMPARE(r.queues.KeyQueue[1].Next, 1);
        QCOMPARE(r.queues.KeyQueue[1].Status[1], queue::StatusEmpty);
        QCOMPARE(r.queues.TicketCount, 2);
    }

    void templateTicketOnTheRequestersBoard() {
        Road r("\"1\"\r\n\"0\"\r\n");
        r.env.clock().setWall(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 3)));
        r.queues.KeyQueue[1].Next = 7;
        r.bus.pressTicketKeys(0xAA, 0x1);
        r.poll(0xAA);
        const auto f5 = r.framesTo(0xFD, "F5"), f0 = r.framesTo(0xFD, "F0"), f1 = r.framesTo(0xFD, "F1");
        QCOMPARE(f5.size(), 1);
        QCOMPARE(f5[0].data, "000000007");
        QCOMPARE(f0[0].data, "000131226");
        QCOMPARE(f1[0].data, "000090503");
        // The silent board's answer wait (0.25 s) and the pause (0.15 s) before each next frame.
        QVERIFY(f0[0].startTime - f5[0].endTime >= 0.40 - 1e-6);
        QVERIFY(f1[0].startTime - f0[0].endTime >= 0.40 - 1e-6);
        QCOMPARE(r.bus.printed().size(), 1);
        QVERIFY(r.bus.printed()[0].fromTemplate);
        QCOMPARE(r.bus.printed()[0].text, QStringLiteral("[template] STT: 0007   13/12/26 09:05:03"));
        QCOMPARE(r.queues.KeyQueue[1].Status[7], queue::StatusWaiting);
    }

    void requestInsideAnotherTicketsPrinting() {
        Road r;
        r.bus.pressTicketKeys(0xFF, 0x1);
        // A second press arrives while the first ticket is still being sent.
        r.env.clock().schedule(3.0, [&] { r.bus.sendRaw(sim::SimCodec::cmdFrame(0xFF, "0B", "010000000")); });
        r.poll(0xFF);
        QCOMPARE(r.bus.printed().size(), 2);
        QStringList numbers;
        for (const sim::PrintJob& j : r.bus.printed())
            numbers << j.text.section("STT: [big]", 1).left(4);
        numbers.sort();
        QCOMPARE(numbers, QStringList({"0001", "0002"}));
        QCOMPARE(r.queues.KeyQueue[1].Status[1], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[1].Status[2], queue::StatusWaiting);
        QCOMPARE(r.queues.KeyQueue[1].Next, 3);
    }

    void lptWritesTheDevice() {
        Road r("\"0\"\r\n\"1\"\r\n");
        platform::settingsStore()->setValue("Ports/LPT1", r.env.path("lp0"));
        r.env.writeFile("lp0", "");
        r.bus.pressTicketKeys(0xFF, 0x1);
        r.poll(0xFF);
        QCOMPARE(r.env.readFile("lp0"),
                 tickets::lptTicketText("0001",
                                        {"Ng\xA9n h\xB5ng", "",
                                         "C\xB6m \xACn qu\xFD kh\xB8"
                                         "ch",
                                         ""},
                                        QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0))));
        QVERIFY(r.bus.printed().isEmpty());
        QCOMPARE(r.queues.KeyQueue[1].Status[1], queue::StatusWaiting);
    }

    void missingLptLeavesTheNumberUnused() {
        Road r("\"0\"\r\n\"1\"\r\n");
        platform::settingsStore()->setValue("Ports/LPT1", r.env.path("lp0"));
        r.bus.pressTicketKeys(0xFF, 0x1);
        r.poll(0xFF);
        QVERIFY(!QFile::exists(r.env.path("lp0")));
        QCOMPARE(r.queues.KeyQueue[1].Status[1], queue::StatusEmpty);
        QCOMPARE(r.queues.KeyQueue[1].Next, 2);
        QCOMPARE(r.framesTo(0xFF, "F3").size(), 1);
    }

    // A ticket's number waits, on disk, before its last frame goes out: as each
    // frame to the printer board is handed to the port, the day file holds the
    // number reserved (not yet waiting), and waiting at the last one. A kill at
    // any moment after the board has the whole ticket finds the number waiting.
    void printedTicketWaitsOnDiskBeforeItsLastFrame_data() {
        QTest::addColumn<QByteArray>("switches"); // chkPrint, chkLPT
        QTest::addColumn<int>("frames");
        const int textChunks = int(
            tickets::PrintChunks(tickets::Build_Print_Char("0001",
                                                           {"Ng\xA9n h\xB5ng", "",
                                                            "C\xB6m \xACn qu\xFD kh\xB8"
                                                            "ch",
                                                            ""},
                                                           QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0))))
                .size());
        QTest::newRow("printer-board text") << QByteArray("\"0\"\r\n\"0\"\r\n") << textChunks;
        QTest::newRow("board template") << QByteArray("\"1\"\r\n\"0\"\r\n") << 3;
    }
    void printedTicketWaitsOnDiskBeforeItsLastFrame() {
        QFETCH(QByteArray, switches);
        QFETCH(int, frames);
        Road r(switches);
        const QDate today = r.env.clock().wallNow().date();
        QList<int> onDisk; // slot 1 on disk as each frame to the board goes to the port
        r.port->onWrite = [&](const QByteArray& bytes) {
            if (bytes.startsWith("\x02"
                                 "FE"))
                onDisk << slot1OnDisk(today);
        };
        r.bus.pressTicketKeys(0xFF, 0x1);
        r.poll(0xFF);
        QCOMPARE(r.bus.printed().size(), 1);
        QList<int> expected(frames - 1, queue::StatusEmpty);
        expected << queue::StatusWaiting;
        QCOMPARE(onDisk, expected);
        QCOMPARE(slot1OnDisk(today), int(queue::StatusWaiting));
        QCOMPARE(r.queues.KeyQueue[1].Next, 2);
    }

    // On LPT1 the number waits on disk before the ticket's last byte goes: when
    // it is saved waiting, the printer has every byte but that one. A printer
    // that then takes nothing more fails the print: the number goes back to
    // unused, on disk too, and the keypad is still answered.
    void lptTicketWaitsOnDiskBeforeItsLastByte_data() {
        QTest::addColumn<bool>("refusesLastByte");
        QTest::newRow("printed") << false;
        QTest::newRow("printer full at the last byte") << true;
    }
    void lptTicketWaitsOnDiskBeforeItsLastByte() {
        QFETCH(bool, refusesLastByte);
        Road r("\"0\"\r\n\"1\"\r\n");
        const QString fifo = r.env.path("lp0");
        const QByteArray fifoName = QFile::encodeName(fifo);
        QCOMPARE(::mkfifo(fifoName.constData(), 0600), 0);
        platform::settingsStore()->setValue("Ports/LPT1", fifo);
        const int readEnd = ::open(fifoName.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(readEnd >= 0);
        const QDate today = r.env.clock().wallNow().date();
        QByteArray printed;
        QList<QPair<int, qsizetype>> saves; // slot 1 on disk, bytes the printer had, at each save
        bool full = false;
        r.issue->queuesChanged = [&] {
            r.save();
            if (!full) printed += drain(readEnd);
            saves.append({slot1OnDisk(today), printed.size()});
            if (!refusesLastByte || saves.last().first != queue::StatusWaiting) return;
            full = true;
            // The printer's buffer fills up: the last byte finds no room.
            const int fill = ::open(fifoName.constData(), O_WRONLY | O_NONBLOCK);
            const QByteArray block(4096, 'x');
            while (::write(fill, block.constData(), size_t(block.size())) > 0) {
            }
            while (::write(fill, "x", 1) > 0) {
            }
            ::close(fill);
        };
        r.bus.pressTicketKeys(0xFF, 0x1);
        r.poll(0xFF);
        if (!refusesLastByte) printed += drain(readEnd);
        ::close(readEnd);
        const QByteArray ticket = tickets::lptTicketText("0001",
                                                         {"Ng\xA9n h\xB5ng", "",
                                                          "C\xB6m \xACn qu\xFD kh\xB8"
                                                          "ch",
                                                          ""},
                                                         QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
        using Save = QPair<int, qsizetype>;
        QList<Save> expected{{queue::StatusEmpty, 0}, {queue::StatusWaiting, ticket.size() - 1}};
        if (refusesLastByte) expected << Save{queue::StatusEmpty, ticket.size() - 1};
        QCOMPARE(saves, expected);
        QCOMPARE(printed.left(ticket.size() - 1), ticket.chopped(1));
        if (!refusesLastByte) QCOMPARE(printed, ticket);
        const int after = refusesLastByte ? queue::StatusEmpty : queue::StatusWaiting;
        QCOMPARE(slot1OnDisk(today), after);
        QCOMPARE(int(r.queues.KeyQueue[1].Status[1]), after);
        QCOMPARE(r.queues.KeyQueue[1].Next, 2);
        QCOMPARE(r.framesTo(0xFF, "F3").size(), 1);
    }

    void aPrintedNumberSurvivesAKill() {
        Road r;
        QByteArray fileWhilePrinting;
        const QDate today = r.env.clock().wallNow().date();
        // The station dies while the ticket is on its way to the printer.
        r.env.clock().schedule(2.0, [&] { fileWhilePrinting = r.env.readFile(queue::dayFileName(today)); });
        r.bus.pressTicketKeys(0xFF, 0x1);
        r.poll(0xFF);
        QVERIFY(!fileWhilePrinting.isEmpty());
        r.env.writeFile(queue::dayFileName(today), fileWhilePrinting);
        queue::Queues restarted;
        restarted.InitDefault();
        queue::LockLine locks;
        QCOMPARE(queue::loadDayFile(queue::dayFilePath(today), today, restarted, locks),
                 queue::LoadResult::Loaded);
        QCOMPARE(restarted.KeyQueue[1].Next, 2);
        QCOMPARE(restarted.KeyQueue[1].Num[1], "0001");
    }
};

QTEST_MAIN(TestTicketRoad)
#include "tst_ticketroad.moc"
