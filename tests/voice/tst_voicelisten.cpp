// The announcements as a listener hears them: the station's voice core on the
// real players, playing into a private sound server whose output is recorded
// and analysed. Every sound file is a tone of its own frequency, so the
// recording tells which file sounded when, and for how long.

#include "platform/GstVoicePlayer.h"
#include "platform/ui/QtPlayers.h"
#include "voice/SoundMain.h"

#include "support/LogCapture.h"
#include "support/PrivatePulse.h"
#include "support/TestEnv.h"
#include "support/WavFile.h"

#include <QProcess>
#include <QtTest>

#include <gst/gst.h>

#include <functional>
#include <map>

#include <signal.h>

using voice::LangChi;
using voice::LangEng;
using voice::LangViet;

namespace {

constexpr double FileMs = 200;    // every announcement file
constexpr double TimedMs = 400;   // the timed sound
constexpr double Peak = 8000;     // the tones' peak sample value (writeToneWav)
constexpr double WholePart = 0.9; // an entry is heard for at least this part of its length
constexpr double MaxOverlapMs = 10;
// One call is one announcement: a pause this long between two of its entries
// is a fault however busy the machine (the files are at hand, prepared).
constexpr double MaxGapMs = 1000;
// The timed sound never sounds with the call: what the analysis places at the
// same time is within its precision (the edges of a tone are placed to a few ms).
constexpr double TimedContactMs = 5;
// The timed sound plays on the media player, whose start under load loses some
// tens of ms of the file (up to 40 ms seen with every core busy): what is asked
// of it here is that it plays, apart from the call.
constexpr double TimedPart = 0.5;
// A file longer than the sound server's stream buffer, and a hold-up of the
// sink's streaming thread near its end, once the server plays it.
constexpr double LongMs = 3000;
constexpr double LongStallAtMs = 2500;
constexpr int LongStallMs = 600;

struct Options : voice::SoundOptions {
    std::array<bool, 3> boxes{};
    bool languageChecked(int box) const override { return boxes.at(size_t(box)); }
    bool versionTwo() const override { return false; }
    bool joinNumber() const override { return false; }
};

// The sounds of the worked example's call (counter 2 calls 0012, floor " 3") per language.
std::vector<int> exampleSounds(int lang) {
    std::vector<int> s{voice::snd::Notify, 10, 0, 0, 1, 2, 11, 2, 16, 3};
    if (lang == LangChi) s.push_back(17);
    return s;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

// Plays `name` once on `player` and returns the time from play() to its done() (ms), or -1.
qint64 timedPlay(platform::VoicePlayer& player, const QString& name) {
    quint64 ended = 0;
    QElapsedTimer t;
    const QMetaObject::Connection c =
        QObject::connect(&player, &platform::VoicePlayer::done, [&](quint64 id) { ended = id; });
    player.setFileName(name);
    player.open();
    t.start();
    const quint64 id = player.play();
    const bool done = waitUntil([&] { return ended == id; }, 10000);
    QObject::disconnect(c);
    return done ? t.elapsed() : -1;
}

// The longest time the event loop was held between two beats of a 10 ms timer.
class LoopWatch {
public:
    LoopWatch() {
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(10);
        QObject::connect(&beat_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        beat_.start();
    }
    qint64 longestMs() const { return longest_; }
    void skip() { clock_.restart(); } // what held the loop until now is not counted

private:
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// A failure's message: the faults (what was heard is logged in full before:
// a message is cut at about a thousand characters).
QByteArray faultList(const QStringList& faults) {
    return QStringLiteral("%1 faults (what was heard is in the log above):\n%2")
        .arg(faults.size())
        .arg(faults.join(QLatin1Char('\n')))
        .toLocal8Bit();
}

// While one lives, the streaming thread of every sound server's sink made
// stalls once per file, before the sink takes the samples at `atMs` of the
// file: what a busy machine does to it at any moment, here where it hurts.
class SinkStall {
public:
    SinkStall(double atMs, int stallMs) : at_(GstClockTime(atMs * GST_MSECOND)), stallMs_(stallMs) {
        gst_init(nullptr, nullptr);
        gpointer bin = g_type_class_ref(GST_TYPE_BIN);
        signal_ = g_signal_lookup("element-added", GST_TYPE_BIN);
        hook_ = g_signal_add_emission_hook(signal_, 0, &SinkStall::added, this, nullptr);
        g_type_class_unref(bin);
    }
    ~SinkStall() { g_signal_remove_emission_hook(signal_, hook_); }
    SinkStall(const SinkStall&) = delete;
    SinkStall& operator=(const SinkStall&) = delete;

private:
    struct Probe {
        GstClockTime at;
        int stallMs;
    };
    static gboolean added(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
        auto* element = static_cast<GstElement*>(g_value_get_object(&values[1]));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "pulsesink") != 0) return TRUE;
        GstPad* pad = gst_element_get_static_pad(element, "sink");
        if (pad && !g_object_get_data(G_OBJECT(pad), "stall")) { // a sink added again keeps its one probe
            g_object_set_data(G_OBJECT(pad), "stall", pad);
            auto* s = static_cast<SinkStall*>(self);
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &SinkStall::onBuffer,
                              new Probe{s->at_, s->stallMs_},
                              [](gpointer p) { delete static_cast<Probe*>(p); });
        }
        if (pad) gst_object_unref(pad);
        return TRUE;
    }
    static GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
        const auto* p = static_cast<Probe*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime pts = GST_BUFFER_PTS(buffer), duration = GST_BUFFER_DURATION(buffer);
        if (GST_CLOCK_TIME_IS_VALID(pts) && GST_CLOCK_TIME_IS_VALID(duration) && pts <= p->at &&
            p->at < pts + duration)
            QThread::msleep(ulong(p->stallMs));
        return GST_PAD_PROBE_OK;
    }

    GstClockTime at_;
    int stallMs_;
    guint signal_ = 0;
    gulong hook_ = 0;
};

QString languageName(int lang) {
    return lang == LangViet  ? QStringLiteral("V")
           : lang == LangEng ? QStringLiteral("E")
                             : QStringLiteral("C");
}

} // namespace

class TestVoiceListen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    PrivatePulse pulse;
    std::vector<int> freqs;
    QStringList toneNames;
    std::map<std::pair<int, int>, int> toneOf; // (language, sound) -> tone
    QStringList tables[3];                     // Vietnamese, English, Chinese lists
    int timedTone = -1, ringTone = -1, longTone = -1;
    QString timedFile, longFile;

    int addTone(const QString& name, const QString& path, double ms) {
        const int tone = int(freqs.size());
        freqs.push_back(500 + 150 * tone); // on the 50 Hz grid of the 20 ms windows, 3 bins apart
        toneNames << name;
        if (!writeToneWav(path, ms / 1000, freqs.back(), PrivatePulse::Rate)) return -1;
        return tone;
    }

    // Records the sink while `play` runs until `over`, and some silence after.
    std::vector<ToneSegment> record(const std::function<void()>& play, const std::function<bool()>& over,
                                    QString* error) {
        ToneAnalyser analyser(freqs, Peak);
        PulseRecorder recorder(pulse, [&](const qint16* s, qsizetype n) { analyser.feed(s, n); });
        if (!recorder.start()) {
            *error = recorder.error();
            return {};
        }
        play();
        if (!waitUntil(over, 60000)) *error = QStringLiteral("the sounds did not end within 60 s");
        const double overAt = recorder.ms();
        waitUntil([&] { return recorder.ms() >= overAt + 400 && analyser.silentWindowsAtEnd() >= 15; },
                  10000);
        recorder.stop();
        return analyser.segments();
    }

    // What is wrong with the entries as heard.
    QStringList faultsOf(const std::vector<HeardRun>& runs) const {
        QStringList faults;
        for (const HeardRun& r : runs) {
            const QString name = toneNames.value(r.tone);
            if (!r.heard) {
                faults << QStringLiteral("%1 never heard in its place").arg(name);
            } else if (r.entries == 0) {
                faults
                    << QStringLiteral("%1 heard out of place at %2 ms").arg(name).arg(r.startMs, 0, 'f', 0);
            } else {
                if (r.heardMs < WholePart * r.entries * FileMs)
                    faults << QStringLiteral("%1 (x%2) heard for %3 of %4 ms")
                                  .arg(name)
                                  .arg(r.entries)
                                  .arg(r.heardMs, 0, 'f', 0)
                                  .arg(r.entries * FileMs, 0, 'f', 0);
                if (r.heardMs > (r.entries + 0.5) * FileMs)
                    faults << QStringLiteral("%1 (x%2) heard for %3 ms: more than its entries")
                                  .arg(name)
                                  .arg(r.entries)
                                  .arg(r.heardMs, 0, 'f', 0);
                if (r.gapBeforeMs > MaxGapMs)
                    faults << QStringLiteral("%1 starts %2 ms after the entry before")
                                  .arg(name)
                                  .arg(r.gapBeforeMs, 0, 'f', 0);
                if (r.gapBeforeMs < -MaxOverlapMs)
                    faults << QStringLiteral("%1 overlaps the entry before by %2 ms")
                                  .arg(name)
                                  .arg(-r.gapBeforeMs, 0, 'f', 0);
            }
        }
        return faults;
    }

private slots:
    void initTestCase() {
        env = std::make_unique<TestEnv>();
        if (!pulse.start()) QFAIL(qPrintable(pulse.error()));
        const int langs[3] = {LangViet, LangEng, LangChi}; // the order of the language lists
        for (int l = 0; l < 3; ++l) {
            for (int s = 0; s < voice::snd::Count; ++s)
                tables[l] << QString();
            for (int s : exampleSounds(LangChi)) {
                const QString file = env->path(QStringLiteral("%1%2.wav").arg(languageName(langs[l])).arg(s));
                const int tone = addTone(languageName(langs[l]) + QString::number(s), file, FileMs);
                QVERIFY(tone >= 0);
                toneOf[{langs[l], s}] = tone;
                tables[l][s] = file;
            }
        }
        timedFile = env->path(QStringLiteral("timed.wav"));
        timedTone = addTone(QStringLiteral("timed"), timedFile, TimedMs);
        ringTone = addTone(QStringLiteral("ringin"), env->path(QStringLiteral("ringin.wav")), FileMs);
        longFile = env->path(QStringLiteral("long.wav"));
        longTone = addTone(QStringLiteral("long"), longFile, LongMs);
        QVERIFY(timedTone >= 0 && ringTone >= 0 && longTone >= 0);
    }
    void cleanupTestCase() {
        pulse.stop();
        env.reset();
    }

    // The control: the sound server's own player, playing the call's files
    // one after another in one stream (a short silence between them, so that
    // each is a run of its own), is heard whole and in order by the same
    // recording and analysis. One stream, not a process a file: starting a
    // program on a busy machine can take longer than the gaps allowed.
    void serverPlayerHeardWhole() {
        const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        QVERIFY2(!paplay.isEmpty(), "the program paplay is missing (Debian package pulseaudio-utils)");
        constexpr int SilenceMs = 20;
        QByteArray pcm;
        std::vector<int> expected;
        for (int lang : {LangViet, LangChi})
            for (int s : exampleSounds(lang)) {
                const QByteArray samples = readPcmWav(tables[lang == LangViet ? 0 : 2][s]);
                QVERIFY(!samples.isEmpty());
                pcm += samples + QByteArray(PrivatePulse::Rate * SilenceMs / 1000 * 2, '\0');
                expected.push_back(toneOf[{lang, s}]);
            }
        const QString joined = env->path(QStringLiteral("control.wav"));
        QVERIFY(writePcmWav(joined, pcm, PrivatePulse::Rate));
        QProcess p;
        bool over = false;
        connect(&p, &QProcess::finished, this, [&] { over = true; });
        QString error;
        const std::vector<ToneSegment> heard = record(
            [&] {
                p.start(paplay, {QStringLiteral("--server=") + pulse.server(), joined});
            },
            [&] { return over; }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));

        const std::vector<HeardRun> runs = alignHeard(expected, heard);
        const QStringList faults = faultsOf(runs);
        qInfo().noquote() << "paplay, as heard:\n" + describeRuns(runs, toneNames, FileMs);
        QVERIFY2(faults.isEmpty(), faultList(faults).constData());
    }

    // A whole call, as the station makes it: the notification and the spoken
    // call of each checked language, on the voice player; a timed sound falls
    // due on Mpl1 while it sounds, and waits for the call to end.
    void callHeardWhole_data() {
        QTest::addColumn<std::vector<int>>("languages");
        QTest::newRow("worked example: Vietnamese, Chinese (21 entries)")
            << std::vector<int>{LangViet, LangChi};
        QTest::newRow("Vietnamese, English (20 entries)") << std::vector<int>{LangViet, LangEng};
    }
    void callHeardWhole() {
        QFETCH(std::vector<int>, languages);
        Options options;
        for (int lang : languages)
            options.boxes[lang == LangViet ? 0 : lang == LangEng ? 1 : 2] = true;
        voice::SoundMain sm;
        sm.setOptions(&options);
        sm.LoadSoundTables(tables[0], tables[1], tables[2]);
        sm.InitSoundQueue();
        sm.setPlayer(platform::makeVoicePlayer());
        sm.Snd_init();
        std::unique_ptr<platform::MediaPlayer> mpl1 = platform::makeMediaPlayer();
        sm.setMpl1(mpl1.get());
        bool timedEnded = false;
        connect(mpl1.get(), &platform::MediaPlayer::endOfStream, this, [&] {
            timedEnded = true;
            sm.PlayNextQueued(*mpl1);
        });

        std::vector<int> expected;
        for (int lang : languages)
            for (int s : exampleSounds(lang))
                expected.push_back(toneOf[{lang, s}]);

        const QString formats = QStringLiteral(" 20012    3");
        bool timedDue = false, heldByCall = false;
        QTimer due;
        due.setSingleShot(true);
        connect(&due, &QTimer::timeout, this, [&] {
            timedDue = true;
            heldByCall = sm.mci()->mode() == platform::VoicePlayer::Playing || !sm.IsSoundQueueEmpty();
            sm.PlaySound_out(*mpl1, timedFile);
        });
        auto play = [&] {
            for (int lang : languages) {
                sm.PlayFormatNewNotify(formats.left(6), quint8(lang));
                sm.PlayCallNewModify(formats, quint8(lang));
            }
            due.start(int(FileMs * 5)); // in the middle of the first language
        };
        auto over = [&] {
            return timedDue && timedEnded && sm.IsSoundQueueEmpty() &&
                   sm.mci()->mode() != platform::VoicePlayer::Playing;
        };
        QString error;
        const std::vector<ToneSegment> heard = record(play, over, &error);
        QVERIFY2(heldByCall, "the timed sound fell due after the call had ended");
        std::vector<ToneSegment> call, timed;
        for (const ToneSegment& s : heard)
            (s.tone == timedTone ? timed : call).push_back(s);
        const std::vector<HeardRun> runs = alignHeard(expected, call);
        QStringList faults = faultsOf(runs);
        if (!error.isEmpty()) faults.prepend(error);

        double timedHeard = 0;
        for (const ToneSegment& t : timed)
            timedHeard += t.lengthMs;
        if (timedHeard < TimedPart * TimedMs)
            faults << QStringLiteral("the timed sound heard for %1 of %2 ms")
                          .arg(timedHeard, 0, 'f', 0)
                          .arg(TimedMs);
        double contact = 0;
        for (const ToneSegment& t : timed)
            for (const ToneSegment& c : call)
                contact = std::max(contact, std::min(t.endMs(), c.endMs()) - std::max(t.startMs, c.startMs));
        if (contact > TimedContactMs)
            faults
                << QStringLiteral("the timed sound sounded with the call for %1 ms").arg(contact, 0, 'f', 0);

        qInfo().noquote() << "the call, as heard:\n" + describeRuns(runs, toneNames, FileMs) +
                                 "the timed sound:\n" + describeSegments(timed, toneNames);
        QVERIFY2(faults.isEmpty(), faultList(faults).constData());
    }

    // A sink's streaming thread held up (every core busy) while the sound
    // server plays a file delays the rest of it, never drops it: the stream
    // on the server holds enough of the file ahead of what it plays. (What
    // the thread gives after the server has played its place is dropped.)
    void stalledStreamHeardWhole() {
        SinkStall stall(LongStallAtMs, LongStallMs);
        platform::GstVoicePlayer player;
        quint64 playing = 0, ended = 0;
        connect(&player, &platform::VoicePlayer::done, this, [&](quint64 id) { ended = id; });
        QString error;
        const std::vector<ToneSegment> heard = record(
            [&] {
                player.setFileName(longFile);
                player.open();
                playing = player.play();
            },
            [&] { return playing && ended == playing; }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(player.sinkName(), QStringLiteral("pulsesink"));
        double heardMs = 0;
        for (const ToneSegment& t : heard)
            if (t.tone == longTone) heardMs += t.lengthMs;
        qInfo().noquote() << "as heard:\n" + describeSegments(heard, toneNames);
        QVERIFY2(heardMs >= WholePart * LongMs && heardMs <= LongMs + FileMs / 2,
                 qPrintable(QStringLiteral("heard for %1 of %2 ms").arg(heardMs, 0, 'f', 0).arg(LongMs)));
    }

    // A station started before its sound server plays on a silent output at
    // first, and on the server once it answers.
    void serverThatComesUpLaterIsHeard() {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(env->path(QStringLiteral("no-server-here"))));
        platform::GstVoicePlayer player;
        player.setReprobeMs(0); // asked again at every file, not after 30 s
        quint64 ended = 0;
        connect(&player, &platform::VoicePlayer::done, this, [&](quint64 id) { ended = id; });
        const QString file = tables[0][voice::snd::Notify];
        player.setFileName(file);
        player.open();
        const quint64 first = player.play();
        QVERIFY(waitUntil([&] { return ended == first; }, 5000));
        QCOMPARE(player.sinkName(), QStringLiteral("fakesink"));

        qputenv("PULSE_SERVER", server); // the server is up now
        QString error;
        quint64 second = 0;
        const std::vector<ToneSegment> heard = record(
            [&] {
                player.open();
                second = player.play();
            },
            [&] { return second && ended == second; }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(player.sinkName(), QStringLiteral("pulsesink"));
        const int tone = toneOf[{LangViet, voice::snd::Notify}];
        double heardMs = 0;
        for (const ToneSegment& t : heard)
            if (t.tone == tone) heardMs += t.lengthMs;
        QVERIFY2(heardMs >= WholePart * FileMs, qPrintable(QStringLiteral("heard for %1 ms").arg(heardMs)));
    }

    // The sound server stops (SIGSTOP) in the middle of a chain of files: no
    // call of the player holds the window thread, every file still ends within
    // a bound, a player made while the server hangs plays too, and a player
    // whose worker waits for the server is destroyed at once.
    void stoppedServerNeverHoldsTheWindow() {
        QStringList files;
        for (int s : exampleSounds(LangViet))
            files << tables[0][s];
        auto player = std::make_unique<platform::GstVoicePlayer>();
        auto other = std::make_unique<platform::GstVoicePlayer>();
        QElapsedTimer clock;
        qint64 longestCall = 0;
        auto timed = [&](const std::function<void()>& call) {
            QElapsedTimer t;
            t.start();
            call();
            longestCall = std::max(longestCall, t.elapsed());
        };
        // As the voice core drives it: each end closes the file and plays the next.
        int next = 0;
        std::vector<qint64> doneAt;
        auto playNext = [&] {
            if (next == files.size()) return;
            timed([&] {
                player->setFileName(files[next]);
                player->open();
                player->play();
                if (next + 1 < files.size()) player->prepare(files[next + 1]);
            });
            ++next;
        };
        connect(player.get(), &platform::VoicePlayer::done, this, [&] {
            doneAt.push_back(clock.elapsed());
            timed([&] {
                if (player->mode() == platform::VoicePlayer::Stopped) player->prev();
                player->close();
            });
            playNext();
        });
        QVERIFY(timedPlay(*other, files[1]) >= 0); // its pipelines on the server

        LoopWatch loop;
        clock.start();
        playNext();
        QVERIFY(waitUntil([&] { return doneAt.size() >= 2; }, 5000));
        QTest::qWait(int(FileMs / 2));
        QVERIFY(pulse.signal(SIGSTOP));
        auto resume = qScopeGuard([&] { pulse.signal(SIGCONT); });
        const qint64 stoppedAt = clock.elapsed();

        // The other player's worker is held by the server from its next file.
        timed([&] {
            other->setFileName(files[2]);
            other->open();
            other->play();
        });
        QTest::qWait(500);
        QElapsedTimer t;
        t.start();
        other.reset();
        const qint64 destroyMs = t.elapsed();
        loop.skip(); // a destructor may wait for its worker, within its own bound

        // A player made while the server hangs.
        platform::GstVoicePlayer late;
        quint64 lateDone = 0;
        connect(&late, &platform::VoicePlayer::done, this, [&](quint64 id) { lateDone = id; });
        quint64 lateId = 0;
        timed([&] {
            late.setFileName(files[3]);
            late.open();
            lateId = late.play();
        });

        // A file the server holds is taken as ended within the stall and hang
        // bounds; the others play on the silent output at their own pace.
        const qint64 bound = platform::GstVoicePlayer::StallMs + platform::GstVoicePlayer::HangMs +
                             qint64(files.size()) * qint64(FileMs) + 2000;
        const bool allDone = waitUntil([&] { return doneAt.size() == size_t(files.size()); }, int(bound));
        const bool lateEnded = waitUntil([&] { return lateDone == lateId; }, 5000);
        t.restart();
        player.reset();
        const qint64 destroyHeldMs = t.elapsed();
        QString ends;
        for (qint64 at : doneAt)
            ends += QStringLiteral(" %1").arg(at);
        qInfo().noquote() << QStringLiteral(
                                 "stopped at %1 ms; ends at%2; longest call %3 ms, loop held %4 ms, "
                                 "destroyed in %5 and %6 ms")
                                 .arg(stoppedAt)
                                 .arg(ends)
                                 .arg(longestCall)
                                 .arg(loop.longestMs())
                                 .arg(destroyMs)
                                 .arg(destroyHeldMs);
        QVERIFY2(allDone,
                 qPrintable(QStringLiteral("%1 of %2 files ended").arg(doneAt.size()).arg(files.size())));
        QVERIFY(lateEnded);
        QVERIFY2(longestCall < 100, qPrintable(QString::number(longestCall)));
        QVERIFY2(loop.longestMs() < 250, qPrintable(QString::number(loop.longestMs())));
        QVERIFY2(destroyMs < 500 && destroyHeldMs < 500,
                 qPrintable(QStringLiteral("%1, %2").arg(destroyMs).arg(destroyHeldMs)));
    }

    // The sound server dies (SIGKILL) after the pipelines were made on it:
    // each later file takes its own length on the silent output, and a
    // pipeline that cannot start (a new one, whose sink cannot connect, or one
    // resting on the dead connection) says so, with the server's reason.
    void killedServerFilesKeepTheirLength() {
        LogCapture log;
        platform::GstVoicePlayer fresh, resting;
        const QString a = tables[0][voice::snd::Notify], b = tables[0][10];
        QVERIFY(timedPlay(fresh, a) >= FileMs - 20); // one pipeline each on the server
        QVERIFY(timedPlay(resting, a) >= FileMs - 20);
        QCOMPARE(fresh.sinkName(), QStringLiteral("pulsesink"));
        QVERIFY(pulse.signal(SIGKILL));
        auto restart = qScopeGuard([&] { QVERIFY(pulse.start()); });

        fresh.prepare(b); // a new pipeline
        QStringList faults;
        auto expectLength = [&](platform::VoicePlayer& player, const QString& file, double ms) {
            const qint64 took = timedPlay(player, file);
            if (took < ms - 20 || took > ms + 300)
                faults << QStringLiteral("%1: %2 ms of %3").arg(QFileInfo(file).fileName()).arg(took).arg(ms);
        };
        expectLength(resting, a, FileMs);
        for (const auto& [file, ms] : {std::pair{b, FileMs}, std::pair{a, FileMs},
                                       std::pair{timedFile, TimedMs}, std::pair{b, FileMs}})
            expectLength(fresh, file, ms);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(fresh.sinkName(), QStringLiteral("fakesink"));

        const QStringList warnings = log.messages(QtWarningMsg, QStringLiteral("quintaro.platform.player"));
        for (const QString& file : {b, a}) {
            const QRegularExpression failed(
                QStringLiteral("^pipeline \\d cannot start %1: (.+)$").arg(QRegularExpression::escape(file)));
            QVERIFY2(std::any_of(warnings.begin(), warnings.end(),
                                 [&](const QString& w) {
                                     const QRegularExpressionMatch m = failed.match(w);
                                     return m.hasMatch() && !m.captured(1).startsWith(QLatin1String("no "));
                                 }),
                     qPrintable(file + QStringLiteral(": no failure logged:\n") +
                                warnings.join(QLatin1Char('\n'))));
        }
    }

    // The server dies, a station starts without it (its pipelines on the
    // silent output), and a new server starts on the socket: after the next
    // re-ask every pipeline plays on it, so the first call is heard whole.
    void newServerOnItsSocketHeardByEveryPipeline() {
        constexpr qint64 ReprobeMs = 1500; // shorter than a call: a pipeline left behind loses entries
        QVERIFY(pulse.signal(SIGKILL));
        auto restart = qScopeGuard([&] {
            if (!pulse.running()) QVERIFY(pulse.start());
        });
        Options options;
        options.boxes = {true, false, true};
        voice::SoundMain sm;
        sm.setOptions(&options);
        sm.LoadSoundTables(tables[0], tables[1], tables[2]);
        sm.InitSoundQueue();
        auto own = std::make_unique<platform::GstVoicePlayer>();
        own->setReprobeMs(ReprobeMs);
        sm.setPlayer(std::move(own));
        auto call = [&] {
            for (int lang : {LangViet, LangChi}) {
                sm.PlayFormatNewNotify(QStringLiteral(" 20012"), quint8(lang));
                sm.PlayCallNewModify(QStringLiteral(" 20012    3"), quint8(lang));
            }
        };
        auto over = [&] {
            return sm.IsSoundQueueEmpty() && sm.mci()->mode() != platform::VoicePlayer::Playing;
        };
        call();
        QVERIFY(waitUntil(over, 20000)); // on the silent output
        QVERIFY(pulse.start());
        QTest::qWait(int(ReprobeMs) + 200);

        std::vector<int> expected;
        for (int lang : {LangViet, LangChi})
            for (int s : exampleSounds(lang))
                expected.push_back(toneOf[{lang, s}]);
        QString error;
        const std::vector<ToneSegment> heard = record(call, over, &error);
        const std::vector<HeardRun> runs = alignHeard(expected, heard);
        QStringList faults = faultsOf(runs);
        if (!error.isEmpty()) faults.prepend(error);
        qInfo().noquote() << "the call, as heard:\n" + describeRuns(runs, toneNames, FileMs);
        QVERIFY2(faults.isEmpty(), faultList(faults).constData());
    }
};

QTEST_MAIN(TestVoiceListen)
#include "tst_voicelisten.moc"
