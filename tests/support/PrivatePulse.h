#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// What a listener hears, for tests and benchmarks of the real players: a
// private PulseAudio daemon (a null sink), a recorder of that sink's monitor,
// and a tone analysis of the recording.

// A PulseAudio daemon run as this process's child, with a null sink as its
// default sink. Its socket, runtime and state folders, and the HOME and XDG
// folders it sees, are in a temporary folder, so it never meets the user's
// sound server. start() points this process at it (PULSE_SERVER), so players
// made afterwards play into it. The daemon dies with this process.
class PrivatePulse {
public:
    static constexpr int Rate = 48000; // the null sink's rate: mono, 16-bit
    static constexpr const char* Monitor = "null.monitor";

    PrivatePulse();
    ~PrivatePulse(); // stops it

    // Starts the daemon and waits until it answers. False with error() when
    // it cannot (a program missing, the daemon failing or not answering).
    // Started again, it listens on the same socket (a server that comes back).
    bool start(int timeoutMs = 20000);
    void stop();
    bool running() const;
    // Sends the daemon a signal (SIGSTOP: it hangs; SIGCONT; SIGKILL: it dies,
    // and is reaped before this returns). False when it is not running.
    bool signal(int sig);
    QString error() const { return error_; }
    QString server() const { return server_; } // "unix:<socket>"
    QString log() const;                       // the daemon's output so far

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> daemon_;
    QString server_;
    QString error_;
    QByteArray oldServer_;
    bool hadServer_ = false;
};

// Records the null sink's monitor (raw s16le mono at PrivatePulse::Rate)
// through parec, handing the samples to `onSamples` as they come (the event
// loop must run). Sample n of the recording sounded n / Rate seconds after
// the recording began.
class PulseRecorder {
public:
    using Consumer = std::function<void(const qint16* samples, qsizetype count)>;
    PulseRecorder(const PrivatePulse& server, Consumer onSamples);
    ~PulseRecorder(); // stops it

    // Starts parec and waits until the first samples come. False with error().
    bool start(int timeoutMs = 10000);
    // Stops parec; the samples still on their way are handed over first.
    void stop();
    QString error() const { return error_; }
    qint64 samples() const { return samples_; } // handed over since start()
    double ms() const { return samples_ * 1000.0 / PrivatePulse::Rate; }

private:
    void drain();

    const PrivatePulse& server_;
    Consumer consume_;
    std::unique_ptr<QProcess> parec_;
    QByteArray carry_; // an odd byte left from the last read
    qint64 samples_ = 0;
    QString error_;
};

// One stretch of time where a tone was heard, in ms from the start of the recording.
struct ToneSegment {
    int tone = 0; // index into the analyser's frequencies
    double startMs = 0;
    double lengthMs = 0;
    double endMs() const { return startMs + lengthMs; }
};

// A Goertzel filter per 20 ms window for each of a set of tones. A window
// holds a tone when its level there is at least Present of the level of the
// tone sounding through the whole window (the tones' peak sample value is
// given). Frequencies should be multiples of 50 Hz (a whole number of cycles
// per window: a tone then leaves nothing in the other tones' filters over a
// full window) and at least 150 Hz apart (a window the tone only partly
// fills leaks at most about a tenth of its level into a filter 3 bins away).
// The edges of a segment are placed within its window by the level of the
// partly filled windows at either end (the level of a tone at its own
// frequency grows with the samples of it in the window), so lengths are
// good to a few ms, not just to the window.
class ToneAnalyser {
public:
    static constexpr int WindowMs = 20;
    static constexpr int WindowSamples = PrivatePulse::Rate * WindowMs / 1000;
    static constexpr double Present = 0.5;
    static constexpr double Floor = 0.15; // below this a level is leakage, not the tone

    ToneAnalyser(std::vector<int> frequencies, double peak);

    void feed(const qint16* samples, qsizetype count);
    qint64 windows() const { return first_ + qint64(levels_.size()); } // analysed since the start
    // Windows at the end of what was analysed with no tone present.
    int silentWindowsAtEnd() const;
    // The segments of the windows kept, every tone, in order of start.
    std::vector<ToneSegment> segments() const;
    // The segments, then forgets the windows analysed (for long recordings).
    std::vector<ToneSegment> takeSegments();
    const std::vector<int>& frequencies() const { return freqs_; }

private:
    std::vector<int> freqs_;
    std::vector<double> coeff_;
    double full_; // a full window's Goertzel magnitude for the peak
    std::vector<qint16> pending_;
    qint64 first_ = 0;                      // index of levels_.front()
    std::deque<std::vector<float>> levels_; // per window, per tone: 0 silent .. 1 full
};

// What was heard of a sequence of entries, each a tone of one file length.
// Consecutive entries of one tone may be heard as one run; a run of one tone
// stands for the k consecutive expected entries of that tone. Runs heard are
// aligned with the runs expected (longest common subsequence), so a lost
// entry or one out of order shows as a run missing or unexpected.
struct HeardRun {
    int tone = -1;
    int entries = 1;        // expected entries of the run (0: heard, not expected)
    bool heard = false;     // found in the recording
    double startMs = 0;     // first sound of the run
    double endMs = 0;       // last sound of the run
    double heardMs = 0;     // total time the tone was heard in the run
    int pieces = 0;         // segments the run was heard in
    double gapBeforeMs = 0; // from the end of the previous heard run (negative: overlap)
};
std::vector<HeardRun> alignHeard(const std::vector<int>& expectedTones, std::vector<ToneSegment> heard);

// A compact table of the runs, for a failure message or a report.
QString describeRuns(const std::vector<HeardRun>& runs, const QStringList& toneNames, double fileMs);
QString describeSegments(const std::vector<ToneSegment>& segments, const QStringList& toneNames);
