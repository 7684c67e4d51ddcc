// The gstreamer player, headless: generated files queued play one after
// another, each completion arriving once and each file sounding to its end.

#include "platform/ui/QtPlayers.h"
#include "support/WavFile.h"
#include "voice/SoundMain.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QtTest>

#include <map>
#include <set>

namespace {

// Counts the ends of sound of every pipeline a voice player makes (they come and go as files are readied).
class SoundEnds : public QObject {
public:
    explicit SoundEnds(QObject* player) : player_(player) {
        connect(&poll_, &QTimer::timeout, this, &SoundEnds::watch);
        poll_.start(5);
        watch();
    }
    std::vector<qint64> at; // ms on `clock`
    QElapsedTimer clock;

private:
    void watch() {
        if (!clock.isValid()) clock.start();
        for (QMediaPlayer* p : player_->findChildren<QMediaPlayer*>())
            if (seen_.insert(p).second)
                connect(p, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
                    if (s == QMediaPlayer::EndOfMedia) at.push_back(clock.elapsed());
                });
    }
    QObject* player_;
    QTimer poll_;
    std::set<QMediaPlayer*> seen_;
};

} // namespace

class TestRealPlayer : public QObject {
    Q_OBJECT
private slots:
    void threeFilesChainWithOneCompletionEach() {
        TestEnv env;
        QStringList viet;
        for (int s = 0; s < voice::snd::Count; ++s)
            viet << env.path(QStringLiteral("v%1.wav").arg(s));
        for (int s : {15, 10, 1})
            QVERIFY(writeToneWav(viet[s], 0.25, 300 + 100 * s));
        QVERIFY(writeToneWav(env.path(QStringLiteral("ringin.wav")), 0.1));

        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        sm.InitSoundQueue();
        sm.setPlayer(std::make_unique<platform::QtVoicePlayer>());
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
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
        QTest::qWait(300); // no late or repeated completion
        QCOMPARE(int(completions.size()), 4);
        for (const auto& [id, n] : completions)
            QCOMPARE(n, 1);
        QCOMPARE(sm.mci()->fileName(), viet[1]);
    }

    // A file played three times running, then another: the completions come ahead of
    // each file's last samples, yet no file is cut short; a repeat gets a second pipeline.
    void repeatedFileSoundsToItsEndEachTime() {
        TestEnv env;
        QStringList viet;
        for (int s = 0; s < voice::snd::Count; ++s)
            viet << env.path(QStringLiteral("v%1.wav").arg(s));
        QVERIFY(writeToneWav(viet[1], 0.25, 500));
        QVERIFY(writeToneWav(viet[2], 0.15, 700));
        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        auto own = std::make_unique<platform::QtVoicePlayer>();
        auto* player = own.get();
        sm.setPlayer(std::move(own));
        SoundEnds ends(player);
        std::map<quint64, int> completions;
        std::vector<qint64> doneAt;
        connect(player, &platform::VoicePlayer::done, this, [&](quint64 id) {
            ++completions[id];
            doneAt.push_back(ends.clock.elapsed());
        });

        sm.queue.queue({{1, 0}, {1, 0}, {1, 0}, {2, 0}});
        sm.Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(ends.at.size() >= 4 && completions.size() >= 4, 15000);
        QTest::qWait(300); // no late or repeated completion or end
        QCOMPARE(int(completions.size()), 4);
        for (const auto& [id, n] : completions)
            QCOMPARE(n, 1);
        QCOMPARE(int(ends.at.size()), 4); // every file sounded to its end
        QVERIFY(sm.IsSoundQueueEmpty());
        QCOMPARE(player->mode(), int(platform::VoicePlayer::Stopped));
        // A completion comes at most the measured start latency ahead of the file's end,
        // so no file's sound is overlapped by more than that.
        const qint64 length[] = {250, 250, 250, 150};
        const qint64 slack = platform::QtVoicePlayer::MaxLeadMs + 10;
        for (size_t i = 1; i < 4; ++i) {
            QVERIFY2(doneAt[i] - doneAt[i - 1] >= length[i] - slack,
                     qPrintable(QString::number(doneAt[i] - doneAt[i - 1])));
            QVERIFY2(ends.at[i] - ends.at[i - 1] >= length[i] - slack,
                     qPrintable(QString::number(ends.at[i] - ends.at[i - 1])));
        }
        QVERIFY(player->lead() <= platform::QtVoicePlayer::MaxLeadMs);
    }

    // A station announces all day: after the first calls, further calls with
    // other digits make no more threads and open no more files. The counts may
    // rise for a moment while a pipeline takes a new file (gstreamer's own
    // short-lived threads), so each is awaited back at its level.
    void threadsAndFilesStayFlat() {
        TestEnv env;
        QStringList viet;
        for (int s = 0; s < voice::snd::Count; ++s) {
            viet << env.path(QStringLiteral("v%1.wav").arg(s));
            if (s <= 11 || s == 15) QVERIFY(writeToneWav(viet[s], 0.03, 300 + 40 * s));
        }
        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        sm.setPlayer(std::make_unique<platform::QtVoicePlayer>());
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

    // "Close" during a play stops the sound, and no completion follows for it.
    void closeStopsWithoutCompletion() {
        TestEnv env;
        QVERIFY(writeToneWav(env.path(QStringLiteral("long.wav")), 0.4));
        platform::QtVoicePlayer player;
        SoundEnds ends(&player);
        QSignalSpy done(&player, &platform::VoicePlayer::done);
        player.setFileName(QStringLiteral("long.wav"));
        player.open();
        QCOMPARE(player.mode(), int(platform::VoicePlayer::Stopped));
        player.play();
        QCOMPARE(player.mode(), int(platform::VoicePlayer::Playing));
        QTest::qWait(100);
        player.close();
        QCOMPARE(player.mode(), int(platform::VoicePlayer::NotOpen));
        QTest::qWait(500);
        QCOMPARE(done.count(), 0);
        QVERIFY(ends.at.empty());
    }

    // A file that is not a sound completes, and the chain goes on to the next one.
    void damagedFileCompletesAndTheChainGoesOn() {
        TestEnv env;
        QStringList viet;
        for (int s = 0; s < voice::snd::Count; ++s)
            viet << env.path(QStringLiteral("v%1.wav").arg(s));
        env.writeFile(QStringLiteral("v1.wav"), QByteArray("RIFF\x10\0\0\0WAVEjunk") + QByteArray(500, 'x'));
        QVERIFY(writeToneWav(viet[2], 0.15));
        voice::SoundMain sm;
        sm.LoadSoundTables(viet, {}, {});
        sm.setPlayer(std::make_unique<platform::QtVoicePlayer>());
        SoundEnds ends(sm.mci());
        QSignalSpy done(sm.mci(), &platform::VoicePlayer::done);
        sm.queue.queue({{1, 0}, {2, 0}});
        sm.Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 2 && !ends.at.empty(), 10000);
        QTest::qWait(200);
        QCOMPARE(done.count(), 2);
        QCOMPARE(int(ends.at.size()), 1); // the good file sounded
        QVERIFY(sm.IsSoundQueueEmpty());
    }

    void missingFileCompletesAtOnce() {
        TestEnv env;
        voice::SoundMain sm;
        sm.setPlayer(std::make_unique<platform::QtVoicePlayer>());
        sm.Snd_init(); // no ringin.wav
        QCOMPARE(sm.mci()->mode(), int(platform::VoicePlayer::NotOpen));
        QSignalSpy done(sm.mci(), &platform::VoicePlayer::done);
        sm.PlayFormatNewNotify(QStringLiteral(" 1"), 0); // its file is empty
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 2000);
        QVERIFY(sm.IsSoundQueueEmpty());
    }
};

QTEST_MAIN(TestRealPlayer)
#include "tst_realplayer.moc"
