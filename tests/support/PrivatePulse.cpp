/*
 * PrivatePulse::start() writes a startup script, runs pulseaudio with an environment confined to
 * its temporary folder, polls `pactl info` until the daemon answers, and only then points
 * PULSE_SERVER at it; stop() restores the variable. PulseRecorder runs parec on the null sink's
 * monitor; drain() turns parec's raw little-endian bytes into samples for the consumer, which
 * typically feeds a ToneAnalyser. The analyser cuts samples into 960-sample windows, takes a
 * Goertzel level per tone and window, and builds segments from runs of windows where a tone is
 * present. alignHeard() groups expected tones and heard segments into runs and aligns them; the
 * describe functions format the results as text.
 */
#include "PrivatePulse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// The child is killed when this process goes, however it goes.
void dieWithParent(QProcess& p) {
    // The modifier runs in the child between fork and exec; PR_SET_PDEATHSIG has the kernel send
    // SIGKILL to the child when the parent exits.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QString tail(const QString& text, int lines = 15) {
    QStringList all = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Keeps the last `lines` non-empty lines: of 40 lines, 26 to 40 are kept.
    if (all.size() > lines) all = all.mid(all.size() - lines);
    return all.join(QLatin1Char('\n'));
}

} // namespace

// QTemporaryDir replaces the XXXXXX with unique characters and by default removes the folder when
// it is destroyed.
PrivatePulse::PrivatePulse() : dir_(QDir::tempPath() + QStringLiteral("/qpulse-XXXXXX")) {}

PrivatePulse::~PrivatePulse() {
    stop();
}

bool PrivatePulse::running() const {
    // A null daemon_, after a failed start or after stop(), counts as not running.
    return daemon_ && daemon_->state() == QProcess::Running;
}

QString PrivatePulse::log() const {
    QFile f(dir_.filePath(QStringLiteral("pulseaudio.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

bool PrivatePulse::start(int timeoutMs) {
    // Stopping first kills any earlier daemon and restores PULSE_SERVER, so the value saved at the
    // end is the one from before, not this server's own.
    stop();
    error_.clear();
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (pulseaudio.isEmpty()) {
        error_ =
            QStringLiteral("no sound server: the program pulseaudio is missing (Debian package pulseaudio)");
        return false;
    }
    if (pactl.isEmpty()) {
        error_ =
            QStringLiteral("no sound server: the program pactl is missing (Debian package pulseaudio-utils)");
        return false;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no sound server: no temporary folder (%1)").arg(dir_.errorString());
        return false;
    }
    QDir d(dir_.path());
    // One subfolder for each of the environment variables set below; mkpath also succeeds when a
    // folder already exists.
    for (const char* sub : {"xdg", "config", "state", "data", "cache", "rt", "st"})
        d.mkpath(QLatin1String(sub));
    // The runtime folder is made owner-only.
    QFile::setPermissions(d.filePath(QStringLiteral("xdg")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // dir_ keeps its path between starts, so every start uses the same socket.
    const QString socket = d.filePath(QStringLiteral("native"));
    // No rewinds: a stream that starts joins the mix after what the sink has
    // rendered already, so the monitor records what the sink plays (with
    // rewinds the start of every stream is rewritten under the monitor, and
    // the recording loses it). The recorder's short latency keeps the sink's
    // blocks short, so a stream starts within about that.
    const QByteArray commands =
        QStringLiteral("load-module module-null-sink sink_name=null rate=%1 channels=1 norewinds=1\n"
                       "load-module module-native-protocol-unix socket=%2 auth-anonymous=1\n"
                       "set-default-sink null\n")
            .arg(Rate)
            .arg(socket)
            .toLocal8Bit();
    // Together with -n below, which skips the default script, this file is the only configuration
    // the daemon loads.
    QFile script(d.filePath(QStringLiteral("default.pa")));
    if (!script.open(QIODevice::WriteOnly) || script.write(commands) != commands.size()) {
        error_ = QStringLiteral("no sound server: cannot write %1").arg(script.fileName());
        return false;
    }
    script.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that neither the daemon nor pactl reaches the user's sound server, session bus or
    // display.
    for (const char* name : {"PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE",
                             "PULSE_CLIENTCONFIG", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), d.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), d.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), d.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), d.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), d.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), d.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), d.filePath(QStringLiteral("rt")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), d.filePath(QStringLiteral("st")));

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessEnvironment(env);
    daemon_->setWorkingDirectory(d.path());
    // stdout and stderr go into one log file, which log() reads and error messages quote.
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    daemon_->setStandardOutputFile(d.filePath(QStringLiteral("pulseaudio.log")));
    dieWithParent(*daemon_);
    daemon_->start(pulseaudio, {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                                QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                                QStringLiteral("--log-target=stderr")});
    // This only confirms that the program was started, not that it answers yet.
    if (!daemon_->waitForStarted(5000)) {
        error_ = QStringLiteral("no sound server: pulseaudio did not start: %1").arg(daemon_->errorString());
        daemon_.reset();
        return false;
    }
    // Set before polling because pactl is sent to this address.
    server_ = QStringLiteral("unix:") + socket;

    // It answers once its socket is up.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Checked first, so a daemon that dies early is reported with its log instead of after the
        // whole timeout.
        if (daemon_->state() != QProcess::Running) {
            error_ = QStringLiteral("no sound server: pulseaudio exited (status %1):\n%2")
                         .arg(daemon_->exitCode())
                         .arg(tail(log()));
            daemon_.reset();
            return false;
        }
        // The socket file can exist before the daemon accepts requests, so a successful `pactl
        // info` is the real test.
        if (QFile::exists(socket)) {
            QProcess ask;
            ask.setProcessEnvironment(env);
            dieWithParent(ask);
            ask.start(pactl, {QStringLiteral("--server=") + server_, QStringLiteral("info")});
            if (ask.waitForFinished(3000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0)
                break;
            // A pactl that hangs, for example against a stopped daemon, is killed so that the next
            // try starts fresh.
            ask.kill();
            ask.waitForFinished(1000);
        }
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("no sound server: pulseaudio did not answer within %1 ms:\n%2")
                         .arg(timeoutMs)
                         .arg(tail(log()));
            stop();
            return false;
        }
        // Tries every 50 ms; with the default 20000 ms, it gives up after about 20 s plus the last
        // pactl wait.
        QThread::msleep(50);
    }
    // Saved only after a successful start, so stop() puts back exactly what was there before.
    hadServer_ = qEnvironmentVariableIsSet("PULSE_SERVER");
    oldServer_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server_.toLocal8Bit());
    return true;
}

bool PrivatePulse::signal(int sig) {
    if (!running() || ::kill(pid_t(daemon_->processId()), sig) != 0) return false;
    // Only SIGKILL waits for the daemon to be reaped, so running() is false right away; SIGSTOP
    // and SIGCONT return at once.
    if (sig == SIGKILL) daemon_->waitForFinished(5000);
    return true;
}

void PrivatePulse::stop() {
    // A daemon halted with SIGSTOP cannot act on SIGTERM, so it is continued first; otherwise
    // terminate() would always wait the full 5 s before kill().
    if (daemon_ && daemon_->state() != QProcess::NotRunning) ::kill(pid_t(daemon_->processId()), SIGCONT);

    if (!daemon_) return;
    if (daemon_->state() != QProcess::NotRunning) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000)) {
            daemon_->kill();
            daemon_->waitForFinished(2000);
        }
    }
    // The environment is restored even when the daemon had already exited by itself.
    daemon_.reset();
    if (hadServer_)
        qputenv("PULSE_SERVER", oldServer_);
    else
        qunsetenv("PULSE_SERVER");
}

// ---------------------------------------------------------------------------

PulseRecorder::PulseRecorder(const PrivatePulse& server, Consumer onSamples)
    : server_(server), consume_(std::move(onSamples)) {}

PulseRecorder::~PulseRecorder() {
    stop();
}

bool PulseRecorder::start(int timeoutMs) {
    // A restart discards the previous count and any carried byte.
    stop();
    error_.clear();
    samples_ = 0;
    carry_.clear();
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty()) {
        error_ =
            QStringLiteral("no recorder: the program parec is missing (Debian package pulseaudio-utils)");
        return false;
    }
    parec_ = std::make_unique<QProcess>();
    dieWithParent(*parec_);
    // Drains as output arrives while the event loop runs; start() and stop() also call drain()
    // directly.
    QObject::connect(parec_.get(), &QProcess::readyReadStandardOutput, [this] { drain(); });
    // The format, rate and channel flags match drain()'s decoding: two bytes, low byte first, one
    // channel.
    parec_->start(parec, {QStringLiteral("--server=") + server_.server(),
                          QStringLiteral("--device=") + QLatin1String(PrivatePulse::Monitor),
                          QStringLiteral("--format=s16le"),
                          QStringLiteral("--rate=%1").arg(PrivatePulse::Rate), QStringLiteral("--channels=1"),
                          QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")});
    if (!parec_->waitForStarted(5000)) {
        error_ = QStringLiteral("no recorder: parec did not start: %1").arg(parec_->errorString());
        parec_.reset();
        return false;
    }
    // The monitor sounds silence between sounds: samples come as soon as it records.
    const QDeadlineTimer deadline(timeoutMs);
    // Waits until at least one whole sample has been handed to the consumer.
    while (samples_ == 0) {
        // Checked before each wait, so a parec that has exited is reported with its stderr.
        if (parec_->state() != QProcess::Running || deadline.hasExpired()) {
            error_ = QStringLiteral("no recorder: parec gave nothing (%1)")
                         .arg(QString::fromLocal8Bit(parec_->readAllStandardError()).trimmed());
            stop();
            return false;
        }
        // waitForReadyRead can itself emit readyRead and so call drain(); the explicit drain()
        // collects anything left and returns early when there is nothing.
        parec_->waitForReadyRead(100);
        drain();
    }
    return true;
}

void PulseRecorder::stop() {
    if (!parec_) return;
    // Draining before termination keeps what has already arrived; draining after collects what
    // parec wrote as it exited.
    drain();
    if (parec_->state() != QProcess::NotRunning) {
        parec_->terminate();
        if (!parec_->waitForFinished(3000)) {
            parec_->kill();
            parec_->waitForFinished(2000);
        }
    }
    drain();
    // Disconnected so that the lambda capturing `this` cannot run once the process object is gone.
    parec_->disconnect();
    parec_.reset();
}

void PulseRecorder::drain() {
    if (!parec_) return;
    QByteArray bytes = parec_->readAllStandardOutput();
    if (bytes.isEmpty()) return;
    // carry_ holds a leftover odd byte. Reads of 5 and then 3 bytes give 2 samples with 1 byte
    // carried, then 1 + 3 = 4 bytes, giving 2 samples.
    if (!carry_.isEmpty()) bytes.prepend(carry_);
    const qsizetype count = bytes.size() / 2;
    carry_ = bytes.mid(count * 2);
    if (count == 0) return;
    std::vector<qint16> samples(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        samples[size_t(i)] = qint16(quint16(quint8(bytes[2 * i])) | (quint16(quint8(bytes[2 * i + 1])) << 8));
    samples_ += count;
    // `samples` is local to this call, so a consumer that keeps samples must copy them.
    if (consume_) consume_(samples.data(), count);
}

// ---------------------------------------------------------------------------

ToneAnalyser::ToneAnalyser(std::vector<int> frequencies, double peak)
    : freqs_(std::move(frequencies)), full_(peak * WindowSamples / 2) {
    // Each tone's Goertzel coefficient is 2cos(2πf/Rate). full_ is the magnitude a sine of
    // amplitude `peak` gives over the 960-sample window, so peak 10000 gives full_ = 4,800,000.
    for (int f : freqs_)
        coeff_.push_back(2 * std::cos(2 * M_PI * f / PrivatePulse::Rate));
    pending_.reserve(WindowSamples);
}

void ToneAnalyser::feed(const qint16* samples, qsizetype count) {
    for (qsizetype i = 0; i < count;) {
        // Takes only what completes the current window. With 900 samples pending and 100 given, 60
        // close the window and the other 40 start the next one.
        const qsizetype n = std::min<qsizetype>(count - i, WindowSamples - qsizetype(pending_.size()));
        pending_.insert(pending_.end(), samples + i, samples + i + n);
        i += n;
        // A partly filled window waits in pending_ for the next feed.
        if (qsizetype(pending_.size()) < WindowSamples) break;
        std::vector<float> level(freqs_.size());
        for (size_t t = 0; t < freqs_.size(); ++t) {
            double s1 = 0, s2 = 0;
            const double c = coeff_[t];
            for (qint16 x : pending_) {
                // Goertzel recurrence; after the window, s1 and s2 hold the last two states.
                const double s0 = x + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            // The squared magnitude, clamped because rounding can make it slightly negative.
            const double power = std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2);
            // 1 means the tone at full peak throughout the window; a louder tone gives more than
            // 1.
            level[t] = float(std::sqrt(power) / full_);
        }
        levels_.push_back(std::move(level));
        // Windows do not overlap; the next one starts from the following sample.
        pending_.clear();
    }
}

int ToneAnalyser::silentWindowsAtEnd() const {
    int n = 0;
    // Counts back from the last window until one has some tone at Present or above; with every
    // window silent, the count is the number of windows kept, and it is 0 after takeSegments().
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it, ++n)
        if (std::any_of(it->begin(), it->end(), [](float l) { return l >= Present; })) break;
    return n;
}

std::vector<ToneSegment> ToneAnalyser::segments() const {
    std::vector<ToneSegment> out;
    const qint64 count = qint64(levels_.size());
    for (size_t t = 0; t < freqs_.size(); ++t) {
        // Windows outside those kept read as silence, so part(a - 1) at the first kept window adds
        // nothing.
        auto level = [&](qint64 w) { return w < 0 || w >= count ? 0.0 : double(levels_[size_t(w)][t]); };
        auto part = [&](qint64 w) {
            const double l = level(w);
            // Levels below Floor count as nothing, and levels above 1 are capped, so each window
            // adds at most a full window's length.
            return l < Floor ? 0.0 : std::min(l, 1.0);
        };
        for (qint64 w = 0; w < count; ++w) {
            // A segment is a run of consecutive windows, each at Present or above.
            if (level(w) < Present) continue;
            const qint64 a = w;
            while (w + 1 < count && level(w + 1) >= Present)
                ++w;
            const qint64 b = w;
            // A partly filled window holds the tone at its end (first) or its start (last).
            const double start = (first_ + a + 1 - part(a) - part(a - 1)) * WindowMs;
            // With b = 14, part(14) = 1 and part(15) = 0.4, the end is (14 + 1 + 0.4) × 20 = 308
            // ms.
            const double end = (first_ + b + part(b) + part(b + 1)) * WindowMs;
            out.push_back({int(t), start, end - start});
        }
    }
    // The tone-by-tone loop yields segments grouped by tone; sorting merges them into time order,
    // and std::sort leaves equal starts in no set order.
    std::sort(out.begin(), out.end(),
              [](const ToneSegment& x, const ToneSegment& y) { return x.startMs < y.startMs; });
    return out;
}

std::vector<ToneSegment> ToneAnalyser::takeSegments() {
    std::vector<ToneSegment> out = segments();
    // first_ advances so that segments found later are still timed from the start of the
    // recording.
    first_ += qint64(levels_.size());
    levels_.clear();
    return out;
}

// ---------------------------------------------------------------------------

std::vector<HeardRun> alignHeard(const std::vector<int>& expectedTones, std::vector<ToneSegment> heard) {
    // Sorted by start, so the runs follow the order of time.
    std::sort(heard.begin(), heard.end(),
              [](const ToneSegment& x, const ToneSegment& y) { return x.startMs < y.startMs; });
    std::vector<HeardRun> expected, got;
    for (int t : expectedTones) {
        // Consecutive equal expected tones become one run: {0, 0, 1, 0} gives runs (0, 2 entries),
        // (1, 1), (0, 1).
        if (!expected.empty() && expected.back().tone == t)
            ++expected.back().entries;
        else
            expected.push_back({t, 1});
    }
    for (const ToneSegment& s : heard) {
        // Consecutive segments of one tone merge even across silence; heardMs sums only the heard
        // lengths, pieces counts the segments, and endMs takes the maximum in case segments
        // overlap.
        if (!got.empty() && got.back().tone == s.tone) {
            HeardRun& r = got.back();
            r.endMs = std::max(r.endMs, s.endMs());
            r.heardMs += s.lengthMs;
            ++r.pieces;
        } else {
            // entries 0 marks a run that was heard but not expected until a match sets it.
            got.push_back({s.tone, 0, true, s.startMs, s.endMs(), s.lengthMs, 1});
        }
    }
    // Longest common subsequence of the tones of the runs.
    const size_t n = expected.size(), m = got.size();
    // lcs[i][j] is the length of the longest common subsequence of expected[i..] and got[j..],
    // filled from the ends backward.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = expected[i].tone == got[j].tone ? lcs[i + 1][j + 1] + 1
                                                        : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::vector<HeardRun> out;
    size_t i = 0, j = 0;
    // Equal tones are paired at once; otherwise the side whose skip keeps the longer subsequence
    // is emitted, and on a tie the heard run goes first. For expected A B and heard B, lcs[0][1] =
    // 0 < lcs[1][0] = 1, so A is emitted unheard and then B is paired.
    while (i < n || j < m) {
        if (i < n && j < m && expected[i].tone == got[j].tone) {
            HeardRun r = got[j++];
            r.entries = expected[i++].entries;
            out.push_back(r);
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            out.push_back(got[j++]); // heard, not expected here
        } else {
            // An unmatched expected run keeps heard false and its expected entry count.
            out.push_back(expected[i++]); // expected, never heard here
        }
    }
    const HeardRun* previous = nullptr;
    for (HeardRun& r : out) {
        if (!r.heard) continue;
        // Gaps are measured only between heard runs, skipping unheard ones in between; the first
        // heard run gets 0, and overlaps give a negative gap.
        r.gapBeforeMs = previous ? r.startMs - previous->endMs : 0;
        previous = &r;
    }
    return out;
}

QString describeRuns(const std::vector<HeardRun>& runs, const QStringList& toneNames, double fileMs) {
    QString out = QStringLiteral("  tone   entries  heard ms (of)   from      to        gap before\n");
    for (const HeardRun& r : runs) {
        // A tone with no name prints as its number.
        const QString name =
            r.tone >= 0 && r.tone < toneNames.size() ? toneNames[r.tone] : QString::number(r.tone);
        const QString entries = r.entries == 0 ? QStringLiteral("extra") : QString::number(r.entries);
        if (!r.heard) {
            // A negative width in QString::arg pads on the right, which left-aligns the columns.
            out += QStringLiteral("  %1 %2  never heard\n").arg(name, -6).arg(entries, -7);
            continue;
        }
        // The expected time is entries × fileMs, so an extra run shows (0). A run heard in several
        // pieces gets " in k", and five spaces otherwise keep the columns aligned.
        out += QStringLiteral("  %1 %2  %3 (%4)%5  %6  %7  %8\n")
                   .arg(name, -6)
                   .arg(entries, -7)
                   .arg(r.heardMs, 5, 'f', 0)
                   .arg(r.entries * fileMs, 4, 'f', 0)
                   .arg(r.pieces > 1 ? QStringLiteral(" in %1").arg(r.pieces) : QStringLiteral("     "))
                   .arg(r.startMs, 8, 'f', 0)
                   .arg(r.endMs, 8, 'f', 0)
                   .arg(r.gapBeforeMs, 6, 'f', 0);
    }
    return out;
}

QString describeSegments(const std::vector<ToneSegment>& segments, const QStringList& toneNames) {
    QString out;
    // One line per segment, in the order given: name, length and start in ms.
    for (const ToneSegment& s : segments)
        out += QStringLiteral("  %1 %2 ms at %3\n")
                   .arg(s.tone < toneNames.size() ? toneNames[s.tone] : QString::number(s.tone), -6)
                   .arg(s.lengthMs, 5, 'f', 0)
                   .arg(s.startMs, 8, 'f', 0);
    return out;
}
