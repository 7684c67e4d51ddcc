#include "voice/CallAnnouncer.h"
#include "voice/Compose.h"
#include "voice/SoundMain.h"

#include "link/Frames.h"
#include "queue/CounterHandlers.h"

#include "support/FakePlayers.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

#include <QtTest>

using voice::Sound;
using voice::SoundMain;

namespace {

using Row = std::vector<Sound>;

Row row(std::initializer_list<int> sounds, int lang) {
    Row r;
    for (int s : sounds)
        r.push_back({s, lang});
    return r;
}

Row operator+(Row a, const Row& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The file of sound s in language l, as the tests' tables name them.
QString fileOf(int lang, int sound) {
    return QStringLiteral("L%1_%2.wav").arg(lang).arg(sound);
}

struct Options : voice::SoundOptions {
    std::array<bool, 3> boxes{};
    bool version = false;
    bool join = false;
    bool languageChecked(int box) const override { return boxes.at(size_t(box)); }
    bool versionTwo() const override { return version; }
    bool joinNumber() const override { return join; }
};

// A counter keypad's frame to handle; the replies go nowhere.
struct QuietBus : queue::KeypadBus {
    QByteArray rx;
    quint8 addr = 0;
    QByteArray frame() const override { return rx; }
    quint8 frameAddr() const override { return addr; }
    void SendCmd(quint8, const QByteArray&, const QByteArray&) override {}
    void SendText(quint8, const QByteArray&, const QByteArray&) override {}
    void PushMsg(const QByteArray&) override {}
    void SendBoardLines(int) override {}
    void setReplyFlag() override {}
};

struct NoRecallTags : queue::RecallTags {
    std::optional<QString> recallTag(int) const override { return QString(); }
};

} // namespace

Q_DECLARE_METATYPE(Row)

class TestAnnounce : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SoundMain> sm;
    FakeVoicePlayer* mci = nullptr;
    Options options;

    // Tables whose every entry names an existing (empty) file of the program folder.
    void loadTables() {
        QStringList lists[3];
        const int langOfList[3] = {voice::LangViet, voice::LangEng, voice::LangChi};
        for (int l = 0; l < 3; ++l)
            for (int s = 0; s < voice::snd::Count; ++s) {
                env->writeFile(fileOf(langOfList[l], s), {});
                lists[l] << fileOf(langOfList[l], s);
            }
        sm->LoadSoundTables(lists[0], lists[1], lists[2]);
    }
    QStringList filesOf(const Row& r) {
        QStringList out;
        for (const Sound& s : r)
            out << fileOf(s.lang, s.sound);
        return out;
    }
    // The worked example: counter 2 calls 0012, floor " 3", Vietnamese and Chinese.
    void announceExample() {
        const QString formats = QStringLiteral(" 20012    3");
        for (quint8 lang : {quint8(0), quint8(1)}) {
            sm->PlayFormatNewNotify(formats.left(6), lang);
            sm->PlayCallNewModify(formats, lang);
        }
    }
    static Row example() {
        return row({15}, 0) + row({10, 0, 0, 1, 2, 11, 2, 16, 3}, 0) + row({15}, 1) +
               row({10, 0, 0, 1, 2, 11, 2, 16, 3, 17}, 1);
    }
    Row drain() {
        Row out;
        while (auto s = sm->queue.takeNext())
            out.push_back(*s);
        return out;
    }

    // Counter 2's keypad presses "next" with `number` waiting in its queue,
    // through the keypad's handler and the call announcer.
    void counter2Calls(const QByteArray& number, const QString& floor) {
        queue::Queues q;
        q.InitDefault();
        q.CounterQueue[2].append(number, queue::StatusWaiting);
        queue::PlainGroupSettings groups;
        queue::PlainFloors floors;
        floors.floors[1] = floor;
        NoRecallTags tags;
        QuietBus bus;
        bus.addr = 2;
        bus.rx = bus::BuildFrame(2, "02", "000000000");
        voice::CallAnnouncer announcer(*sm, options);
        queue::CounterHandlers handlers({q, groups, floors, announcer, tags, bus});
        handlers.OnNextKey();
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        sm = std::make_unique<SoundMain>();
        options = {};
        sm->setOptions(&options);
        auto p = std::make_unique<FakeVoicePlayer>();
        mci = p.get();
        sm->setPlayer(std::move(p));
        loadTables();
    }
    void cleanup() {
        sm.reset();
        env.reset();
    }

    void composeCall_data() {
        QTest::addColumn<QString>("formats");
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("join");
        QTest::addColumn<Row>("expected");
        const Row ticket12 = row({10, 0, 0, 1, 2}, 0);
        QTest::newRow("example viet") << " 20012    3" << 0 << false << ticket12 + row({11, 2, 16, 3}, 0);
        QTest::newRow("example chinese")
            << " 20012    3" << 1 << false << row({10, 0, 0, 1, 2, 11, 2, 16, 3, 17}, 1);
        QTest::newRow("english has no closing")
            << " 20012    3" << 2 << false << row({10, 0, 0, 1, 2, 11, 2, 16, 3}, 2);
        QTest::newRow("no floor") << " 20012   " << 0 << false << ticket12 + row({11, 2}, 0);
        QTest::newRow("floor 3 at 10") << " 20012   3" << 0 << false << ticket12 + row({11, 2, 16, 3}, 0);
        QTest::newRow("floor two spaces") << " 20012      " << 0 << false << ticket12 + row({11, 2}, 0);
        QTest::newRow("floor 0") << " 20012   0" << 0 << false << ticket12 + row({11, 2}, 0);
        QTest::newRow("floor space 0") << " 20012    0" << 0 << false << ticket12 + row({11, 2}, 0);
        QTest::newRow("floor 12") << " 20012   12" << 0 << false << ticket12 + row({11, 2, 16, 1, 2}, 0);
        QTest::newRow("F and spaces skipped") << " 2F012   " << 0 << false << row({10, 0, 1, 2, 11, 2}, 0);
        QTest::newRow("FFFFFFF") << " 2FFFFFFF" << 0 << false << Row{};
        QTest::newRow("AAAAAAA") << " 2AAAAAAA 3" << 1 << false << Row{};
        QTest::newRow("join counter 7") << " 70012   " << 0 << true << ticket12 + row({11, 7}, 0);
        QTest::newRow("join counter 12") << "120012   " << 0 << true << ticket12 + row({11, 23}, 0);
        QTest::newRow("no join counter 12") << "120012   " << 0 << false << ticket12 + row({11, 1, 2}, 0);
        QTest::newRow("join counter 39") << "390012   " << 0 << true << ticket12 + row({11, 50}, 0);
        QTest::newRow("join counter 40 spoken digit by digit")
            << "400012   " << 0 << true << ticket12 + row({11, 4, 0}, 0);
        QTest::newRow("blank counter") << "  0012   " << 0 << false << ticket12 + row({11}, 0);
        QTest::newRow("other code") << " 20012   " << 7 << false << row({10, 0, 0, 1, 2, 11, 2}, 7);
    }
    void composeCall() {
        QFETCH(QString, formats);
        QFETCH(int, lang);
        QFETCH(bool, join);
        QFETCH(Row, expected);
        const voice::CallRow call = voice::composeCall(formats, lang, join);
        QVERIFY(!call.failed);
        QCOMPARE(call.row, expected);
    }

    // A stray character ends the call: what came before it is queued, the player is not started.
    void strayCharacters_data() {
        QTest::addColumn<QString>("formats");
        QTest::addColumn<Row>("queued");
        QTest::newRow("counter") << "x20012   " << Row{};
        QTest::newRow("number") << " 200a2   " << row({10, 0, 0}, 0);
        QTest::newRow("floor") << " 20012   x" << row({10, 0, 0, 1, 2, 11, 2}, 0);
    }
    void strayCharacters() {
        QFETCH(QString, formats);
        QFETCH(Row, queued);
        QVERIFY_THROWS_EXCEPTION(voice::ConversionError, sm->PlayCallNewModify(formats, 0));
        QVERIFY(mci->log.isEmpty()); // not started
        QCOMPARE(drain(), queued);
    }

    void workedExampleQueuesTwentyOneEntries() {
        mci->setFileName(fileOf(0, 0));
        mci->open();
        mci->play(); // playing: the calls only queue
        announceExample();
        QCOMPARE(sm->queue.SndWrite, qint16(22));
        QCOMPARE(drain(), example());
        QVERIFY(sm->IsSoundQueueEmpty());
    }

    // A call at counter 2, from its keypad's handler to the voice core's queue:
    // for each checked language box in order, the notification and the spoken call.
    void counterCallReachesTheQueue() {
        options.boxes = {true, false, true};
        options.version = true; // every call is announced
        mci->setFileName(fileOf(0, 0));
        mci->open();
        mci->play(); // playing: the call only queues
        counter2Calls("0012", QStringLiteral(" 3"));
        QCOMPARE(drain(), example());
    }

    // A number whose bytes are no printable ASCII (the byte FF, a C1 control,
    // ESC, a backslash) reaches the log escaped in every line that shows it:
    // the counter's, the voice's "announcing", the full queue's and the
    // unreadable number's, all in the same form.
    void lineBytesAreEscapedInEveryLogLine_data() {
        QTest::addColumn<int>("waiting");
        QTest::newRow("queued") << 0;
        QTest::newRow("queue full") << 195;
    }
    void lineBytesAreEscapedInEveryLogLine() {
        QFETCH(int, waiting);
        options.boxes = {true, false, false};
        options.version = true; // every call is announced
        mci->setFileName(fileOf(0, 0));
        mci->open();
        mci->play();
        Row before;
        for (int i = 0; i < waiting; ++i)
            before.push_back({i % 10, 0});
        QVERIFY(sm->queue.queue(before));
        LogCapture log;
        counter2Calls("\xFF\x9B\x1B\\", QString());
        const QString shown = QStringLiteral("\\xFF\\x9B\\x1B\\\\");
        QStringList voiceLines;
        bool counterLine = false;
        for (const LogCapture::Line& l : log.lines) {
            for (const QChar c : l.message)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(l.message));
            if (l.category == QStringLiteral("quintaro.voice.announce") && l.type != QtDebugMsg)
                voiceLines << l.message;
            if (l.message.contains(QStringLiteral("calls ") + shown)) counterLine = true;
        }
        QVERIFY(counterLine);
        QVERIFY(!voiceLines.isEmpty());
        for (const QString& line : voiceLines)
            QVERIFY2(line.contains(shown), qPrintable(line));
        if (waiting) QVERIFY(voiceLines.first().startsWith(QStringLiteral("announcement queue full")));
    }

    void initEmptiesTheQueue() {
        sm->PlayFormatNewNotify(QStringLiteral(" 20012"), 0);
        sm->InitSoundQueue();
        QVERIFY(sm->IsSoundQueueEmpty());
        QCOMPARE(sm->queue.SndWrite, qint16(1));
        QCOMPARE(sm->queue.SndRead, qint16(1));
        for (int i = 1; i <= 200; ++i)
            QCOMPARE(sm->queue.entry(i).State, qint16(0));
    }

    void ringWrapsAfter200() {
        sm->queue.SndWrite = 198;
        sm->queue.SndRead = 198;
        QVERIFY(sm->queue.queue(row({10, 0, 0, 1, 2}, 0)));
        QCOMPARE(sm->queue.SndWrite, qint16(3));
        QCOMPARE(sm->queue.entry(200).Sound, qint16(0));
        QCOMPARE(sm->queue.entry(1).Sound, qint16(1));
        QCOMPARE(drain(), row({10, 0, 0, 1, 2}, 0));
        // The read position at 201 turns into 1 at the next step.
        sm->queue.SndRead = 201;
        sm->queue.SndWrite = 1;
        sm->queue.queue(row({15}, 2));
        sm->mci_Done(0);
        QCOMPARE(mci->played, QStringList{fileOf(2, 15)});
        QCOMPARE(sm->queue.SndRead, qint16(2));
    }

    // A call (its notification and every language) is queued whole or not at
    // all; a call after it, once the event loop has passed, is judged anew.
    void callIsQueuedWholeOrNotAtAll_data() {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("chinese"); // Vietnamese, and Chinese too
        QTest::addColumn<bool>("queued");
        QTest::newRow("one language, 5 free") << 195 << false << false;
        QTest::newRow("two languages, 20 free") << 180 << true << false;
        QTest::newRow("two languages, 50 free") << 150 << true << true;
        QTest::newRow("one language, 20 free") << 180 << false << true;
    }
    void callIsQueuedWholeOrNotAtAll() {
        QFETCH(int, waiting);
        QFETCH(bool, chinese);
        QFETCH(bool, queued);
        options.boxes = {true, false, chinese};
        mci->setFileName(fileOf(0, 0));
        mci->open();
        mci->play(); // playing: the calls only queue
        Row before;
        for (int i = 0; i < waiting; ++i)
            before.push_back({i % 10, 0});
        QVERIFY(sm->queue.queue(before));
        if (!queued) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("announcement queue full"));
        const QString formats = QStringLiteral(" 20012    3");
        for (quint8 lang : chinese ? QList<quint8>{0, 1} : QList<quint8>{0}) {
            sm->PlayFormatNewNotify(formats.left(6), lang);
            sm->PlayCallNewModify(formats, lang);
        }
        const Row both = example();
        const Row call = chinese ? both : Row(both.begin(), both.begin() + 10);
        QCOMPARE(drain(), queued ? before + call : before);
        QCoreApplication::processEvents();
        sm->PlayFormatNewNotify(formats.left(6), 0);
        QCOMPARE(drain(), row({15}, 0));
    }

    // The resting player plays the 21 entries one after another, each once, then rests with "Prev".
    void chainPlaysTheExampleInOrder() {
        env->writeFile(QStringLiteral("ringin.wav"), {});
        sm->Snd_init();
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::Stopped));
        announceExample();
        QCOMPARE(mci->played.size(), 1); // the notification started the chain; the rest queued
        mci->runToEnd();
        QCOMPARE(mci->played, filesOf(example()));
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::Stopped));
        QCOMPARE(mci->log.last(), QStringLiteral("Prev"));
        QVERIFY(sm->IsSoundQueueEmpty());
    }

    // While a file plays, the player is asked to ready the file that follows it; peeking takes nothing.
    void eachStepPreparesTheNextFile() {
        env->writeFile(QStringLiteral("ringin.wav"), {});
        sm->Snd_init();
        announceExample();
        const QStringList files = filesOf(example());
        QCOMPARE(mci->prepared.last(), files[1]); // queued behind the playing notification
        for (int i = 1; i < files.size(); ++i) {
            mci->finish();
            QVERIFY(mci->deliver());
            QCOMPARE(mci->played.last(), files[i]);
            if (i + 1 < files.size()) QCOMPARE(mci->prepared.last(), files[i + 1]);
        }
        QCOMPARE(mci->prepared.last(), fileOf(1, 15)); // the next call starts with its notification
        const int asked = int(mci->prepared.size());
        mci->runToEnd();
        QCOMPARE(int(mci->prepared.size()), asked); // nothing left to ready
        QCOMPARE(mci->played, files);
    }

    // Without "ringin.wav" the player is not open; the first call still starts the chain.
    void missingRinginStillAnnounces() {
        sm->Snd_init();
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::NotOpen));
        sm->PlayFormatNewNotify(QStringLiteral(" 20012"), 0);
        sm->PlayCallNewModify(QStringLiteral(" 20012   "), 0);
        mci->runToEnd();
        QCOMPARE(mci->played, filesOf(row({15, 10, 0, 0, 1, 2, 11, 2}, 0)));
    }

    // A step that finds nothing waiting closes nothing and opens nothing.
    void idleStepLeavesTheFileOpen() {
        env->writeFile(QStringLiteral("ringin.wav"), {});
        sm->Snd_init();
        mci->log.clear();
        sm->Command1_Click();
        QCOMPARE(mci->log, QStringList{QStringLiteral("Prev")});
        QCOMPARE(mci->fileName(), QStringLiteral("ringin.wav"));
    }

    // Files that cannot be opened (empty table texts, missing files) complete at once: the chain goes on.
    void unopenableFilesDoNotStall() {
        QStringList viet;
        for (int s = 0; s < voice::snd::Count; ++s)
            viet << (s == 0 || s == 15 ? QString() : s == 10 ? QStringLiteral("missing.wav") : fileOf(0, s));
        sm->LoadSoundTables(viet, {}, {});
        sm->PlayFormatNewNotify(QStringLiteral(" 20012"), 0);
        sm->PlayCallNewModify(QStringLiteral(" 20012   "), 0);
        mci->runToEnd();
        QCOMPARE(mci->played, filesOf(row({1, 2, 11, 2}, 0)));
        QVERIFY(sm->IsSoundQueueEmpty());
        QVERIFY(!mci->hasPending());
    }

    // A completion that arrives after a call already started the next file does not cut that file short.
    void staleCompletionIsIgnored() {
        env->writeFile(QStringLiteral("ringin.wav"), {});
        sm->Snd_init();
        sm->PlayFormatNewNotify(QStringLiteral(" 20012"), 0); // plays 15
        mci->finish();                                        // ends; its completion still pending
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::Stopped));
        sm->PlayFormatNewNotify(QStringLiteral(" 30013"), 2); // finds it stopped: plays 15 in English
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::Playing));
        sm->PlayCallNewModify(QStringLiteral(" 30013   "), 2);
        const int commands = mci->log.size();
        QVERIFY(mci->deliver()); // the stale completion
        QCOMPARE(mci->log.size(), commands);
        QCOMPARE(mci->mode(), int(platform::VoicePlayer::Playing));
        mci->runToEnd();
        QCOMPARE(mci->played, filesOf(row({15}, 0) + row({15, 10, 0, 0, 1, 3, 11, 3}, 2)));
    }

    // The announcements play one at a time, in queue order, on the voice player
    // only, and never while Mpl1 sounds: a call composed during a timed sound
    // waits for its end; Mpl1's end (or "Stack") during a call takes no entry;
    // a timed sound asked for during a call waits for the call's end.
    void mpl1AndTheCallNeverSoundAtOnce_data() {
        QTest::addColumn<int>(
            "timedAt"); // entries played when the timed sound is asked for; -1 before the call
        QTest::addColumn<int>("mpl1EndAt"); // entries played when Mpl1 reports an end between two files
        QTest::addColumn<int>("stackAt");   // entries played when "Stack" is pressed during a file
        QTest::newRow("timed sound ends in the middle of a waiting call") << -1 << -2 << -2;
        QTest::newRow("timed sound asked for during the call") << 5 << -2 << -2;
        QTest::newRow("Mpl1 ends between two files") << -2 << 7 << -2;
        QTest::newRow("Stack pressed while a file plays") << -2 << -2 << 3;
    }
    void mpl1AndTheCallNeverSoundAtOnce() {
        QFETCH(int, timedAt);
        QFETCH(int, mpl1EndAt);
        QFETCH(int, stackAt);
        FakeMediaPlayer mpl1;
        connect(&mpl1, &platform::MediaPlayer::endOfStream, sm.get(), [&] { sm->PlayNextQueued(mpl1); });
        sm->setMpl1(&mpl1);
        env->writeFile(QStringLiteral("ringin.wav"), {});
        env->writeFile(QStringLiteral("timed.wav"), {});
        sm->Snd_init();
        int overlaps = 0;
        auto check = [&] {
            if (mci->mode() == platform::VoicePlayer::Playing &&
                mpl1.playState() == platform::MediaPlayer::Playing)
                ++overlaps;
        };
        if (timedAt == -1) sm->PlaySound_out(mpl1, QStringLiteral("timed.wav"));
        announceExample();
        check();
        if (timedAt == -1) {
            QVERIFY(mci->played.isEmpty()); // the call waits for the timed sound
            mpl1.finish();
            check();
        }
        for (int played = 0; played < 100; ++played) {
            if (played == timedAt) sm->PlaySound_out(mpl1, QStringLiteral("timed.wav"));
            if (played == stackAt) sm->PlayNextQueued(mpl1);
            check();
            mci->finish();
            if (played == mpl1EndAt) sm->PlayNextQueued(mpl1);
            check();
            if (!mci->deliver()) break;
            check();
            mpl1.finish();
        }
        QCOMPARE(overlaps, 0);
        QCOMPARE(mci->played, filesOf(example()));
        QCOMPARE(mpl1.played, timedAt >= -1 ? QStringList{QStringLiteral("timed.wav")} : QStringList{});
        QVERIFY(sm->IsSoundQueueEmpty());
    }

    void testFullRunsThroughTheList() {
        FakeMediaPlayer mpl2;
        const QStringList list{fileOf(0, 0), fileOf(0, 1), fileOf(0, 2)};
        bool enabled = false;
        qint16 music = 0;
        connect(&mpl2, &platform::MediaPlayer::endOfStream, sm.get(),
                [&] { sm->Mpl2_EndOfStream(mpl2, list, {}, music, [&] { enabled = true; }); });
        sm->PlayFileOnMpl2(mpl2, list[0]);
        sm->TestFullOn = true;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!enabled);
            mpl2.finish();
        }
        QCOMPARE(mpl2.played, list);
        QVERIFY(enabled);
        QVERIFY(!sm->TestFullOn);
        QCOMPARE(mpl2.playState(), int(platform::MediaPlayer::Stopped));
    }

    void mpl2ResumesAndMusicWraps() {
        FakeMediaPlayer mpl2;
        const QStringList music{fileOf(0, 3), fileOf(0, 4)};
        qint16 index = 0;
        connect(&mpl2, &platform::MediaPlayer::endOfStream, sm.get(),
                [&] { sm->Mpl2_EndOfStream(mpl2, {}, music, index, {}); });
        sm->PlayFileOnMpl2(mpl2, music[0]);
        mpl2.pause();
        sm->PlayFileOnMpl2(mpl2, music[1]); // paused: resumes, the file given is not used
        QCOMPARE(mpl2.fileName(), music[0]);
        QCOMPARE(mpl2.playState(), int(platform::MediaPlayer::Playing));
        mpl2.finish();
        mpl2.finish();
        QCOMPARE(index, qint16(0));
        QCOMPARE(mpl2.played, (QStringList{music[0], music[1], music[0]}));
        sm->PlayFileOnMpl2(mpl2, QStringLiteral("nothing.wav")); // no such file: nothing
        QCOMPARE(mpl2.fileName(), music[0]);
    }
};

QTEST_GUILESS_MAIN(TestAnnounce)
#include "tst_announce.moc"
