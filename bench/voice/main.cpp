// quintaro-bench-voice: plays announcements on the real (gstreamer) voice player
// and measures
//  (a) the gap from the end of one file to the start of the next: the time
//      between two completions less the length of the second file, and
//  (b) the time from a call being queued to its first sound starting: the
//      first completion less the first file's length.
// The player raises a file's completion once its last sample has sounded.
// Files are generated tones of known length in a temporary folder.

#include "platform/VoicePlayer.h"
#include "support/WavFile.h"
#include "voice/SoundMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qsizetype entries(const char* dir) {
    return QDir(QLatin1String(dir)).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QGuiApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(2, atoi(argv[1])) : 11;
    const double fileSec = 0.2;

    QTemporaryDir dir;
    QStringList table;
    for (int s = 0; s < voice::snd::Count; ++s) {
        table << dir.filePath(QStringLiteral("s%1.wav").arg(s));
        if (!writeToneWav(table.last(), fileSec, 200 + 20 * s)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(table.last()));
            return 1;
        }
    }
    voice::SoundMain sm;
    sm.LoadSoundTables(table, table, table);
    sm.setPlayer(platform::makeVoicePlayer());

    QElapsedTimer clock;
    clock.start();
    std::vector<double> ends, sounds;
    QObject::connect(sm.mci(), &platform::VoicePlayer::done, [&](quint64) {
        // A completion comes once the file has sounded: it is also the end of its sound.
        ends.push_back(clock.nsecsElapsed() / 1e6);
        sounds.push_back(ends.back());
    });
    auto watch = [] {};
    std::vector<double> gaps, firstSound, soundGaps, soundFirst;
    qsizetype threads = 0, files = 0; // after the first calls
    for (int c = 0; c < calls; ++c) {
        if (c == 3) {
            threads = entries("/proc/self/task");
            files = entries("/proc/self/fd");
        }
        watch();
        ends.clear();
        sounds.clear();
        const double called = clock.nsecsElapsed() / 1e6;
        // A full call: notification, "number", 4 digits, "counter", 1 digit, "floor", 1 digit: 10 files.
        sm.PlayFormatNewNotify(QStringLiteral(" 2%1").arg(c, 4, 10, QLatin1Char('0')), voice::LangViet);
        sm.PlayCallNewModify(QStringLiteral(" 2%1    3").arg(c, 4, 10, QLatin1Char('0')), voice::LangViet);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            watch(); // a repeated file may bring a second pipeline
            if (ends.size() >= 10 && (sounds.size() >= 10 || c == 0)) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        if (c > 0 && sounds.size() != 10) {
            std::fprintf(stderr, "call %d: %zu ends of sound, expected 10\n", c, sounds.size());
            return 1;
        }
        if (ends.size() != 10) {
            std::fprintf(stderr, "call %d: %zu completions, expected 10\n", c, ends.size());
            return 1;
        }
        if (c == 0) { // the first call loads every file; it is reported apart
            std::printf("first call (files loaded on the way): to first sound %.1f ms, longest gap %.1f ms\n",
                        ends[0] - fileSec * 1000 - called, [&] {
                            double m = 0;
                            for (size_t i = 1; i < ends.size(); ++i)
                                m = std::max(m, ends[i] - ends[i - 1] - fileSec * 1000);
                            return m;
                        }());
            QEventLoop rest;
            QTimer::singleShot(300, &rest, &QEventLoop::quit);
            rest.exec();
            continue;
        }
        firstSound.push_back(ends[0] - fileSec * 1000 - called);
        soundFirst.push_back(sounds[0] - fileSec * 1000 - called);
        for (size_t i = 1; i < ends.size(); ++i) {
            gaps.push_back(ends[i] - ends[i - 1] - fileSec * 1000);
            soundGaps.push_back(sounds[i] - sounds[i - 1] - fileSec * 1000);
        }
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            for (size_t i = 1; i < ends.size(); ++i)
                std::printf("  call %d file %zu: completion gap %.1f, sound gap %.1f\n", c, i,
                            ends[i] - ends[i - 1] - fileSec * 1000,
                            sounds[i] - sounds[i - 1] - fileSec * 1000);
        QEventLoop rest;
        QTimer::singleShot(300, &rest, &QEventLoop::quit);
        rest.exec();
    }
    std::printf("threads %lld, open files %lld after 3 calls; %lld and %lld at the end\n", (long long)threads,
                (long long)files, (long long)entries("/proc/self/task"), (long long)entries("/proc/self/fd"));
    std::printf("then %d calls of 10 files of %.0f ms on the gstreamer player\n", calls - 1, fileSec * 1000);
    std::printf("gap between files:      median %.1f ms, 90%% %.1f ms, max %.1f ms (%zu gaps, "
                "end of sound to end of sound)\n",
                percentile(soundGaps, 0.5), percentile(soundGaps, 0.9), percentile(soundGaps, 1.0),
                soundGaps.size());
    std::printf("call to first sound:    median %.1f ms, max %.1f ms (first end of sound less its length)\n",
                percentile(soundFirst, 0.5), percentile(soundFirst, 1.0));
    std::printf(
        "between completions:    median %.1f ms, 90%% %.1f ms, max %.1f ms (less the file's length)\n",
        percentile(gaps, 0.5), percentile(gaps, 0.9), percentile(gaps, 1.0));
    std::printf("call to first completion less its length: median %.1f ms, max %.1f ms\n",
                percentile(firstSound, 0.5), percentile(firstSound, 1.0));
    return 0;
}
