// The gstreamer player, headless: three generated files queued play one after
// another, each completion arriving once.

#include "platform/ui/QtPlayers.h"
#include "support/WavFile.h"
#include "voice/SoundMain.h"

#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QtTest>

#include <map>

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
