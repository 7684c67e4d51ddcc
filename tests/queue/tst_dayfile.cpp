/*
 * Checks the day file that holds the queues: its name and day key, its exact bytes, and round
 * trips through saveDayFile and loadDayFile. It also checks how loading copes with missing,
 * unreadable, cut, malformed and noisy files. The helpers build a worked-example state with the 25
 * quoted CRLF lines it must produce, and turn lock lines into and out of 19-digit strings. Child
 * processes read or write as a user without access, and kill a save midway to show the file left
 * on disk is a complete save. Link tests check that saves and damaged-file moves go through to the
 * link's target.
 */
#include "support/LinkedFile.h"
#include "support/TestEnv.h"

#include "queue/DayFile.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace queue;

namespace {

const QDate Dec13(2026, 12, 13);
// One unset counter slot as the time line stores it: a 20-character time, then a 4-digit duration,
// 24 bytes in all.
const QByteArray Filler = "00:00:00    00/00/00"
                          "0000";

// Zero-pads to four digits. Longer numbers are not cut, so callers reduce them modulo 10000.
QByteArray digits4(int v) {
    return QByteArray::number(v).rightJustified(4, '0');
}

// Each value becomes one file line, in quotes and ended by CR LF.
QByteArray assemble(const QList<QByteArray>& values) {
    QByteArray out;
    for (const QByteArray& v : values)
        out += '"' + v + "\"\r\n";
    return out;
}

// The leading digits fill chkLock from index 1, and the 19th digit fills optLock. Each digit is
// stored as its numeric value.
LockLine locksFrom(const QByteArray& digits19) {
    LockLine l;
    for (int i = 1; i <= LockLine::KeyLockCount; ++i)
        l.chkLock[i] = digits19[i - 1] - '0';
    l.optLock = digits19[18] - '0';
    return l;
}

QByteArray digitsOf(const LockLine& l) {
    QByteArray d;
    for (int i = 1; i <= LockLine::KeyLockCount; ++i)
        d += char('0' + l.chkLock[i]);
    return d + char('0' + l.optLock);
}

// 13 December 2026, fresh start with starting number 1: key 1 issues 0001 to
// 0003; counter 2 takes 0001, calls it at 08:01:15 and finishes it 65 s later.
Queues workedExample() {
    Queues q;
    q.InitDefault();
    // The tickets take their numbers from the key's Next: 0001, 0002, 0003. Each one bumps
    // TicketCount, which ends at 4, as the file's first line shows.
    q.applyStartingNumber(1);
    NumQueue& key1 = q.KeyQueue[1];
    for (int i = 0; i < 3; ++i) {
        key1.append(digits4(key1.Next), StatusWaiting);
        ++q.TicketCount;
    }
    // Only 0001 has left key 1. Its status line reads 0004 0001 0001, for done, waiting, waiting.
    key1.Status[1] = StatusDone;
    NumQueue& c2 = q.CounterQueue[2];
    // The number goes through the steps the handlers take: waiting, called with a time, given a
    // 65-second duration, then done.
    const int slot = c2.append("0001", StatusWaiting);
    c2.Status[slot] = StatusCalled;
    c2.Time[slot] = "08:01:15    13/12/26";
    c2.Dur[slot] = "0065";
    c2.Status[slot] = StatusDone;
    return q;
}

// The worked example's file, line by line as it is laid down on paper.
QList<QByteArray> workedExampleValues() {
    const QByteArray blanks999 = QByteArray("    ").repeated(999);
    const QByteArray zeros999 = QByteArray("0000").repeated(999);
    const QByteArray fillers999 = Filler.repeated(999);
    QList<QByteArray> v;
    // TicketCount comes first. Then key 1 has its Next, a line of 999 four-character numbers and a
    // line of 999 four-digit statuses; unused slots are blanks and zeros.
    v << "0004"
      << "0004"
      << "000100020003" + QByteArray("    ").repeated(996)
      << "000400010001" + QByteArray("0000").repeated(996);
    // Key 2 holds nothing: Next 0001, blank numbers and zero statuses.
    v << "0001" << blanks999 << zeros999;
    // Each counter adds a fourth line of 999 time-plus-duration entries. Counter 1 is untouched,
    // so all of its entries are filler.
    v << "0001" << blanks999 << zeros999 << fillers999;
    // Counter 2 holds 0001, called and finished, with its time and its 65-second duration; Next
    // has moved to 0002.
    v << "0002"
      << "0001" + QByteArray("    ").repeated(998) << "0004" + QByteArray("0000").repeated(998)
      << "08:01:15    13/12/26"
         "0065" +
             Filler.repeated(998);
    for (int c = 3; c <= 4; ++c)
        v << "0001" << blanks999 << zeros999 << fillers999;
    v << "385" << QByteArray(19, '0');
    return v;
}

const QByteArray SampleLocks = "1010000000000000001";

// The worked example with keys 1 and 3 locked and optLock set.
QList<QByteArray> sampleValues() {
    QList<QByteArray> v = workedExampleValues();
    v[24] = SampleLocks;
    return v;
}

// Walks keys, then counters, slot by slot, and names the first field where the two states differ,
// so a failed compare says where. An empty result means these fields all match.
QString firstDifference(const Queues& a, const Queues& b) {
    if (a.TicketCount != b.TicketCount) return QStringLiteral("TicketCount");
    for (int i = 1; i <= KeyCount + CounterCount; ++i) {
        const bool key = i <= KeyCount;
        const NumQueue& x = key ? a.KeyQueue[i] : a.CounterQueue[i - KeyCount];
        const NumQueue& y = key ? b.KeyQueue[i] : b.CounterQueue[i - KeyCount];
        const QString name =
            key ? QStringLiteral("key %1").arg(i) : QStringLiteral("counter %1").arg(i - KeyCount);
        if (x.Next != y.Next) return name + QStringLiteral(" Next");
        for (int s = 1; s <= SlotCount; ++s) {
            if (x.Num[s] != y.Num[s]) return name + QStringLiteral(" Num %1").arg(s);
            if (x.Status[s] != y.Status[s]) return name + QStringLiteral(" Status %1").arg(s);
            if (x.Time[s] != y.Time[s]) return name + QStringLiteral(" Time %1").arg(s);
            if (x.Dur[s] != y.Dur[s]) return name + QStringLiteral(" Dur %1").arg(s);
        }
    }
    return {};
}

// A state that differs in every field from one marker to the next, so a file
// on disk tells which complete save it came from.
Queues stateFor(int marker) {
    Queues q;
    q.InitDefault();
    // TicketCount equals the marker, so a file's first line tells which save wrote it.
    q.TicketCount = qint16(marker);
    for (int i = 1; i <= KeyCount + CounterCount; ++i) {
        NumQueue& nq = i <= KeyCount ? q.KeyQueue[i] : q.CounterQueue[i - KeyCount];
        // Next stays within 1 to SlotCount.
        nq.Next = qint16(1 + (marker + i) % SlotCount);
        for (int s = 1; s <= SlotCount; ++s) {
            nq.Num[s] = digits4((marker + s) % 10000);
            nq.Status[s] = quint8((marker + s + i) % 5);
            // Only counters get times and durations; keys have no time line.
            if (i > KeyCount) {
                nq.Time[s] = QByteArray::number(marker).rightJustified(8, '0') + "    13/12/26";
                nq.Dur[s] = digits4((marker * 3 + s) % 10000);
            }
        }
    }
    return q;
}

LockLine locksFor(int marker) {
    LockLine l;
    for (int i = 1; i <= LockLine::KeyLockCount; ++i)
        l.chkLock[i] = (marker >> (i % 13)) & 1;
    l.optLock = marker & 1;
    return l;
}

// Runs `fn` in a child process, as an ordinary user when we are root (root
// writes into read-only folders), and returns its exit code.
int runUnprivileged(const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is dropped before the user, because a process that is no longer root cannot
        // change its group. A failed drop exits with 99 so it cannot pass for a test result.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // _exit skips exit handlers and does not flush the output buffers copied from the parent.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Returns -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TstDayFile : public QObject {
    Q_OBJECT
private slots:
    void nameAndDayKey_data();
    void nameAndDayKey();
    void workedExampleIsByteExact();
    void roundTripKeepsMemoryAndBytes();
    void ticketCountKeepsLastFourDigits();
    void wrappedRingSurvivesSaveAndLoad();
    void missingFileIsReported();
    void unreadableFileIsNotMissing_data();
    void unreadableFileIsNotMissing();
    void fileNobodyMayReadIsNotMissing();
    void damagedFiles_data();
    void damagedFiles();
    void noiseAndHugeLinesAreSurvived();
    void otherDayStillAppliesLocks_data();
    void otherDayStillAppliesLocks();
    void lockLine_data();
    void lockLine();
    void quotesAndLineBreaksInANumberDoNotShiftLines();
    void killedSaveLeavesAWholeFile();
    void failedSaveChangesNothing();
    void dayFileThatIsALinkStaysALink_data();
    void dayFileThatIsALinkStaysALink();
};

void TstDayFile::nameAndDayKey_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    // Names are yyMMdd followed by num.txt, so 2105 gives 05. Every key fits month × 31 + day, for
    // example 1 × 31 + 1 = 32 and 2 × 31 + 29 = 91.
    QTest::newRow("13 Dec 2026") << QDate(2026, 12, 13) << "261213num.txt" << 385;
    QTest::newRow("1 Jan 2027") << QDate(2027, 1, 1) << "270101num.txt" << 32;
    QTest::newRow("31 Dec 2026") << QDate(2026, 12, 31) << "261231num.txt" << 403;
    QTest::newRow("29 Feb 2000") << QDate(2000, 2, 29) << "000229num.txt" << 91;
    QTest::newRow("5 Jul 2105") << QDate(2105, 7, 5) << "050705num.txt" << 222;
}

void TstDayFile::nameAndDayKey() {
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QFETCH(int, key);
    QCOMPARE(dayFileName(date), name);
    QCOMPARE(DayKey(date), key);
}

void TstDayFile::workedExampleIsByteExact() {
    const QList<QByteArray> values = workedExampleValues();
    // 3996 bytes is 999 four-byte slots, and 23976 is 999 time-plus-duration entries of 24 bytes
    // each.
    QCOMPARE(values.size(), 25);
    const QList<int> lengths = {4,    4,     3996, 3996, 4,    3996,  3996, 4,    3996, 3996,  23976, 4, 3996,
                                3996, 23976, 4,    3996, 3996, 23976, 4,    3996, 3996, 23976, 3,     19};
    for (int i = 0; i < 25; ++i)
        QCOMPARE(values[i].size(), lengths[i]);

    TestEnv env;
    const QString path = env.path(dayFileName(Dec13));
    QVERIFY(path.endsWith(QStringLiteral("/261213num.txt")));
    QVERIFY(saveDayFile(path, workedExample(), Dec13, LockLine{}));
    const QByteArray written = env.readFile(QStringLiteral("261213num.txt"));
    const QByteArray expected = assemble(values);
    // Sizes are compared first, so a mismatch reports lengths before the byte compare.
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

void TstDayFile::roundTripKeepsMemoryAndBytes() {
    TestEnv env;
    Queues saved;
    saved.InitDefault();
    saved.TicketCount = 777;
    for (int i = 1; i <= KeyCount + CounterCount; ++i) {
        NumQueue& nq = i <= KeyCount ? saved.KeyQueue[i] : saved.CounterQueue[i - KeyCount];
        nq.Next = qint16(100 * i + 23);
        for (int s = 1; s <= SlotCount; ++s) {
            if (s % 11 == 0) continue; // some slots stay blank
            nq.Num[s] = digits4((s * 7 + i) % 10000);
            // Statuses cycle through the four named values.
            nq.Status[s] = QList<quint8>{StatusEmpty, StatusWaiting, StatusCalled, StatusDone}[(s + i) % 4];
            // Only counters get times, and only two slots in three. s stays at most 999, so every
            // hour is 08.
            if (i > KeyCount && s % 3 != 0) {
                nq.Time[s] = QStringLiteral("%1:%2:%3    13/12/26")
                                 .arg(s / 3600 + 8, 2, 10, QLatin1Char('0'))
                                 .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(s % 60, 2, 10, QLatin1Char('0'))
                                 .toLatin1();
                nq.Dur[s] = digits4(s * 13 % 10000);
            }
        }
    }
    const LockLine locks = locksFrom("0110010000000000011");
    const QString path = env.path(dayFileName(Dec13));
    QVERIFY(saveDayFile(path, saved, Dec13, locks));

    Queues loaded;
    loaded.InitDefault();
    LockLine loadedLocks;
    QCOMPARE(loadDayFile(path, Dec13, loaded, loadedLocks), LoadResult::Loaded);

    // Never-set times come back as the filler the file holds for them.
    Queues expected = saved;
    for (int c = 1; c <= CounterCount; ++c)
        for (int s = 1; s <= SlotCount; ++s) {
            NumQueue& cq = expected.CounterQueue[c];
            // Unset times and durations come back as their 20-character and 4-digit filler.
            if (cq.Time[s].isEmpty()) cq.Time[s] = Filler.left(20);
            if (cq.Dur[s].isEmpty()) cq.Dur[s] = "0000";
        }
    QCOMPARE(firstDifference(loaded, expected), QString());
    QCOMPARE(digitsOf(loadedLocks), digitsOf(locks));
    // Rebuilding from the loaded state gives exactly the bytes on disk, so a load drops nothing
    // that a save writes.
    QVERIFY(buildDayFile(loaded, Dec13, loadedLocks) == env.readFile(dayFileName(Dec13)));
}

void TstDayFile::ticketCountKeepsLastFourDigits() {
    TestEnv env;
    const QString path = env.path(QStringLiteral("t.txt"));
    // Only the last four digits are written: 12345 gives 2345 and 32767 gives 2767. Loading
    // returns that four-digit value.
    for (const auto& [count, line] :
         {std::pair{12345, QByteArray("2345")}, std::pair{10000, QByteArray("0000")},
          std::pair{32767, QByteArray("2767")}}) {
        Queues q = workedExample();
        q.TicketCount = qint16(count);
        QVERIFY(saveDayFile(path, q, Dec13, LockLine{}));
        QVERIFY(env.readFile(QStringLiteral("t.txt")).startsWith('"' + line + "\"\r\n"));
        Queues back;
        back.InitDefault();
        LockLine l;
        QCOMPARE(loadDayFile(path, Dec13, back, l), LoadResult::Loaded);
        QCOMPARE(back.TicketCount, qint16(line.toInt()));
    }
}

void TstDayFile::wrappedRingSurvivesSaveAndLoad() {
    TestEnv env;
    Queues q;
    q.InitDefault();
    // 1000 appends go into 999 slots. The 1000th wraps into slot 1 and Next moves on to 2.
    for (int n = 1; n <= 1000; ++n)
        q.KeyQueue[1].append(digits4(n), StatusWaiting);
    QCOMPARE(q.KeyQueue[1].Next, qint16(2));
    const QString path = env.path(dayFileName(Dec13));
    QVERIFY(saveDayFile(path, q, Dec13, LockLine{}));
    Queues back;
    back.InitDefault();
    LockLine l;
    QCOMPARE(loadDayFile(path, Dec13, back, l), LoadResult::Loaded);
    QCOMPARE(back.KeyQueue[1].Next, qint16(2));
    QCOMPARE(back.KeyQueue[1].Num[1].bytes(), QByteArray("1000"));
    QCOMPARE(back.KeyQueue[1].Num[999].bytes(), QByteArray("0999"));
}

void TstDayFile::missingFileIsReported() {
    TestEnv env;
    Queues q;
    q.InitDefault();
    const Queues before = q;
    LockLine l = locksFrom(SampleLocks);
    // NoFile leaves both the queues and the caller's lock line as they were.
    QCOMPARE(loadDayFile(env.path(dayFileName(Dec13)), Dec13, q, l), LoadResult::NoFile);
    QVERIFY(q == before);
    QCOMPARE(digitsOf(l), SampleLocks);
}

void TstDayFile::unreadableFileIsNotMissing_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to an endless device") << "zero";
}

// Something under today's name that cannot be read is reported as such (never
// as no file), promptly, and nothing of it reaches the queues.
void TstDayFile::unreadableFileIsNotMissing() {
    QFETCH(QString, kind);
    TestEnv env;
    const QString path = env.path(dayFileName(Dec13));
    const QByteArray name = QFile::encodeName(path);
    // Puts a folder, a FIFO or a link to /dev/zero under the day's name. Opening a FIFO for
    // reading waits for a writer, and reading /dev/zero never ends.
    if (kind == u"folder") QVERIFY(QDir().mkdir(path));
    if (kind == u"fifo") QVERIFY(mkfifo(name.constData(), 0644) == 0);
    if (kind == u"zero") QVERIFY(symlink("/dev/zero", name.constData()) == 0);
    Queues q;
    q.InitDefault();
    const Queues before = q;
    LockLine l = locksFrom(SampleLocks);
    QString error;
    // The error text must be filled in, and nothing is applied, not even the locks.
    QCOMPARE(loadDayFile(path, Dec13, q, l, &error), LoadResult::Unreadable);
    QVERIFY(!error.isEmpty());
    QVERIFY(q == before);
    QCOMPARE(digitsOf(l), SampleLocks);
}

void TstDayFile::fileNobodyMayReadIsNotMissing() {
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Others may enter the base folder, so the unprivileged child reaches the file and fails only
    // on its mode.
    chmod(QFile::encodeName(base.path()).constData(), 0755);
    const QString path = base.filePath(dayFileName(Dec13));
    QVERIFY(saveDayFile(path, workedExample(), Dec13, locksFrom(SampleLocks)));
    // With mode 0600, only the file's owner may read it.
    chmod(QFile::encodeName(path).constData(), 0600);
    const int code = runUnprivileged([&] {
        Queues q;
        q.InitDefault();
        const Queues before = q;
        LockLine l;
        QString error;
        // Each failed check returns its own exit code, so the parent's compare shows which check
        // failed.
        if (loadDayFile(path, Dec13, q, l, &error) != LoadResult::Unreadable) return 1;
        if (error.isEmpty() || !(q == before)) return 2;
        return 0;
    });
    QCOMPARE(code, 0);
}

void TstDayFile::damagedFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<LoadResult>("result");
    QTest::addColumn<int>("ticketCount");
    QTest::addColumn<int>("key1Next");
    QTest::addColumn<QByteArray>("key1Num2");
    QTest::addColumn<int>("key1Status1");
    QTest::addColumn<int>("c2Next");
    QTest::addColumn<QByteArray>("c2Num1");
    QTest::addColumn<int>("c2Status1");
    QTest::addColumn<QByteArray>("c2Time1");
    QTest::addColumn<QByteArray>("c2Dur1");
    QTest::addColumn<QByteArray>("c1Time999");
    QTest::addColumn<QByteArray>("locks");

    // Every row starts from the worked example with SampleLocks.
    const QByteArray good = assemble(sampleValues());
    const QByteArray t1 = "08:01:15    13/12/26", fillerTime = Filler.left(20), blank4 = "    ", none = "";
    const QByteArray noLocks(19, '0');
    // Finds the byte offset where file line n starts, by skipping n-1 CR LF pairs.
    auto lineStart = [&](int n) {
        qsizetype pos = 0;
        for (int i = 1; i < n; ++i)
            pos = good.indexOf("\r\n", pos) + 2;
        return pos;
    };
    // Replaces the whole value of a file line.
    auto withValue = [](int line, const QByteArray& value) {
        QList<QByteArray> v = sampleValues();
        v[line - 1] = value;
        return assemble(v);
    };
    // Overwrites only the start of a line's value and keeps its length.
    auto withPrefix = [](int line, const QByteArray& prefix) {
        QList<QByteArray> v = sampleValues();
        v[line - 1] = prefix + v[line - 1].mid(prefix.size());
        return assemble(v);
    };
    const auto L = LoadResult::Loaded, O = LoadResult::OtherDay;

    // file, result, TicketCount, key 1: Next, Num(2), Status(1); counter 2: Next, Num(1), Status(1),
    // Time(1), Dur(1); counter 1: Time(999); lock line
    QTest::newRow("intact") << good << L << 4 << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4
                            << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    // An empty file reads as another day and leaves the InitDefault values: TicketCount 1, Next 1,
    // blank numbers and empty times.
    QTest::newRow("empty file") << QByteArray() << O << 1 << 1 << blank4 << 0 << 1 << blank4 << 0 << none
                                << none << none << noLocks;
    // The +1 skips the opening quote, and eight bytes are two whole slots. Num(2) is read, but the
    // missing status line leaves status 0 and makes the file another day's.
    QTest::newRow("cut mid-line 3") << good.left(lineStart(3) + 1 + 8) << O << 4 << 4 << QByteArray("0002")
                                    << 0 << 1 << blank4 << 0 << none << none << none << noLocks;
    // Six bytes end inside slot 2, which is read as "00" padded with two blanks.
    QTest::newRow("cut inside a slot") << good.left(lineStart(3) + 1 + 6) << O << 4 << 4 << QByteArray("00  ")
                                       << 0 << 1 << blank4 << 0 << none << none << none << noLocks;
    QTest::newRow("cut after line 10") << good.left(lineStart(11)) << O << 4 << 4 << QByteArray("0002") << 4
                                       << 1 << blank4 << 0 << none << none << none << noLocks;
    QTest::newRow("cut mid-line 11") << good.left(lineStart(11) + 1 + 24 * 500 + 7) << O << 4 << 4
                                     << QByteArray("0002") << 4 << 1 << blank4 << 0 << none << none
                                     << QByteArray(20, ' ') << noLocks;
    // Skips the quote, then reads the 20-byte time and two duration digits, so the time is whole
    // and Dur(1) reads "00" with two blanks.
    QTest::newRow("cut inside a duration")
        << good.left(lineStart(15) + 1 + 22) << O << 4 << 4 << QByteArray("0002") << 4 << 2
        << QByteArray("0001") << 4 << t1 << QByteArray("00  ") << fillerTime << noLocks;
    // Every queue line is whole, but there is no day key or lock line. The file is still another
    // day's, and the locks keep their defaults.
    QTest::newRow("line 24 and 25 missing")
        << good.left(lineStart(24)) << O << 4 << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4
        << t1 << QByteArray("0065") << fillerTime << noLocks;
    // A short line pads its missing slots with blanks and still loads.
    QTest::newRow("short Num line") << withValue(3, "0001") << L << 4 << 4 << blank4 << 4 << 2
                                    << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                                    << SampleLocks;
    // The short time is padded to 20 characters, and its missing duration reads as four blanks.
    QTest::newRow("short time line") << withValue(15, "08:01:15") << L << 4 << 4 << QByteArray("0002") << 4
                                     << 2 << QByteArray("0001") << 4 << QByteArray("08:01:15            ")
                                     << blank4 << fillerTime << SampleLocks;
    QTest::newRow("empty time line") << withValue(11, "") << L << 4 << 4 << QByteArray("0002") << 4 << 2
                                     << QByteArray("0001") << 4 << t1 << QByteArray("0065")
                                     << QByteArray(20, ' ') << SampleLocks;
    // Next falls back to 1 when it is not a number, past the 999 slots (5000), zero or negative.
    // The leading digits of "12ab" are taken as 12.
    QTest::newRow("Next not a number")
        << withValue(2, "ab12") << L << 4 << 1 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4
        << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    QTest::newRow("Next beyond 999") << withValue(12, "5000") << L << 4 << 4 << QByteArray("0002") << 4 << 1
                                     << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                                     << SampleLocks;
    QTest::newRow("Next zero") << withValue(12, "0000") << L << 4 << 4 << QByteArray("0002") << 4 << 1
                               << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                               << SampleLocks;
    QTest::newRow("Next negative") << withValue(2, "-003") << L << 4 << 1 << QByteArray("0002") << 4 << 2
                                   << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                                   << SampleLocks;
    QTest::newRow("Next leading digits")
        << withValue(2, "12ab") << L << 4 << 12 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4
        << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    // A status that is not a number, or that does not fit a byte like 300, reads as 0.
    QTest::newRow("Status not a number")
        << withPrefix(4, "xxxx") << L << 4 << 4 << QByteArray("0002") << 0 << 2 << QByteArray("0001") << 4
        << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    QTest::newRow("Status beyond a byte")
        << withPrefix(14, "0300") << L << 4 << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 0
        << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    // A TicketCount that is not a number, is empty or is too large keeps the value 1.
    QTest::newRow("TicketCount not a number")
        << withValue(1, "zzzz") << L << 1 << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4
        << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    QTest::newRow("TicketCount empty")
        << withValue(1, "") << L << 1 << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4 << t1
        << QByteArray("0065") << fillerTime << SampleLocks;
    QTest::newRow("TicketCount huge")
        << withValue(1, QByteArray(40, '9')) << L << 1 << 4 << QByteArray("0002") << 4 << 2
        << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    // Quotes and line ends are loose: missing quotes and CR-only or LF-only breaks load the same
    // values.
    QTest::newRow("no quotes") << QByteArray(good).replace('"', "") << L << 4 << 4 << QByteArray("0002") << 4
                               << 2 << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                               << SampleLocks;
    QTest::newRow("opening quotes missing")
        << QByteArray(good).replace("\r\n\"", "\r\n").mid(1) << L << 4 << 4 << QByteArray("0002") << 4 << 2
        << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    QTest::newRow("closing quotes missing")
        << QByteArray(good).replace("\"\r\n", "\r\n") << L << 4 << 4 << QByteArray("0002") << 4 << 2
        << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime << SampleLocks;
    QTest::newRow("CR only") << QByteArray(good).replace("\r\n", "\r") << L << 4 << 4 << QByteArray("0002")
                             << 4 << 2 << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                             << SampleLocks;
    QTest::newRow("LF only") << QByteArray(good).replace("\r\n", "\n") << L << 4 << 4 << QByteArray("0002")
                             << 4 << 2 << QByteArray("0001") << 4 << t1 << QByteArray("0065") << fillerTime
                             << SampleLocks;
    QTest::newRow("text after the last line")
        << good + "\"9999\"\r\ngarbage\r\n"
        << L << 4 << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4 << t1 << QByteArray("0065")
        << fillerTime << SampleLocks;
    QTest::newRow("a huge line 3") << withValue(3, "00010002" + QByteArray(10 * 1024 * 1024, '7')) << L << 4
                                   << 4 << QByteArray("0002") << 4 << 2 << QByteArray("0001") << 4 << t1
                                   << QByteArray("0065") << fillerTime << SampleLocks;
}

void TstDayFile::damagedFiles() {
    QFETCH(QByteArray, file);
    QFETCH(LoadResult, result);
    TestEnv env;
    env.writeFile(QStringLiteral("261213num.txt"), file);
    Queues q;
    q.InitDefault();
    LockLine locks;
    QCOMPARE(loadDayFile(env.path(QStringLiteral("261213num.txt")), Dec13, q, locks), result);

    QTEST(int(q.TicketCount), "ticketCount");
    QTEST(int(q.KeyQueue[1].Next), "key1Next");
    QTEST(q.KeyQueue[1].Num[2].bytes(), "key1Num2");
    QTEST(int(q.KeyQueue[1].Status[1]), "key1Status1");
    QTEST(int(q.CounterQueue[2].Next), "c2Next");
    QTEST(q.CounterQueue[2].Num[1].bytes(), "c2Num1");
    QTEST(int(q.CounterQueue[2].Status[1]), "c2Status1");
    QTEST(q.CounterQueue[2].Time[1].bytes(), "c2Time1");
    QTEST(q.CounterQueue[2].Dur[1].bytes(), "c2Dur1");
    QTEST(q.CounterQueue[1].Time[999].bytes(), "c1Time999");
    QTEST(digitsOf(locks), "locks");
    // Whatever was read, every slot still has a proper width.
    for (int s = 1; s <= SlotCount; ++s)
        QCOMPARE(q.CounterQueue[4].Num[s].bytes().size(), 4);
}

void TstDayFile::noiseAndHugeLinesAreSurvived() {
    TestEnv env;
    const QString path = env.path(QStringLiteral("261213num.txt"));
    // A fixed seed makes the random bytes the same on every run.
    QRandomGenerator rng(20261213);
    QByteArray noise(200 * 1024, '\0');
    for (char& c : noise)
        c = char(rng.bounded(256));
    QByteArray quotesAndBreaks(100 * 1024, '"');
    for (qsizetype i = 0; i < quotesAndBreaks.size(); i += 3)
        quotesAndBreaks[i] = "\r\n\"\r"[rng.bounded(4)];

    // Random bytes, quote-and-break noise, 10 MiB lines with and without an opening quote, 5000
    // bare LFs and three quotes: each must read as another day's file.
    const QList<QByteArray> files = {noise,
                                     quotesAndBreaks,
                                     QByteArray(10 * 1024 * 1024, 'x'),
                                     '"' + QByteArray(10 * 1024 * 1024, '9'),
                                     QByteArray(5000, '\n'),
                                     QByteArray(3, '"')};
    for (const QByteArray& bytes : files) {
        env.writeFile(QStringLiteral("261213num.txt"), bytes);
        Queues q;
        q.InitDefault();
        LockLine locks;
        QCOMPARE(loadDayFile(path, Dec13, q, locks), LoadResult::OtherDay);
        for (int i = 1; i <= KeyCount + CounterCount; ++i) {
            const NumQueue& nq = i <= KeyCount ? q.KeyQueue[i] : q.CounterQueue[i - KeyCount];
            // Next must stay a usable slot index whatever was read.
            QVERIFY(nq.Next >= 1 && nq.Next <= SlotCount);
        }
    }
}

void TstDayFile::otherDayStillAppliesLocks_data() {
    QTest::addColumn<QByteArray>("dayKey");
    // 386 is the next day and 354 is 11 × 31 + 13, the same day a month earlier; neither matches
    // 385.
    QTest::newRow("next day") << QByteArray("386");
    QTest::newRow("same day last month") << QByteArray("354");
    QTest::newRow("not a number") << QByteArray("abc");
    QTest::newRow("empty") << QByteArray("");
}

void TstDayFile::otherDayStillAppliesLocks() {
    QFETCH(QByteArray, dayKey);
    TestEnv env;
    QList<QByteArray> v = sampleValues();
    v[23] = dayKey;
    env.writeFile(QStringLiteral("f.txt"), assemble(v));
    Queues q;
    q.InitDefault();
    LockLine locks;
    QCOMPARE(loadDayFile(env.path(QStringLiteral("f.txt")), Dec13, q, locks), LoadResult::OtherDay);
    // The lock line is applied even though the day does not match.
    QCOMPARE(digitsOf(locks), SampleLocks);
    QCOMPARE(q.TicketCount, qint16(4)); // read; emptying it is the day reset's job
}

void TstDayFile::lockLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("after");
    const QByteArray zeros(19, '0'), ones(19, '1');
    // Each digit in the line replaces the lock it stands for. A missing or non-digit position
    // keeps its earlier value, and digits past the 19th are ignored.
    QTest::newRow("all 19") << zeros << SampleLocks << SampleLocks;
    QTest::newRow("short keeps the rest") << ones << QByteArray("010") << QByteArray("0101111111111111111");
    // Position 2 is x, so key 2 keeps the 1 it had before.
    QTest::newRow("non-digit keeps that one")
        << ones << QByteArray("0x00000000000000000") << QByteArray("0100000000000000000");
    QTest::newRow("empty keeps all") << ones << QByteArray() << ones;
    QTest::newRow("longer than 19") << zeros << QByteArray("1111111111111111111999") << ones;
    QTest::newRow("only optLock differs")
        << zeros << QByteArray("0000000000000000001") << QByteArray("0000000000000000001");
}

void TstDayFile::lockLine() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, after);
    TestEnv env;
    QList<QByteArray> v = sampleValues();
    v[24] = line;
    env.writeFile(QStringLiteral("f.txt"), assemble(v));
    Queues q;
    q.InitDefault();
    LockLine locks = locksFrom(before);
    QCOMPARE(loadDayFile(env.path(QStringLiteral("f.txt")), Dec13, q, locks), LoadResult::Loaded);
    QCOMPARE(digitsOf(locks), after);
}

void TstDayFile::quotesAndLineBreaksInANumberDoNotShiftLines() {
    TestEnv env;
    Queues q = workedExample();
    // A quote with CR LF inside a number, and LFs inside a time, would split lines if they were
    // written raw.
    q.CounterQueue[1].Num[7] = "1\"\r\n";
    q.CounterQueue[1].Time[7] = "\n\n\n";
    const QByteArray bytes = buildDayFile(q, Dec13, locksFrom(SampleLocks));
    // There are still 25 line ends and two quotes per line, so those bytes were replaced on
    // output.
    QCOMPARE(bytes.count('\n'), 25);
    QCOMPARE(bytes.count('"'), 50);

    const QString path = env.path(dayFileName(Dec13));
    QVERIFY(saveDayFile(path, q, Dec13, locksFrom(SampleLocks)));
    Queues back;
    back.InitDefault();
    LockLine locks;
    QCOMPARE(loadDayFile(path, Dec13, back, locks), LoadResult::Loaded);
    // Quote, CR and LF each come back as '?', and the lines after them are read in place.
    QCOMPARE(back.CounterQueue[1].Num[7].bytes(), QByteArray("1???"));
    QCOMPARE(back.CounterQueue[2].Time[1].bytes(), QByteArray("08:01:15    13/12/26"));
    QCOMPARE(digitsOf(locks), SampleLocks);
}

void TstDayFile::killedSaveLeavesAWholeFile() {
    TestEnv env;
    const QString path = env.path(dayFileName(Dec13));
    // Marker 0 is on disk before any child starts.
    QVERIFY(saveDayFile(path, stateFor(0), Dec13, locksFor(0)));
    int previous = 0;
    for (int round = 0; round < 12; ++round) {
        int done[2];
        QVERIFY(pipe(done) == 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            close(done[0]);
            for (int i = 1;; ++i) {
                // Taking the marker modulo 10000 keeps it within the four digits the file holds
                // for TicketCount, and rounds start 797 markers apart.
                const int marker = (round * 797 + i) % 10000;
                saveDayFile(path, stateFor(marker), Dec13, locksFor(marker));
                // Each byte written tells the parent that one more save returned.
                if (write(done[1], "s", 1) != 1) _exit(1);
            }
        }
        // The parent keeps only the read end.
        close(done[1]);
        // Let the child finish a save or two, then kill it somewhere inside the next one.
        bool saved = true;
        // Waits for one save in even rounds and two in odd rounds, up to 20 seconds each.
        for (int n = 0; n < 1 + round % 2 && saved; ++n) {
            pollfd p{done[0], POLLIN, 0};
            char c;
            saved = poll(&p, 1, 20000) == 1 && read(done[0], &c, 1) == 1;
        }
        usleep(useconds_t(round * 350)); // a kill needs real time: 0 to 4 ms into the next save
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(done[0]);
        QVERIFY2(saved, "the saving child did not get a save through");

        const QByteArray onDisk = env.readFile(dayFileName(Dec13));
        QVERIFY(onDisk.startsWith('"'));
        // The first line is the quoted TicketCount, which stateFor sets to the marker. The whole
        // file must then equal that marker's build, byte for byte.
        const int marker = onDisk.mid(1, 4).toInt();
        QVERIFY2(onDisk == buildDayFile(stateFor(marker), Dec13, locksFor(marker)),
                 qPrintable(QStringLiteral("round %1: file is not a complete save").arg(round)));
        // Each round completed a save, so the file must no longer hold the previous round's
        // marker.
        QVERIFY(marker != previous);
        previous = marker;
    }
}

void TstDayFile::failedSaveChangesNothing() {
    const Queues q = workedExample();
    const LockLine locks = locksFrom(SampleLocks);
    const QByteArray old = "\"old\"\r\n";

    // A read-only folder that already holds the day's file.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // The base folder is open to others, so the unprivileged child can reach ro.
    chmod(QFile::encodeName(base.path()).constData(), 0755);
    const QString folder = base.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/261213num.txt");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // With mode 0555 the folder can be read and entered, but nothing can be created, renamed or
    // removed in it.
    chmod(QFile::encodeName(folder).constData(), 0555);
    const int code = runUnprivileged([&] {
        Queues mine = q;
        // The save must report failure and leave the caller's queues equal to q.
        if (saveDayFile(path, mine, Dec13, locks)) return 1;
        if (!(mine == q)) return 2;
        return 0;
    });
    // Made writable again so the temporary folder can be removed.
    chmod(QFile::encodeName(folder).constData(), 0755);
    QCOMPARE(code, 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old file survives byte for byte.
    QCOMPARE(f.readAll(), old);

    // A folder that does not exist, and a path that is a folder.
    QVERIFY(!saveDayFile(base.filePath(QStringLiteral("missing/261213num.txt")), q, Dec13, locks));
    QVERIFY(!saveDayFile(folder, q, Dec13, locks));
    // A failed save onto a folder path leaves the folder in place.
    QVERIFY(QFileInfo(folder).isDir());
}

void TstDayFile::dayFileThatIsALinkStaysALink_data() {
    // LinkedFile supplies the rows, one per kind of link.
    LinkedFile::addRows();
}

// A day file that is a link (kept on another disk, say) is a link after every
// save, and its target holds the day; a link to nothing reads as no day file;
// a damaged day is kept beside the link's target, not in the link's place.
void TstDayFile::dayFileThatIsALinkStaysALink() {
    QFETCH(LinkedFile::Kind, kind);
    TestEnv env;
    QTemporaryDir elsewhere;
    const QString path = env.path(dayFileName(Dec13));
    // Lays the day file down as a link of the row's kind, with its target under elsewhere, holding
    // the worked example. An empty changed() is taken to mean the link is still as it was laid
    // down.
    const LinkedFile day(kind, path, elsewhere.path(), buildDayFile(workedExample(), Dec13, LockLine{}));
    Queues q;
    q.InitDefault();
    LockLine locks;
    // A dangling link reads as no file; every other kind loads the worked example.
    QCOMPARE(loadDayFile(path, Dec13, q, locks),
             kind == LinkedFile::Kind::Dangling ? LoadResult::NoFile : LoadResult::Loaded);
    // Two saves in a row, so a save that replaces an existing target is checked as well.
    for (const int count : {321, 322}) {
        q.TicketCount = count;
        QVERIFY(saveDayFile(path, q, Dec13, locksFrom(SampleLocks)));
        QVERIFY2(day.changed().isEmpty(), qPrintable(day.changed()));
        QCOMPARE(day.targetBytes(), buildDayFile(q, Dec13, locksFrom(SampleLocks)));
    }
    Queues loaded;
    loaded.InitDefault();
    QCOMPARE(loadDayFile(path, Dec13, loaded, locks), LoadResult::Loaded);
    QCOMPARE(loaded.TicketCount, 322);
    // A damaged day is moved aside beside the link's target; the fresh day goes through the link.
    QFile damaged(day.target);
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("damaged") == 7);
    damaged.close();
    const QString aside = moveDamagedAside(path, QDateTime(Dec13, QTime(8, 0)));
    // The aside name is the target's path, then .damaged-, then the given time as yyyyMMdd-HHmmss.
    QCOMPARE(aside, day.target + QStringLiteral(".damaged-20261213-080000"));
    QVERIFY(saveDayFile(path, q, Dec13, locksFrom(SampleLocks)));
    QVERIFY2(day.changed().isEmpty(), qPrintable(day.changed()));
    QCOMPARE(day.targetBytes(), buildDayFile(q, Dec13, locksFrom(SampleLocks)));
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("damaged"));
    // Only the day file's name is left in the program folder; no temporary or damaged copy sits
    // beside the link.
    QCOMPARE(QDir(env.programDir())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("261213num.txt")});
}

QTEST_GUILESS_MAIN(TstDayFile)
#include "tst_dayfile.moc"
