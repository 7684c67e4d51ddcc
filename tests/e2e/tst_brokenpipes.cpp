// The real station writing into pipes whose reader has gone: its log (stderr
// piped to a program that ended) and "LPT1" on a FIFO whose reader goes away
// in the middle of a ticket. Each write fails and the station goes on.
#include "PtyBus.h"
#include "SimBus.h"
#include "StationProcess.h"

#include "queue/DayFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using sim::SimBus;
using sim::StationProcess;

namespace {

// Closes the descriptor it holds when it goes (or earlier, by close()).
struct Fd {
    int fd = -1;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// A station on the simulated bus with the demo's setup, today's day file
// empty, tickets printed on "LPT1" at `lpt`.
struct Rig {
    SimBus bus;
    sim::PtyBus pty{bus};
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QDate today = QDate::currentDate();

    bool setUp(const QString& lpt) {
        if (!station.valid() || !pty.open()) return false;
        const QString link =
            station.sandboxPath(QStringLiteral("ttyBUS%1").arg(QCoreApplication::applicationPid()));
        if (!pty.createLink(link) || !station.mapPort(link)) return false;
        {
            QSettings s(station.settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Ports/LPT1"), lpt);
        }
        const QDir demo(QStringLiteral(QUINTARO_DEMO_DIR));
        for (const QString& name : demo.entryList(QDir::Files)) {
            QFile f(demo.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) return false;
            station.writeProgramFile(name, f.readAll());
        }
        // Lines 5 and 6: not "PRINT IN ROM", "LPT1" on.
        station.writeProgramFile(QStringLiteral("title.txt"),
                                 "\"BANK\"\r\n\"\"\r\n\"THANK YOU\"\r\n\"\"\r\n\"0\"\r\n\"1\"\r\n");
        queue::Queues empty;
        empty.InitDefault();
        station.writeProgramFile(StationProcess::dayFileName(today),
                                 queue::buildDayFile(empty, today, queue::LockLine{}));
        return true;
    }
    // Key 1's queue as the day file on disk holds it.
    std::optional<queue::NumQueue> keyQueueOnDisk() const {
        queue::Queues q;
        q.InitDefault();
        queue::LockLine locks;
        const QString path = QDir(station.programDir()).filePath(StationProcess::dayFileName(today));
        if (queue::loadDayFile(path, today, q, locks) != queue::LoadResult::Loaded) return std::nullopt;
        return q.KeyQueue[1];
    }
    bool waitingOnDisk(int slot) const {
        const auto q = keyQueueOnDisk();
        return q && q->Status[slot] == queue::StatusWaiting;
    }
    // How many times the keypad FF has been answered "F3" (its ticket request done).
    int answersToKeypad() const {
        int n = 0;
        for (const sim::SimFrame& f : bus.frames())
            n += f.code == "F3" && f.addrValue() == SimBus::KeypadFF;
        return n;
    }
    bool pollsGoOn(int more) {
        const qsizetype from = bus.polls().size();
        return StationProcess::waitFor([&] { return bus.polls().size() >= from + more; }, 15000);
    }
    QString diagnostics() { return QString::fromLocal8Bit(station.output()); }
};

QByteArray ticketOf(const char* num) {
    return QByteArray("STT: \x1b\x21\x30") + num;
}

// Whether process `pid` holds `path` open.
bool holdsOpen(qint64 pid, const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target) return true;
    return false;
}

} // namespace

class TstBrokenPipes : public QObject {
    Q_OBJECT
private slots:
    void logPipeWhoseReaderHasGone();
    void printerFifoWhoseReaderGoesMidTicket();
};

// `quintaro 2>&1 | tee station.log`, the tee ended: every log line is lost,
// and a ticket pressed then is printed, waits on disk and is answered; the
// polling goes on, and SIGTERM still ends the station normally.
void TstBrokenPipes::logPipeWhoseReaderHasGone() {
    Rig rig;
    const QString lp = rig.station.sandboxPath(QStringLiteral("lp0"));
    QVERIFY(rig.setUp(lp));
    QVERIFY(QFile(lp).open(QIODevice::WriteOnly));
    int ends[2];
    QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
    Fd reader{ends[0]}, writer{ends[1]};
    rig.station.setStandardError(writer.fd);
    QVERIFY(rig.station.start());
    writer.close();
    QVERIFY2(StationProcess::waitFor([&] { return rig.bus.polls().size() >= 3; }, 15000),
             qPrintable(rig.diagnostics()));
    char first[64];
    QVERIFY(::fcntl(reader.fd, F_SETFL, O_NONBLOCK) == 0);
    QVERIFY2(::read(reader.fd, first, sizeof first) > 0, "the station's log did not reach its pipe");
    reader.close();

    rig.bus.pressTicketKeys(SimBus::KeypadFF, 0x1);
    QVERIFY2(StationProcess::waitFor([&] { return rig.answersToKeypad() == 1; }, 15000),
             rig.station.isRunning() ? "the keypad got no answer" : "the station ended");
    QFile printed(lp);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QCOMPARE(printed.readAll().count(ticketOf("0001")), 1);
    if (QDate::currentDate() != rig.today) QSKIP("midnight passed during the test");
    QVERIFY(rig.waitingOnDisk(1));
    QVERIFY(rig.pollsGoOn(6));

    rig.station.terminate();
    QVERIFY2(rig.station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(rig.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.station.exitCode(), 0);
}

// "LPT1" a FIFO whose reader (a spooler) holds it with its buffer full, and
// goes away while the station waits to write a ticket: the print fails, the
// number stays unused, the keypad is answered and the polling goes on. The
// next ticket, with a reader back, is printed with the next number.
void TstBrokenPipes::printerFifoWhoseReaderGoesMidTicket() {
    Rig rig;
    const QString fifo = rig.station.sandboxPath(QStringLiteral("lp0"));
    QVERIFY(rig.setUp(fifo));
    const QByteArray native = QFile::encodeName(fifo);
    QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    Fd spooler{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    QVERIFY(spooler.fd >= 0);
    {
        // One page of room, filled: the spooler takes nothing.
        Fd fill{::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)};
        QVERIFY(fill.fd >= 0);
        QVERIFY(::fcntl(fill.fd, F_SETPIPE_SZ, 4096) >= 0);
        const QByteArray page(4096, 'x');
        QCOMPARE(::write(fill.fd, page.constData(), size_t(page.size())), ssize_t(page.size()));
    }
    QVERIFY(rig.station.start());
    QVERIFY2(StationProcess::waitFor([&] { return rig.bus.polls().size() >= 3; }, 15000),
             qPrintable(rig.diagnostics()));

    rig.bus.pressTicketKeys(SimBus::KeypadFF, 0x1);
    // The station has the FIFO open and waits for room for the ticket.
    QVERIFY2(StationProcess::waitFor([&] { return holdsOpen(rig.station.pid(), fifo); }, 15000),
             qPrintable(rig.diagnostics()));
    spooler.close();
    QVERIFY2(StationProcess::waitFor([&] { return rig.answersToKeypad() == 1; }, 15000),
             rig.station.isRunning() ? "the keypad got no answer" : "the station ended");
    QVERIFY(rig.pollsGoOn(6));
    QVERIFY2(rig.station.output().contains("ticket \"0001\" of key 1 not printed; the number stays unused"),
             qPrintable(rig.diagnostics()));
    if (QDate::currentDate() != rig.today) QSKIP("midnight passed during the test");
    {
        const auto q = rig.keyQueueOnDisk();
        QVERIFY(q);
        QCOMPARE(q->Status[1], queue::StatusEmpty);
        QCOMPARE(q->Next, 2);
    }

    // A spooler reading again: the next ticket prints, with the next number.
    spooler.fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(spooler.fd >= 0);
    QByteArray taken;
    rig.bus.pressTicketKeys(SimBus::KeypadFF, 0x1);
    QVERIFY2(StationProcess::waitFor(
                 [&] {
                     char buf[4096];
                     for (ssize_t n; (n = ::read(spooler.fd, buf, sizeof buf)) > 0;)
                         taken.append(buf, n);
                     return rig.answersToKeypad() == 2 && rig.waitingOnDisk(2);
                 },
                 15000),
             qPrintable(rig.diagnostics()));
    QCOMPARE(taken.count(ticketOf("0002")), 1);
    QVERIFY(!taken.contains(ticketOf("0001")));
    QVERIFY(!rig.waitingOnDisk(1));

    rig.station.terminate();
    QVERIFY2(rig.station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(rig.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.station.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstBrokenPipes)
#include "tst_brokenpipes.moc"
