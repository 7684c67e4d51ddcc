// The real voice player (GStreamer), headless: generated files queued play one
// after another, each completion arriving once and only after its file has
// sounded to its end; files rewritten or mended on disk are played as they are now.

#include "platform/GstVoicePlayer.h"
#include "support/WavFile.h"
#include "voice/SoundMain.h"

#include "support/LogCapture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <map>

namespace {

QStringList soundTable(const TestEnv& env) {
    QStringList table;
    for (int s = 0; s < voice::snd::Count; ++s)
        table << env.path(QStringLiteral("v%1.wav").arg(s));
    return table;
}

// Plays the player's file once and returns the time from play() to its done() (ms), or -1.
qint64 timedPlay(platform::VoicePlayer& player, const QString& name) {
    QSignalSpy done(&player, &platform::VoicePlayer::done);
    QElapsedTimer t;
    player.setFileName(name);
    player.open();
    t.start();
    const quint64 id = player.play();
    if (!done.wait(10000)) return -1;
    const qint64 ms = t.elapsed();
    QTest::qWait(50); // no second completion
    if (done.count() != 1 || done.at(0).at(0).toULongLong() != id) return -1;
    return ms;
}

} // namespace

class TestRealPlayer : public QObject {
    Q_OBJECT
private slots:
    void threeFilesChainWithOneCompletionEach() {
        TestEnv env;
        const QStringList viet = soundTable(env);
        for (int s : {15, 10, 1})
            QVERIFY(writeToneWav(viet[s], 0.25, 300 + 100 * s));
        QVERIFY(writeToneWav(env.path(QStringLiteral("ringin.wav")), 0.1));

        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        sm.InitSoundQueue();
        sm.setPlayer(platform::makeVoicePlayer());
        QVERIFY(qobject_cast<platform::GstVoicePlayer*>(sm.mci()));
        std::map<quint64, int> completions;
        connect(sm.mci(), &platform::VoicePlayer::done, this, [&](quint64 id) { ++completions[id]; });
        sm.Snd_init();
        QCOMPARE(sm.mci()->mode(), int(platform::VoicePlayer::Stopped));

        QElapsedTimer t;
        t.start();
        sm.queue.queue({{15, 0}, {10, 0}});
        sm.PlayFormatNewNotify(QStringLiteral(" 1"), 0); // notify, then the two above and 1 below
        sm.queue.queue({{1, 0}});
        QCOMPARE(sm.mci()->mode(), int(platform::VoicePlayer::Playing));
        QTRY_VERIFY_WITH_TIMEOUT(sm.IsSoundQueueEmpty() && sm.mci()->mode() == platform::VoicePlayer::Stopped,
                                 15000);
        // Four files of 0.25 s, played one after another.
        QVERIFY2(t.elapsed() >= 1000, qPrintable(QString::number(t.elapsed())));
        QTest::qWait(300); // no late or repeated completion
        QCOMPARE(int(completions.size()), 4);
        for (const auto& [id, n] : completions)
            QCOMPARE(n, 1);
        QCOMPARE(sm.mci()->fileName(), viet[1]);
    }

    // A file played three times running, then another: each completion comes
    // once its file has sounded whole, so no file is cut short by the next
    // and a file started on the completion never overlaps the one before.
    void repeatedFileSoundsToItsEndEachTime() {
        TestEnv env;
        const QStringList viet = soundTable(env);
        QVERIFY(writeToneWav(viet[1], 0.25, 500));
        QVERIFY(writeToneWav(viet[2], 0.15, 700));
        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        std::map<quint64, int> completions;
        QElapsedTimer clock;
        std::vector<qint64> doneAt;
        // Each end is timed before the voice core hears of it and starts the next file.
        auto player = platform::makeVoicePlayer();
        connect(player.get(), &platform::VoicePlayer::done, this, [&](quint64 id) {
            ++completions[id];
            doneAt.push_back(clock.elapsed());
        });
        sm.setPlayer(std::move(player));

        clock.start();
        sm.queue.queue({{1, 0}, {1, 0}, {1, 0}, {2, 0}});
        sm.Command1_Click();
        QCOMPARE(sm.mci()->mode(), int(platform::VoicePlayer::Playing));
        QTRY_VERIFY_WITH_TIMEOUT(completions.size() >= 4, 15000);
        QTest::qWait(300); // no late or repeated completion
        QCOMPARE(int(completions.size()), 4);
        for (const auto& [id, n] : completions)
            QCOMPARE(n, 1);
        QVERIFY(sm.IsSoundQueueEmpty());
        QCOMPARE(sm.mci()->mode(), int(platform::VoicePlayer::Stopped));
        const qint64 length[] = {250, 250, 250, 150};
        QVERIFY2(doneAt[0] >= length[0], qPrintable(QString::number(doneAt[0])));
        for (size_t i = 1; i < 4; ++i)
            QVERIFY2(doneAt[i] - doneAt[i - 1] >= length[i],
                     qPrintable(QStringLiteral("file %1: %2 ms").arg(i).arg(doneAt[i] - doneAt[i - 1])));
    }

    // A station announces all day: after the first calls, further calls with
    // other digits make no more threads and open no more files. The counts may
    // rise for a moment while a pipeline takes a new file (GStreamer's own
    // short-lived threads), so each is awaited back at its level.
    void threadsAndFilesStayFlat() {
        TestEnv env;
        const QStringList viet = soundTable(env);
        for (int s = 0; s < voice::snd::Count; ++s)
            if (s <= 11 || s == 15) QVERIFY(writeToneWav(viet[s], 0.03, 300 + 40 * s));
        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        sm.setPlayer(platform::makeVoicePlayer());
        auto entries = [](const char* dir) { return QDir(QLatin1String(dir)).count(); };
        auto call = [&](int counter, int number) {
            const QString formats =
                QStringLiteral("%1%2   ").arg(counter, 2).arg(number, 4, 10, QLatin1Char('0'));
            sm.PlayFormatNewNotify(formats.left(6), 0);
            sm.PlayCallNewModify(formats, 0);
            QTRY_VERIFY_WITH_TIMEOUT(
                sm.IsSoundQueueEmpty() && sm.mci()->mode() != platform::VoicePlayer::Playing, 10000);
        };
        call(1, 11); // the first calls: digits 0 to 3
        call(2, 23);
        QTest::qWait(200);
        const qsizetype threads = entries("/proc/self/task"), files = entries("/proc/self/fd");
        for (int c = 0; c < 6; ++c) // the other digits and counters
            call(4 + c, (4567 + 1111 * c) % 10000);
        QTRY_VERIFY_WITH_TIMEOUT(entries("/proc/self/task") <= threads, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(entries("/proc/self/fd") <= files, 5000);
    }

    // "Close" during a play stops the sound, and no completion follows for it;
    // the player then plays the next file as usual.
    void closeStopsWithoutCompletion() {
        TestEnv env;
        QVERIFY(writeToneWav(env.path(QStringLiteral("long.wav")), 0.4));
        QVERIFY(writeToneWav(env.path(QStringLiteral("short.wav")), 0.1));
        platform::GstVoicePlayer player;
        QSignalSpy done(&player, &platform::VoicePlayer::done);
        player.setFileName(QStringLiteral("long.wav"));
        player.open();
        QCOMPARE(player.mode(), int(platform::VoicePlayer::Stopped));
        player.prepare(QStringLiteral("short.wav"));
        player.play();
        QCOMPARE(player.mode(), int(platform::VoicePlayer::Playing));
        QTest::qWait(100);
        player.close();
        QCOMPARE(player.mode(), int(platform::VoicePlayer::NotOpen));
        QTest::qWait(500);
        QCOMPARE(done.count(), 0);
        const qint64 ms = timedPlay(player, QStringLiteral("short.wav"));
        QVERIFY2(ms >= 100 && ms < 1000, qPrintable(QString::number(ms)));
    }

    // A file that is not a sound completes, and the chain goes on to the next one.
    void damagedFileCompletesAndTheChainGoesOn() {
        TestEnv env;
        const QStringList viet = soundTable(env);
        env.writeFile(QStringLiteral("v1.wav"), QByteArray("RIFF\x10\0\0\0WAVEjunk") + QByteArray(500, 'x'));
        QVERIFY(writeToneWav(viet[2], 0.15));
        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        sm.setPlayer(platform::makeVoicePlayer());
        QSignalSpy done(sm.mci(), &platform::VoicePlayer::done);
        QElapsedTimer t;
        t.start();
        sm.queue.queue({{1, 0}, {2, 0}});
        sm.Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 2, 10000);
        QVERIFY2(t.elapsed() >= 150, qPrintable(QString::number(t.elapsed()))); // the good file sounded
        QTest::qWait(200);
        QCOMPARE(done.count(), 2);
        QVERIFY(sm.IsSoundQueueEmpty());
    }

    void missingFileCompletesAtOnce() {
        TestEnv env;
        voice::SoundMain sm;
        sm.setPlayer(platform::makeVoicePlayer());
        sm.Snd_init(); // no ringin.wav
        QCOMPARE(sm.mci()->mode(), int(platform::VoicePlayer::NotOpen));
        QSignalSpy done(sm.mci(), &platform::VoicePlayer::done);
        sm.PlayFormatNewNotify(QStringLiteral(" 1"), 0); // its file is empty
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 2000);
        QVERIFY(sm.IsSoundQueueEmpty());
    }

    // A file's name is logged escaped once (known answer), and a file that
    // cannot be played is logged with the step that failed and the reason
    // GStreamer gave.
    void logLinesNameTheFileOnceAndTheStepThatFailed() {
        TestEnv env;
        const QString odd = QStringLiteral("qu\u1EA7y\x01\x7F\u00FF\u4E2D\\20.wav");
        const QString logged = QStringLiteral("qu\\u1EA7y\\x01\\x7F\\xFF\\u4E2D\\\\20.wav");
        env.writeFile(odd, QByteArray("RIFF\x10\0\0\0WAVEjunk") + QByteArray(500, 'x'));
        const QString category = QStringLiteral("quintaro.platform.player");
        platform::GstVoicePlayer player;
        LogCapture log;
        player.setFileName(QStringLiteral("/nonexist/") + odd);
        player.open();
        QCOMPARE(log.messages(QtWarningMsg, category),
                 QStringList{QStringLiteral("no sound file /nonexist/") + logged});

        log.clear();
        QVERIFY(timedPlay(player, odd) >= 0);
        const QStringList warnings = log.messages(QtWarningMsg, category);
        const QRegularExpression failed(QStringLiteral("^pipeline \\d cannot start ") +
                                        QRegularExpression::escape(QDir(env.programDir()).filePath(logged)) +
                                        QStringLiteral(": (.+)$"));
        QRegularExpressionMatch m;
        QVERIFY2(std::any_of(warnings.begin(), warnings.end(),
                             [&](const QString& w) { return (m = failed.match(w)).hasMatch(); }),
                 qPrintable(warnings.join(QLatin1Char('\n'))));
        QVERIFY2(!m.captured(1).contains(QLatin1String("no element gave a reason")),
                 qPrintable(m.captured(0)));
    }

    // An operator records a sound anew, or mends a broken one: the next play
    // uses the file as it is on disk now, whether the player had played it,
    // prepared it as the next file, or failed on it.
    void changedFilePlaysAsItIsNow_data() {
        QTest::addColumn<bool>("broken");   // the first version is not a sound
        QTest::addColumn<bool>("prepared"); // the file is readied as the next one before it changes
        QTest::newRow("played, rewritten longer") << false << false;
        QTest::newRow("prepared, rewritten longer") << false << true;
        QTest::newRow("broken, mended") << true << false;
        QTest::newRow("broken and prepared, mended") << true << true;
    }
    void changedFilePlaysAsItIsNow() {
        QFETCH(bool, broken);
        QFETCH(bool, prepared);
        TestEnv env;
        const QString name = QStringLiteral("v1.wav");
        QVERIFY(writeToneWav(env.path(QStringLiteral("other.wav")), 0.05));
        if (broken)
            env.writeFile(name, QByteArray("RIFF\x10\0\0\0WAVEjunk") + QByteArray(500, 'x'));
        else
            QVERIFY(writeToneWav(env.path(name), 0.3));
        const std::unique_ptr<platform::VoicePlayer> own = platform::makeVoicePlayer();
        platform::VoicePlayer& player = *own;

        const qint64 first = timedPlay(player, name);
        QVERIFY(first >= 0);
        if (broken)
            QVERIFY2(first < 250, qPrintable(QString::number(first)));
        else
            QVERIFY2(first >= 300 && first < 1000, qPrintable(QString::number(first)));
        QVERIFY(timedPlay(player, QStringLiteral("other.wav")) >= 50);
        if (prepared) {
            player.prepare(name);
            QTest::qWait(200); // readied (or failed) before the file changes
        }
        QVERIFY(writeToneWav(env.path(name), 1.5));

        const qint64 second = timedPlay(player, name);
        QVERIFY2(second >= 1500 && second < 3000, qPrintable(QString::number(second)));
    }
};

QTEST_MAIN(TestRealPlayer)
#include "tst_realplayer.moc"
