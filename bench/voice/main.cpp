// quintaro-bench-voice [calls] [file seconds]: plays calls through the
// station's voice core and the real voice player into a private sound server
// (a PulseAudio daemon of its own with a null sink), records what the sink
// plays and reports, from the recording,
//  - the part of each entry heard (its tone's length in the recording over the file's length),
//  - the gap between entries of a call (end of one tone to the start of the next; negative: overlap),
// as median, 90th percentile and worst, and the process's resident size,
// threads and open files after a warm-up and after every 100 calls.
// Every sound file is a tone of its own frequency; a call is ten files
// (notification, "number", four digits, "counter", a digit, "floor", a digit),
// no two consecutive files the same, so each entry is told apart.
// Exit status 1 when the sound server cannot start or a call never ends.

#include "platform/ui/QtPlayers.h"
#include "support/PrivatePulse.h"
#include "support/WavFile.h"
#include "voice/SoundMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int WarmUpCalls = 10;
constexpr double Peak = 8000; // the tones' peak sample value

qint64 entries(const char* dir) {
    return QDir(QLatin1String(dir)).count() - 2; // less "." and ".."
}

qint64 residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Sample {
    int calls;
    qint64 rssKb, threads, files;
};

Sample sample(int calls) {
    return {calls, residentKb(), entries("/proc/self/task"), entries("/proc/self/fd")};
}

void printSample(const char* what, const Sample& s) {
    std::printf("%-16s after %5d calls: resident %7lld KB, threads %3lld, open files %3lld\n", what, s.calls,
                (long long)s.rssKb, (long long)s.threads, (long long)s.files);
    std::fflush(stdout);
}

// The value at part p (0..1) of the sorted values.
double at(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void spin(int ms) {
    QDeadlineTimer d(ms);
    while (!d.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // The sound server first: the players find their output device when the first is made.
    PrivatePulse pulse;
    if (!pulse.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(pulse.error()));
        return 1;
    }
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("quintaro.*.info=false"));
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const double fileSec = argc > 2 ? std::clamp(atof(argv[2]), 0.02, 5.0) : 0.2;
    const double fileMs = fileSec * 1000;
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");

    QTemporaryDir dir;
    QStringList table;
    std::vector<int> freqs;
    QStringList toneNames;
    for (int s = 0; s < voice::snd::Count; ++s) {
        table << dir.filePath(QStringLiteral("s%1.wav").arg(s));
        if (s > 16) continue; // the tones of a call's sounds, 150 Hz apart on the 50 Hz grid
        freqs.push_back(500 + 150 * s);
        toneNames << QString::number(s);
        if (!writeToneWav(table.last(), fileSec, freqs.back(), PrivatePulse::Rate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(table.last()));
            return 1;
        }
    }
    voice::SoundMain sm;
    sm.LoadSoundTables(table, table, table);
    sm.InitSoundQueue();
    sm.setPlayer(platform::makeVoicePlayer());

    ToneAnalyser analyser(freqs, Peak);
    PulseRecorder recorder(pulse, [&](const qint16* s, qsizetype n) { analyser.feed(s, n); });
    if (!recorder.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(recorder.error()));
        return 1;
    }
    std::printf("private sound server %s; %d calls of 10 files of %.0f ms after %d to warm up\n",
                qPrintable(pulse.server()), calls, fileMs, WarmUpCalls);
    printSample("start", sample(0));

    // Of the calls measured; their room is taken (and touched) now, so that
    // it does not count in the growth of the resident size.
    std::vector<double> parts, gaps;
    parts.assign(size_t(calls) * 10, 0);
    parts.clear();
    gaps.assign(size_t(calls) * 10, 0);
    gaps.clear();
    int lost = 0, extra = 0, overlaps = 0;
    std::vector<Sample> samples;
    for (int c = 0; c < WarmUpCalls + calls; ++c) {
        const int n = c - WarmUpCalls + 1; // measured calls so far, this one included
        // Four digits none the same as the one before, counter and floor 1 to 9.
        QString number;
        std::vector<int> expected{voice::snd::Notify, voice::snd::BeforeNumber};
        for (int i = 0; i < 4; ++i) {
            const int d = (c + 3 * i) % 10;
            number += QChar(u'0' + d);
            expected.push_back(d);
        }
        const int counter = 1 + c % 9, floor = 1 + (c / 9) % 9;
        expected.insert(expected.end(), {voice::snd::BeforeCounter, counter, 16, floor});
        const QString formats = QStringLiteral(" %1%2    %3").arg(counter).arg(number).arg(floor);
        sm.PlayFormatNewNotify(formats.left(6), voice::LangViet);
        sm.PlayCallNewModify(formats, voice::LangViet);

        QDeadlineTimer deadline(int(20000 + 30 * fileMs));
        while (!(sm.IsSoundQueueEmpty() && sm.mci()->mode() != platform::VoicePlayer::Playing)) {
            if (deadline.hasExpired()) {
                std::fprintf(stderr, "call %d never ended (%s)\n", c + 1,
                             sm.IsSoundQueueEmpty() ? "the player still plays" : "entries still wait");
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        // What the sink still holds plays out; then the call's recording is analysed and let go.
        const double endedAt = recorder.ms();
        QDeadlineTimer quiet(5000);
        while (!quiet.hasExpired() && (recorder.ms() < endedAt + 200 || analyser.silentWindowsAtEnd() < 5))
            spin(5);
        const std::vector<HeardRun> runs = alignHeard(expected, analyser.takeSegments());
        if (verbose) std::printf("call %d:\n%s", c + 1, qPrintable(describeRuns(runs, toneNames, fileMs)));
        if (n >= 1) {
            const HeardRun* previous = nullptr;
            for (const HeardRun& r : runs) {
                if (r.entries == 0) {
                    ++extra;
                    continue;
                }
                if (!r.heard) {
                    lost += r.entries;
                    for (int k = 0; k < r.entries; ++k)
                        parts.push_back(0);
                    previous = nullptr;
                    continue;
                }
                for (int k = 0; k < r.entries; ++k)
                    parts.push_back(r.heardMs / (r.entries * fileMs));
                if (previous) {
                    gaps.push_back(r.gapBeforeMs);
                    if (r.gapBeforeMs < -10) ++overlaps;
                }
                previous = &r;
            }
        }
        if (n == 0) samples.push_back(sample(0)), printSample("after warm-up", samples.back());
        if (n > 0 && (n % 100 == 0 || n == calls))
            samples.push_back(sample(n)), printSample("", samples.back());
    }
    recorder.stop();

    const size_t expectedEntries = size_t(calls) * 10;
    std::printf("\nentries: %zu expected, %zu heard, %d never heard, %d heard out of place\n",
                expectedEntries, expectedEntries - size_t(lost), lost, extra);
    std::printf("part of each entry heard: median %.0f %%, 90%% of entries at least %.0f %%, worst %.0f %%; "
                "%zu heard less than 90 %%\n",
                100 * at(parts, 0.5), 100 * at(parts, 0.1), 100 * at(parts, 0.0),
                size_t(std::count_if(parts.begin(), parts.end(), [](double p) { return p < 0.9; })));
    std::printf("gap between entries: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms "
                "(%zu gaps; %d overlaps of more than 10 ms, the worst %.1f ms)\n",
                at(gaps, 0.5), at(gaps, 0.9), at(gaps, 1.0), gaps.size(), overlaps,
                std::max(0.0, -at(gaps, 0.0)));
    if (samples.size() >= 2) {
        const Sample &first = samples.front(), &last = samples.back();
        std::printf(
            "after warm-up to the end (%d calls): resident %+lld KB, threads %+lld, open files %+lld\n",
            last.calls, (long long)(last.rssKb - first.rssKb), (long long)(last.threads - first.threads),
            (long long)(last.files - first.files));
    }
    return 0;
}
