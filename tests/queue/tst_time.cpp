/*
 * Qt Test cases for the station's time helpers: reading "h:m[:s]" texts, the daily print rule,
 * working hours with a spare break, time stamps and elapsed seconds, timed sounds that start once
 * a day, and the twelve-line time file. Most cases are data-driven, with a `_data` slot giving
 * rows and the slot of the same name checking each one. Where a helper reads the wall clock, a
 * TestEnv pins it to a fixed date and time, and `env.clock().setWall` moves it between calls
 * inside one test.
 */
#include "queue/ClockTick.h"
#include "queue/TimeFile.h"
#include "queue/mTime.h"

#include "support/TestEnv.h"

#include <QtTest>

using namespace queue;
using namespace queue::mTime;

namespace {

// Builds a wall time on the fixed test day, 13 Dec 2026, unless another day is given; the seconds
// default to 0.
QDateTime at(int h, int m, int s = 0, QDate day = QDate(2026, 12, 13)) {
    return QDateTime(day, QTime(h, m, s));
}

// Fills a TimeValues the way the checks under test read it: slot 0 holds the spare break (begin
// and end), begin[1] the On Time and begin[2] the Off Time; every other entry keeps its default.
TimeValues hours(const QString& onTime, const QString& offTime, const QString& spareBegin = {},
                 const QString& spareEnd = {}) {
    TimeValues v;
    v.begin[0] = spareBegin;
    v.end[0] = spareEnd;
    v.begin[1] = onTime;
    v.begin[2] = offTime;
    return v;
}

} // namespace

class TestTime : public QObject {
    Q_OBJECT

private slots:
    // The one reader of "h:m[:s]": the time boxes, the print time, the time of a stamp.
    void timeTexts_data() {
        QTest::addColumn<QString>("text");
        // hour * 60 + minute of the parsed time, so "7:30" gives 7 * 60 + 30 = 450.
        QTest::addColumn<int>("minutes"); // -1: no time
        QTest::addColumn<int>("second");
        QTest::newRow("h:mm") << "7:30" << 450 << 0;
        QTest::newRow("hh:mm") << "07:30" << 450 << 0;
        QTest::newRow("h:m") << "7:5" << 425 << 0;
        QTest::newRow("seconds") << "07:30:45" << 450 << 45;
        QTest::newRow("seconds, spaces around") << " 7:30:15 " << 450 << 15;
        QTest::newRow("spaces around") << " 17:00 " << 1020 << 0;
        QTest::newRow("midnight") << "0:00" << 0 << 0;
        QTest::newRow("last minute") << "23:59" << 1439 << 0;
        QTest::newRow("stamp") << "23:59:59" << 1439 << 59;
        QTest::newRow("empty") << "" << -1 << 0;
        QTest::newRow("letters") << "abc" << -1 << 0;
        QTest::newRow("letters in the parts") << "ab:cd:ef" << -1 << 0;
        // Hours run 0 to 23 only, so 24:00 is not read as midnight.
        QTest::newRow("hour 24") << "24:00" << -1 << 0;
        QTest::newRow("hour 25") << "25:00" << -1 << 0;
        QTest::newRow("minute 60") << "7:60" << -1 << 0;
        QTest::newRow("second 60") << "7:30:60" << -1 << 0;
        QTest::newRow("no minute") << "7" << -1 << 0;
        QTest::newRow("hour only") << "17" << -1 << 0;
        QTest::newRow("empty minute") << "7:" << -1 << 0;
        // Each part has at most two digits, even with leading zeros.
        QTest::newRow("three digits") << "007:30" << -1 << 0;
        QTest::newRow("sign") << "-1:30" << -1 << 0;
        QTest::newRow("four parts") << "1:2:3:4" << -1 << 0;
        QTest::newRow("trailing text") << "7:30pm" << -1 << 0;
    }
    void timeTexts() {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QFETCH(int, second);
        const auto t = parseTime(text);
        // The seconds are checked only when the text parsed, since a failed parse has no seconds
        // to compare.
        QCOMPARE(t ? t->minutes() : -1, minutes);
        if (t) QCOMPARE(t->second, second);
    }

    // The daily printout rule: not printed yet, a time other than 00:00, its
    // minute from the last look at the clock up to now.
    void dailyPrintDue_data() {
        QTest::addColumn<QString>("printTime");
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("due");
        auto row = [](const char* name, const char* t, QTime from, QTime now, bool printed, bool due) {
            QTest::newRow(name) << QString(t) << from << now << printed << due;
        };
        // `from` and `now` are both inclusive: a print time equal to either end is due.
        row("its minute", "17:30", QTime(17, 30, 2), QTime(17, 30, 2), false, true);
        row("end of its minute", "17:30", QTime(17, 30, 59), QTime(17, 30, 59), false, true);
        row("printed already", "17:30", QTime(17, 30, 2), QTime(17, 30, 2), true, false);
        row("another minute", "17:31", QTime(17, 30), QTime(17, 30), false, false);
        row("00:00 means none", "00:00", QTime(0, 0, 3), QTime(0, 0, 3), false, false);
        row("no time", "abc", QTime(17, 30), QTime(17, 30), false, false);
        row("empty", "", QTime(17, 30), QTime(17, 30), false, false);
        row("one minute past midnight", "0:01", QTime(0, 1), QTime(0, 1), false, true);
        // The tick came late, jumping from 17:29 to 17:32, but the window 17:29..17:32 still holds
        // 17:30, so the print is not lost.
        row("passed while the tick was held up", "17:30", QTime(17, 29, 58), QTime(17, 32, 5), false, true);
        // The window starts at 17:31 and 17:30 lies before it; it was either handled at the last
        // look or missed for today.
        row("passed before the last look", "17:30", QTime(17, 31), QTime(17, 35), false, false);
        row("not yet", "17:30", QTime(17, 20), QTime(17, 29, 59), false, false);
    }
    void dailyPrintDue() {
        QFETCH(QString, printTime);
        QFETCH(QTime, from);
        QFETCH(QTime, now);
        QFETCH(bool, printed);
        QFETCH(bool, due);
        // The seconds are dropped, so both 17:30:02 and 17:30:59 become minute 1050.
        auto minute = [](const QTime& t) { return t.hour() * 60 + t.minute(); };
        QCOMPARE(queue::dailyPrintDue(printTime, minute(from), minute(now), printed), due);
    }

    void comparisons() {
        // Both sides must be valid times; either one empty or unreadable makes the result false.
        QVERIFY(TimeNotAfter("07:30", "7:30:59"));
        QVERIFY(!TimeNotAfter("07:31", "07:30"));
        QVERIFY(!TimeNotAfter("", "07:30"));
        QVERIFY(!TimeNotAfter("07:30", "x"));
        // Both bounds are inclusive, and a range whose end is before its start matches nothing.
        QVERIFY(InTimeRange("12:00", "12:00", "13:00"));
        QVERIFY(InTimeRange("13:00", "12:00", "13:00"));
        QVERIFY(!InTimeRange("13:01", "12:00", "13:00"));
        QVERIFY(!InTimeRange("23:00", "22:00", "02:00")); // no wrap over midnight
        QVERIFY(!InTimeRange("12:30", "", "13:00"));
    }

    // Working time at the minute boundaries, spare time, invalid and empty boxes.
    void workTime_data() {
        QTest::addColumn<QString>("onTime");
        QTest::addColumn<QString>("offTime");
        QTest::addColumn<QString>("spareBegin");
        QTest::addColumn<QString>("spareEnd");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("work");
        auto row = [](const char* name, const char* on, const char* off, const char* sb, const char* se,
                      QTime t, bool w) {
            QTest::newRow(name) << QString(on) << QString(off) << QString(sb) << QString(se) << t << w;
        };
        // The On Time minute itself is not yet working time; work starts at the next minute. The
        // Off Time minute is the last working minute.
        row("On Time minute itself", "07:30", "17:00", "", "", QTime(7, 30, 59), false);
        row("minute after On Time", "07:30", "17:00", "", "", QTime(7, 31, 0), true);
        row("Off Time minute", "07:30", "17:00", "", "", QTime(17, 0, 59), true);
        row("after Off Time", "07:30", "17:00", "", "", QTime(17, 1, 0), false);
        row("before spare", "07:30", "17:00", "12:00", "13:00", QTime(11, 59, 59), true);
        // The spare break is inclusive at both ends, down to the last second of its end minute.
        row("spare begins", "07:30", "17:00", "12:00", "13:00", QTime(12, 0, 0), false);
        row("spare last minute", "07:30", "17:00", "12:00", "13:00", QTime(13, 0, 59), false);
        row("after spare", "07:30", "17:00", "12:00", "13:00", QTime(13, 1, 0), true);
        // A break that runs over midnight (22:00..02:00) is never applied, late or early.
        row("spare over midnight never applies", "00:30", "23:30", "22:00", "02:00", QTime(23, 0), true);
        row("spare over midnight, early", "00:30", "23:30", "22:00", "02:00", QTime(1, 0), true);
        // With On Time after Off Time there are no working hours at all, neither overnight nor in
        // the morning.
        row("On after Off", "18:00", "08:00", "", "", QTime(20, 0), false);
        row("On after Off, morning", "18:00", "08:00", "", "", QTime(7, 0), false);
        row("Off Time empty", "07:30", "", "", "", QTime(10, 0), false);
        row("Off Time garbage", "07:30", "5pm", "", "", QTime(10, 0), false);
        // An unreadable On Time counts as midnight, so work runs from 0:00 through the Off Time
        // minute.
        row("On Time invalid: from midnight", "abc", "17:00", "", "", QTime(0, 0), true);
        row("On Time invalid: to Off Time", "abc", "17:00", "", "", QTime(17, 1), false);
        // One bad bound cancels the whole break; 12:30 is then ordinary working time.
        row("invalid spare bound: no spare", "07:30", "17:00", "12:00", "x", QTime(12, 30), true);
        row("all empty", "", "", "", "", QTime(10, 0), false);
    }
    void workTime() {
        QFETCH(QString, onTime);
        QFETCH(QString, offTime);
        QFETCH(QString, spareBegin);
        QFETCH(QString, spareEnd);
        QFETCH(QTime, now);
        QFETCH(bool, work);
        // Pins the clock to the row's time on the fixed day, because IsWorkTime takes no time
        // argument.
        TestEnv env(QDateTime(QDate(2026, 12, 13), now));
        QCOMPARE(IsWorkTime(hours(onTime, offTime, spareBegin, spareEnd)), work);
    }

    void timeStamp() {
        TestEnv env(at(14, 5, 9));
        // The stamp is "hh:mm:ss", four spaces, then "dd/MM/yy", always 20 bytes.
        QCOMPARE(GetTimeStamp(), QByteArray("14:05:09    13/12/26"));
        env.clock().setWall(at(0, 0, 0, QDate(2031, 1, 2)));
        QCOMPARE(GetTimeStamp(), QByteArray("00:00:00    02/01/31"));
        QCOMPARE(GetTimeStamp().size(), 20);
    }

    void elapsed_data() {
        QTest::addColumn<QByteArray>("stamp");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QByteArray>("dur"); // empty: fails
        // Only the time of day in the stamp counts: a date six years back still gives 65 s.
        QTest::newRow("65 s") << QByteArray("10:00:00    01/01/20") << QTime(10, 1, 5) << QByteArray("0065");
        // The result keeps the last four digits of the seconds: 3 h = 10800 s gives "0800" and
        // 10000 s gives "0000".
        QTest::newRow("3 h") << QByteArray("10:00:00    13/12/26") << QTime(13, 0, 0) << QByteArray("0800");
        QTest::newRow("10000 s") << QByteArray("10:00:00    13/12/26") << QTime(12, 46, 40)
                                 << QByteArray("0000");
        // A stamp with no date part is accepted.
        QTest::newRow("7 s") << QByteArray("10:00:00") << QTime(10, 0, 7) << QByteArray("0007");
        QTest::newRow("600 s") << QByteArray("10:00:00") << QTime(10, 10, 0) << QByteArray("0600");
        QTest::newRow("12345 s") << QByteArray("10:00:00") << QTime(13, 25, 45) << QByteArray("2345");
        // A stamp 5 s ahead of the clock gives -5, padded to four characters as "00-5".
        QTest::newRow("backwards") << QByteArray("10:00:05") << QTime(10, 0, 0) << QByteArray("00-5");
        // 32767 s is the largest count accepted; 9:06:08 is 32768 s and gives no result.
        QTest::newRow("32767 s") << QByteArray("00:00:00") << QTime(9, 6, 7) << QByteArray("2767");
        QTest::newRow("32768 s") << QByteArray("00:00:00") << QTime(9, 6, 8) << QByteArray();
        // Over midnight the time of day goes backwards by 86380 s, far beyond the accepted range,
        // so there is no result.
        QTest::newRow("over midnight")
            << QByteArray("23:59:50    13/12/26") << QTime(0, 0, 10) << QByteArray();
        QTest::newRow("empty") << QByteArray() << QTime(10, 0) << QByteArray();
        QTest::newRow("blank") << QByteArray(20, ' ') << QTime(10, 0) << QByteArray();
        QTest::newRow("no time") << QByteArray("ab:cd:ef    13/12/26") << QTime(10, 0) << QByteArray();
    }
    void elapsed() {
        QFETCH(QByteArray, stamp);
        QFETCH(QTime, now);
        QFETCH(QByteArray, dur);
        // The clock is on 14 Dec, a day later than the stamps' 13/12/26, which makes no difference
        // because the dates are ignored.
        TestEnv env(QDateTime(QDate(2026, 12, 14), now));
        const auto got = GetElapsedSec(stamp);
        QCOMPARE(got.value_or(QByteArray()), dur);
    }

    // A sound at 08:00 starts at the first tick of its minute, once; the flag keeps it quiet all day.
    void timedSoundOncePerDay() {
        // Two seconds before 08:00 nothing plays and the returned flag stays false.
        TestEnv env(at(7, 59, 58));
        QList<int> started;
        auto play = [&](int slot) { started.append(slot); };
        bool flag = false;
        flag = CheckTimeSound("08:00", "x.wav", flag, 2, play);
        QVERIFY(!flag);
        // Twelve ticks 5 s apart run from 08:00:02 to 08:00:57. Only the first one plays, because
        // each call returns the flag that the next call passes in.
        for (int tick = 0; tick < 12; ++tick) {
            env.clock().setWall(at(8, 0, 2 + 5 * tick));
            flag = CheckTimeSound("08:00", "x.wav", flag, 2, play);
            QVERIFY(flag);
        }
        QCOMPARE(started, QList<int>{2});
        // Moved to a later minute after playing: still quiet today.
        env.clock().setWall(at(9, 0, 1));
        // With the flag already set, a time that matches the clock returns true without playing.
        QVERIFY(CheckTimeSound("09:00", "x.wav", flag, 2, play));
        QCOMPARE(started.size(), 1);
        // After the flags are cleared it plays again.
        QVERIFY(CheckTimeSound("09:00", "x.wav", false, 2, play));
        QCOMPARE(started.size(), 2);
    }

    void timedSoundNeverAtMidnight_data() {
        QTest::addColumn<QString>("time");
        QTest::newRow("00:00") << "00:00";
        QTest::newRow("0:00") << "0:00";
        QTest::newRow("with seconds") << "00:00:30";
        QTest::newRow("empty") << "";
        QTest::newRow("garbage") << "noon";
    }
    void timedSoundNeverAtMidnight() {
        QFETCH(QString, time);
        TestEnv env(at(0, 0, 3));
        int starts = 0;
        // "00:00" in any spelling means no sound, so even at 0:00:03 nothing plays and the flag
        // stays false; empty and unreadable times behave the same.
        QVERIFY(!CheckTimeSound(time, "x.wav", false, 0, [&](int) { ++starts; }));
        QCOMPARE(starts, 0);
    }

    // Four slots in one tick: order 0, 2, 3, 1; each with its own time box.
    void tickOrder() {
        TestEnv env(at(8, 0, 4));
        // Every time box reads 08:00, so all four slots match in the same tick and play in order
        // 0, 2, 3, 1.
        TimeValues v = hours("08:00", "08:00", "08:00", "8:00");
        TimeSoundFlags flags{};
        QList<int> started;
        CheckTimeSounds(v, flags, [&](int slot) { started.append(slot); });
        QCOMPARE(started, (QList<int>{0, 2, 3, 1}));
        QCOMPARE(flags, (TimeSoundFlags{true, true, true, true}));

        // Only the Off Time matches: slot 3 alone.
        v = hours("07:00", "12:00", "10:00", "11:00");
        flags = {};
        started.clear();
        // At 12:00:01 only the Off Time (12:00) matches; slot 3 plays and only its flag is set.
        env.clock().setWall(at(12, 0, 1));
        CheckTimeSounds(v, flags, [&](int slot) { started.append(slot); });
        QCOMPARE(started, QList<int>{3});
        QCOMPARE(flags, (TimeSoundFlags{false, false, false, true}));
    }

    void playOnlyExistingFiles() {
        TestEnv env;
        // Stands in for the audio player and records each path it is asked to play.
        struct Recorder : TimedSoundPlayer {
            QStringList played;
            void playFile(const QString& path) override { played.append(path); }
        } player;
        // Only this file exists. The missing file, the empty path, a folder and a null player are
        // all skipped, so exactly one play is recorded.
        env.writeFile("bell.wav", "RIFF");
        playSoundFile(env.path("bell.wav"), &player);
        playSoundFile(env.path("missing.wav"), &player);
        playSoundFile(QString(), &player);
        playSoundFile(env.programDir(), &player); // a folder is no sound
        playSoundFile(env.path("bell.wav"), nullptr);
        QCOMPARE(player.played, QStringList{env.path("bell.wav")});
    }

    // The file's 12 quoted lines, byte for byte.
    void timeFileBytes() {
        TimeFileData v;
        // Entries 3, 5, 6, 7, 9 and 11 stay empty and are written as "".
        v[0] = "12:00";
        v[1] = "13:00";
        v[2] = "07:30";
        v[4] = "17:00";
        v[8] = "/home/op/sounds/bell.wav";
        v[10] = QStringLiteral("/home/op/âm thanh.wav");
        // Each of the 12 values is written in double quotes and ended by CR LF. The non-ASCII path
        // is written as UTF-8, and reading these bytes back gives the same values.
        const QByteArray expected =
            "\"12:00\"\r\n\"13:00\"\r\n\"07:30\"\r\n\"\"\r\n\"17:00\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
            "\"/home/op/sounds/bell.wav\"\r\n\"\"\r\n\"/home/op/\xc3\xa2m thanh.wav\"\r\n\"\"\r\n";
        QCOMPARE(buildTimeFile(v), expected);
        TestEnv env;
        env.writeFile("time.tmr", expected);
        QCOMPARE(loadTimeFile(env.path("time.tmr")), std::optional<TimeFileData>(v));
    }

    void damagedTimeFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values");
        // Pads the expected list to 12 entries with `tail`, since a short file repeats its last
        // value.
        auto repeated = [](QStringList head, const QString& tail) {
            while (head.size() < 12)
                head.append(tail);
            return head;
        };
        // Only three lines: the third value, "07:30", fills entries 2 to 11.
        QTest::newRow("3 lines") << QByteArray("\"12:00\"\r\n\"13:00\"\r\n\"07:30\"\r\n")
                                 << repeated({"12:00", "13:00"}, "07:30");
        QTest::newRow("empty file") << QByteArray() << repeated({}, "");
        // A quote missing on either side is tolerated and the text between is still the value.
        QTest::newRow("no closing quote")
            << QByteArray("\"12:00\r\n\"13:00\"\r\n") << repeated({"12:00"}, "13:00");
        QTest::newRow("no opening quote")
            << QByteArray("12:00\"\r\n\"13:00\"\r\n") << repeated({"12:00"}, "13:00");
        QTest::newRow("no quotes") << QByteArray("12:00\r\n") << repeated({}, "12:00");
        // A lone LF or a lone CR also ends a line, and a last line without an ending still counts.
        QTest::newRow("LF only and CR only")
            << QByteArray("\"1:00\"\n\"2:00\"\r\"3:00\"") << repeated({"1:00", "2:00"}, "3:00");
        // The 0xff byte, not valid UTF-8, comes back as the replacement character, and the NUL
        // byte is kept.
        QTest::newRow("garbage") << QByteArray("\x01\xff\x00zz", 5)
                                 << repeated({}, QString::fromUtf8("\x01\xef\xbf\xbd\x00zz", 7));
        // A line of 1 MiB is not taken as a value; the entry repeats the value before it
        // ("08:00").
        QByteArray big = "\"08:00\"\r\n\"" + QByteArray(1 << 20, '9') + "\"\r\n\"09:00\"\r\n";
        QTest::newRow("1 MB line repeats the one before") << big << repeated({"08:00", "08:00"}, "09:00");
        // A 3 MiB last line with no ending leaves every entry at the only readable value.
        QByteArray endless = "\"08:00\"\r\n" + QByteArray(3 << 20, 'x');
        QTest::newRow("endless last line") << endless << repeated({}, "08:00");
        QByteArray more;
        for (int i = 1; i <= 20; ++i)
            more += "\"" + QByteArray::number(i) + "\"\r\n";
        QStringList first12;
        for (int i = 1; i <= 12; ++i)
            first12.append(QString::number(i));
        // Twenty lines give their first 12 values; the rest are ignored.
        QTest::newRow("20 lines") << more << first12;
    }
    void damagedTimeFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, values);
        TestEnv env;
        env.writeFile("time.tmr", bytes);
        const auto got = loadTimeFile(env.path("time.tmr"));
        QVERIFY(got);
        // A damaged file still loads; only a missing one fails, as the next test shows.
        QCOMPARE(QStringList(got->begin(), got->end()), values);
    }

    void missingTimeFile() {
        TestEnv env;
        // A missing file gives no data at all, unlike an empty file, which gives 12 empty values.
        QVERIFY(!loadTimeFile(env.path("time.tmr")));
    }
};

QTEST_GUILESS_MAIN(TestTime)
#include "tst_time.moc"
