#pragma once

#include "platform/VoicePlayer.h"

#include <QElapsedTimer>
#include <QString>

#include <array>
#include <atomic>
#include <memory>

class QTimer;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace platform {

// The announcement player over GStreamer. It keeps two pipelines (playbin),
// made at their first file and used again for every other: the one the open
// file plays in, and the other, where prepare() readies the next file (the
// sound server's sink open, the file named), so that its play() starts within
// some milliseconds. The next file is not prerolled (paused with its first
// samples at the sink): a PulseAudio sink's clock runs from the moment its
// stream is made, so a file that waited paused would sound only that long
// after its play().
//
// A file's done() is raised on the pipeline's end of stream, which the audio
// sink posts only once it has played out its last sample: the next file never
// cuts this one short, and a sound waiting for the chain starts after it.
//
// Files are matched by path and by what the file system says of them (inode,
// size, modification time): a file rewritten since it was readied is readied
// again at its open(), and a file that failed is tried again at its next one.
//
// The sound goes to the sound server (PulseAudio, or PipeWire through its
// PulseAudio service; PULSE_SERVER is honoured). Where none answers it plays
// on a fake sink at the real pace, and every end is still reported.
class GstVoicePlayer : public VoicePlayer {
    Q_OBJECT
public:
    explicit GstVoicePlayer(QObject* parent = nullptr);
    ~GstVoicePlayer() override;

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

    // With no sound server, how often a pipeline about to take a file asks
    // again (a station started before the sound server has its voice once the
    // server is up).
    void setReprobeMs(qint64 ms) { reprobeMs_ = ms; }

    static constexpr int Pipelines = 2;
    static constexpr qint64 StallMs = 3000; // a play whose sound does not advance this long has ended

    struct Stamp {
        quint64 dev = 0, ino = 0;
        qint64 size = -1, mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    struct Pipeline {
        GstElement* bin = nullptr;
        std::atomic<bool> draining{false}; // a drain() of its bus is on its way
        std::atomic<quint64> serial{0}; // bumped when its playbin goes: messages of an older file are dropped
        enum State { Empty, Loaded, Playing, Ended, Failed } state = Empty;
        QString sink; // the audio sink it was built with
        QString path; // absolute
        Stamp stamp;
        quint64 lastUse = 0;
        GstVoicePlayer* owner = nullptr;
        int index = 0;
    };

    Pipeline& pipeline(int i);
    bool reprobeDue() const;
    void build(Pipeline& p);
    void destroy(Pipeline& p);
    void rest(Pipeline& p);
    bool load(Pipeline& p, const QString& path, const Stamp& stamp);
    void start(Pipeline& p);
    int findLoaded(const QString& path, const Stamp& stamp, int except) const;
    int freePipeline(int except);
    void scheduleTidy();
    void tidy();
    void checkProgress();
    void finish(quint64 id);

    friend struct BusRelay;
    static void relay(GstMessage* message, Pipeline& p); // on GStreamer's threads
    void drain(int index);
    void onEnd(int index, quint64 serial);
    void onError(int index, quint64 serial, const QString& text, bool sinkError);

    std::array<std::unique_ptr<Pipeline>, Pipelines> pipes_;
    QString fileName_;
    QString sink_; // the audio sink the sound server's last answer chose
    qint64 probedAt_ = 0;
    qint64 reprobeMs_ = 30000;
    int current_ = -1; // the open file's pipeline
    bool open_ = false;
    quint64 plays_ = 0;
    quint64 playing_ = 0; // the play() under way, 0 when none
    quint64 uses_ = 0;
    bool tidyPending_ = false;

    QTimer* watch_;
    QElapsedTimer clock_;
    qint64 lastPos_ = -1;
    qint64 progressAt_ = 0;
};

} // namespace platform
