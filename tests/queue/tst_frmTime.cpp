/*
 * Qt Test suite for the frmTime window, reached through platform::LazyWindow, covering its layout
 * and the twelve-line time.tmr file it loads and saves. It also covers Cancel and close, Apply and
 * Browse, a failed save, the Play buttons and the timed sounds driven by mTime::CheckTimeSounds.
 * init installs a recording player and a fake file dialog through frmTime's static setters.
 * cleanup destroys the lazy window before resetting those hooks to null. Each test builds its own
 * TestEnv, which supplies the files, message boxes and clock it checks.
 */
#include "queue/mTime.h"
#include "queue/ui/frmTime.h"

#include "support/TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using queue::frmTime;
using Lazy = platform::LazyWindow<frmTime>;

namespace {

// Stores each path it is asked to play instead of making sound, so tests can compare the exact
// sequence in played.
struct RecordingPlayer : queue::TimedSoundPlayer {
    QStringList played;
    void playFile(const QString& path) override { played.append(path); }
};

// The answer the fake file dialog gives; an empty value acts as a cancelled dialog, and init
// clears it before every test.
QString chosenFile;
QString askRecorded(QWidget*) {
    return chosenFile;
}

// Twelve quoted CRLF lines in this order: begin and end time for slots 0 to 3 in turn, then sound
// paths 0 to 3; for example beginTime(1) is the third line, "07:30".
const QByteArray sample =
    "\"12:00\"\r\n\"13:00\"\r\n\"07:30\"\r\n\"r1\"\r\n\"17:00\"\r\n\"r2\"\r\n\"r3\"\r\n\"r4\"\r\n"
    "\"a.wav\"\r\n\"b.wav\"\r\n\"c.wav\"\r\n\"d.wav\"\r\n";

} // namespace

class TestFrmTime : public QObject {
    Q_OBJECT

private:
    // Kept as a member so it outlives every window; init hands its address to frmTime.
    RecordingPlayer player;
    // Delivers pending deleteLater events so a closed window is really destroyed, which QPointer
    // checks and Lazy::isLoaded depend on.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init() {
        player.played.clear();
        frmTime::setPlayer(&player);
        frmTime::setFileAsker(&askRecorded);
        chosenFile.clear();
    }
    // The window is discarded and deleted before the hooks go to null, so it never runs with a
    // null player or asker.
    void cleanup() {
        Lazy::discard();
        flushDeletes();
        frmTime::setPlayer(nullptr);
        frmTime::setFileAsker(nullptr);
    }

    void layout() {
        TestEnv env;
        frmTime& w = Lazy::get();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Set Time "));
        QCOMPARE(w.Label3(0)->text(), QStringLiteral("SET TIME "));
        QCOMPARE(w.Label3(1)->text(), QStringLiteral("SET TIME "));
        const char* begins[] = {"Begin Time:", "On Time:", "Off Time:", "Begin Time 4:"};
        const char* ends[] = {"End Time:", "End Time 2:", "End Time 3:", "End Time 4:"};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(w.Label1(r)->text(), QString(begins[r]));
            QCOMPARE(w.Label2(r)->text(), QString(ends[r]));
            QCOMPARE(w.cmdPlay(r)->text(), QStringLiteral("Play"));
            QCOMPARE(w.cmdSound(r)->text(), QStringLiteral("Browse.."));
            QVERIFY(w.txtBeginTime(r)->text().isEmpty());
            QVERIFY(w.cmdPlay(r)->toolTip().isEmpty());
        }
        for (int r = 0; r < 3; ++r)
            QCOMPARE(w.lblModeTime(r)->text(), QStringLiteral("SPARE TIME:"));
        QCOMPARE(w.cmdOK()->text(), QStringLiteral("OK"));
        QCOMPARE(w.cmdCancel()->text(), QStringLiteral("Cancel"));
        QCOMPARE(w.cmdApply()->text(), QStringLiteral("Apply"));

        // Child visibility is only meaningful after show, since every child of a hidden window
        // reports not visible.
        w.show();
        const QList<QWidget*> shown = {w.lblModeTime(0),  w.txtBeginTime(0), w.txtEndTime(0),
                                       w.txtBeginTime(1), w.txtBeginTime(2), w.cmdPlay(3),
                                       w.cmdSound(1)};
        const QList<QWidget*> hidden = {w.lblModeTime(1), w.lblModeTime(2), w.Label2(1), w.Label2(2),
                                        w.txtEndTime(1),  w.txtEndTime(2),  w.Label1(3), w.txtBeginTime(3),
                                        w.Label2(3),      w.txtEndTime(3)};
        for (QWidget* c : shown)
            QVERIFY(c->isVisible());
        for (QWidget* c : hidden)
            QVERIFY(!c->isVisible());
        // Each slot's Play button stands in its row.
        QCOMPARE(w.cmdPlay(0)->y(), w.txtBeginTime(0)->y());
        // Slot 1's Play button lines up with the first end box, so slots 0 to 3 follow begin 0,
        // end 0, begin 1 and begin 2.
        QCOMPARE(w.cmdPlay(1)->y(), w.txtEndTime(0)->y());
        QCOMPARE(w.cmdPlay(2)->y(), w.txtBeginTime(1)->y());
        QCOMPARE(w.cmdPlay(3)->y(), w.txtBeginTime(2)->y());
    }

    // Loading fills boxes and paths; OK writes the same 12 lines back; the reader sees edits at once.
    void loadEditSave() {
        TestEnv env;
        env.writeFile("time.tmr", sample);
        queue::FrmTimeSettings settings;
        QCOMPARE(settings.beginTime(1), QStringLiteral("07:30"));
        QCOMPARE(settings.endTime(3), QStringLiteral("r4"));
        QCOMPARE(settings.soundPath(3), QStringLiteral("d.wav"));
        frmTime& w = Lazy::get();
        // Lazy::get loads the same file into the window, so the fourth line lands in
        // txtEndTime(1).
        QCOMPARE(w.txtEndTime(1)->text(), QStringLiteral("r1"));

        QTest::keyClicks(w.txtBeginTime(2), "\"");
        QCOMPARE(w.txtBeginTime(2)->text(), QStringLiteral("17:00")); // a quote is refused
        w.txtBeginTime(2)->setText("18:00");
        // While the window is loaded the settings reader sees the box's text at once, before any
        // save.
        QCOMPARE(settings.beginTime(2), QStringLiteral("18:00"));
        QVERIFY(Lazy::isLoaded());

        QPointer<frmTime> p = &w;
        w.cmdOK()->click();
        flushDeletes();
        QVERIFY(!p);
        // Only the edited line changes; quoting and CRLF endings of the other eleven lines are
        // kept byte for byte.
        QByteArray expected = sample;
        expected.replace("\"17:00\"", "\"18:00\"");
        QCOMPARE(env.readFile("time.tmr"), expected);
        // The next read loads it again.
        QCOMPARE(settings.beginTime(2), QStringLiteral("18:00"));
    }

    // Both Cancel and closing the window destroy it without writing; the next Lazy::get builds a
    // fresh window that reloads "07:30" from the file.
    void cancelAndCloseBoxDoNotSave() {
        TestEnv env;
        env.writeFile("time.tmr", sample);
        Lazy::get().txtBeginTime(1)->setText("06:00");
        Lazy::get().cmdCancel()->click();
        flushDeletes();
        QVERIFY(!Lazy::isLoaded());
        QCOMPARE(env.readFile("time.tmr"), sample);
        QCOMPARE(Lazy::get().txtBeginTime(1)->text(), QStringLiteral("07:30"));
        Lazy::get().txtBeginTime(1)->setText("06:00");
        Lazy::get().close();
        flushDeletes();
        QCOMPARE(env.readFile("time.tmr"), sample);
        QCOMPARE(Lazy::get().txtBeginTime(1)->text(), QStringLiteral("07:30"));
    }

    // Apply saves, loads again and stays open; Browse then Cancel empties the slot's path.
    void applyAndBrowse() {
        TestEnv env;
        frmTime& w = Lazy::get(); // no file: empty boxes
        QVERIFY(env.readFile("time.tmr").isEmpty());
        chosenFile = "/sounds/open.wav";
        w.cmdSound(2)->click();
        // The chosen sound path is kept as the slot's Play button tooltip.
        QCOMPARE(w.cmdPlay(2)->toolTip(), chosenFile);
        QVERIFY(!QFile::exists(env.path("time.tmr"))); // not written before OK or Apply
        chosenFile.clear();
        w.cmdSound(1)->click();
        // Apply writes all twelve lines even when empty, each as a quoted empty string; only the
        // third sound line holds a path.
        w.cmdApply()->click();
        QVERIFY(Lazy::isLoaded());
        QCOMPARE(env.readFile("time.tmr"),
                 QByteArray("\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
                            "\"\"\r\n\"\"\r\n\"/sounds/open.wav\"\r\n\"\"\r\n"));
        // A path containing a quote is not accepted, so slot 0's tooltip stays empty.
        chosenFile = "/odd\"name.wav";
        w.cmdSound(0)->click();
        QVERIFY(w.cmdPlay(0)->toolTip().isEmpty());
    }

    void saveFailureIsReported() {
        TestEnv env;
        // A directory with the file's name makes the write fail; OK still closes the window and
        // exactly one message box names the file.
        QDir(env.programDir()).mkdir("time.tmr"); // a folder where the file should go
        Lazy::get().cmdOK()->click();
        flushDeletes();
        QVERIFY(!Lazy::isLoaded());
        QCOMPARE(env.boxes().shown.size(), 1);
        QVERIFY(env.boxes().shown[0].text.contains("time.tmr"));
    }

    void playButtons() {
        TestEnv env;
        env.writeFile("bell.wav", "RIFF");
        frmTime& w = Lazy::get();
        w.cmdPlay(3)->setToolTip(env.path("bell.wav"));
        w.cmdPlay(1)->setToolTip(env.path("none.wav"));
        // Only slot 3's file exists; the missing file in slot 1 and the empty path in slot 0
        // produce no playback.
        w.cmdPlay(3)->click();
        w.cmdPlay(1)->click();
        w.cmdPlay(0)->click();
        QCOMPARE(player.played, QStringList{env.path("bell.wav")});
    }

    // The clock tick's step through the window: one start per slot a day, the last one heard.
    void timedSoundsThroughTheWindow() {
        // The clock starts three seconds past 08:00; the second check runs at 08:00:08.
        TestEnv env(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 3)));
        for (const char* f : {"0.wav", "1.wav", "2.wav", "3.wav"})
            env.writeFile(f, "RIFF");
        QByteArray file;
        for (const char* v :
             {"08:00", "08:00", "08:00", "", "08:00", "", "", "", "0.wav", "1.wav", "2.wav", "3.wav"})
            file += "\"" + (QByteArray(v).endsWith(".wav") ? env.path(v).toUtf8() : QByteArray(v)) + "\"\r\n";
        env.writeFile("time.tmr", file);
        queue::FrmTimeSettings settings;
        // The same flags object is passed to both checks, so state from the first call carries
        // into the second.
        queue::mTime::TimeSoundFlags flags{};
        auto play = [](int slot) { Lazy::get().cmdPlay_Click(slot); };
        queue::mTime::CheckTimeSounds(settings, flags, play);
        env.clock().setWall(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 8)));
        queue::mTime::CheckTimeSounds(settings, flags, play);
        // Across the two checks each slot is started once, in the order 0, 2, 3, 1.
        QCOMPARE(player.played,
                 (QStringList{env.path("0.wav"), env.path("2.wav"), env.path("3.wav"), env.path("1.wav")}));
    }
};

QTEST_MAIN(TestFrmTime)
#include "tst_frmTime.moc"
