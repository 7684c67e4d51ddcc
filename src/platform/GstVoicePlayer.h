#pragma once

#include "platform/VoicePlayer.h"

#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace platform {

class VoiceWorker;

// The announcement player over GStreamer. It keeps two pipelines (playbin),
// made at their first file and used again for every other: the one the open
// file plays in, and the other, where prepare() readies the next file (its
// pipeline made and at rest, the file named; playbin links the sink, and so
// reaches the sound server, only when the file starts), so that its play()
// starts within some milliseconds. The next file is not prerolled (paused with its first
// samples at the sink): a PulseAudio sink's clock runs from the moment its
// stream is made, so a file that waited paused would sound only that long
// after its play().
//
// The pipelines live on a thread of the player's own (VoiceWorker): every
// GStreamer call that may wait for the sound server runs there, and the
// commands given on the window thread are posted to it and return at once.
// The mode is kept on the window thread from the commands given; the worker
// reports each file's end back through the event queue.
//
// A file's done() is raised on the pipeline's end of stream, which the audio
// sink posts only once it has played out its last sample: the next file never
// cuts this one short, and a sound waiting for the chain starts after it. A
// play whose sound does not advance for StallMs has ended. A worker held in
// one GStreamer call for HangMs (a sound server that stopped answering) is
// left to itself: the play it held ends, and a new worker takes the files on
// the silent output until the server answers again.
//
// Files are matched by path and by what the file system says of them (inode,
// size, modification time): a file rewritten since it was readied is readied
// again at its open(), and a file that failed is tried again at its next one.
//
// The sound goes to the sound server (PulseAudio, or PipeWire through its
// PulseAudio service; PULSE_SERVER is honoured). Where none answers, or after
// its sink failed, the files play on a fake sink at their real pace, every end
// reported, and the server is asked again every reprobe period; once it
// answers, every pipeline moves to it at its next file.
class GstVoicePlayer : public VoicePlayer {
    Q_OBJECT
public:
    explicit GstVoicePlayer(QObject* parent = nullptr);
    ~GstVoicePlayer() override; // waits for the worker at most ShutdownMs

    void setFileName(const QString& name) override { fileName_ = name; }
    QString fileName() const override { return fileName_; }
    void prepare(const QString& name) override;
    void open() override;
    quint64 play() override;
    void prev() override;
    void close() override;
    int mode() const override;

    // The audio sink the pipelines play on ("pulsesink", or "fakesink" with
    // no sound server); empty before the first file.
    QString sinkName() const;

    // With no sound server, how often the player asks again (a station started
    // before the sound server has its voice once the server is up).
    void setReprobeMs(qint64 ms);

    static constexpr qint64 StallMs = 3000;   // a play whose sound does not advance this long has ended
    static constexpr qint64 HangMs = 2500;    // one step of the worker held this long: the server hangs
    static constexpr qint64 AnswerMs = 1500;  // how long the sound server is given to answer a probe
    static constexpr qint64 ShutdownMs = 250; // how long the destructor waits for the worker

    struct Stamp {
        quint64 dev = 0, ino = 0;
        qint64 size = -1, mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    friend class VoiceWorker;
    void post(std::function<void(VoiceWorker&)> task);
    void onEnded(quint64 token, bool failed); // from the worker
    void checkWorker();
    void finish();

    std::shared_ptr<VoiceWorker> worker_;
    QString fileName_;
    QString openPath_; // the open file (absolute) and its stamp
    Stamp openStamp_;
    qint64 reprobeMs_ = 30000;
    bool open_ = false;
    quint64 plays_ = 0;
    quint64 playing_ = 0; // the play() under way, 0 when none
    quint64 token_ = 0;   // the play the worker was told of (playing_ may have moved on since)

    QTimer* watch_; // watches the worker while it has work
};

} // namespace platform
