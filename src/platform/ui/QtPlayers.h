#pragma once

#include "platform/MediaPlayer.h"
#include "platform/VoicePlayer.h"

#include <QElapsedTimer>
#include <QUrl>

#include <array>
#include <vector>

#include <functional>
#include <map>
#include <memory>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;
class QTimer;

namespace platform {

// The announcement player over QMediaPlayer (gstreamer backend: without a
// sound device it plays into a fake sink at the real pace and still reports
// the end of every file). Each player is a pipeline with its own threads, so
// only MaxLoaded are kept (the one playing, one sounding its last samples, the
// next file, a spare for a repeat), made once: a player takes another file
// from memory (the file read whole, fed as a device), which makes no new
// pipeline. Players are rewound and paused at their start as soon as they
// end, so a file played again while still loaded starts at once.
//
// A started pipeline sounds its first sample some milliseconds after play()
// (its start latency, measured on every file). So that the next file's sound
// follows this one's without a pause, a file's done() is raised when what is
// left of it to sound is no longer than that latency: its last samples are
// then under way, and they play out while the next file starts. Such a file
// is not stopped by "Close" or by opening the next one; it rewinds itself when
// it ends, and a second player of the same file serves a repeat in the meantime.
// A file whose sound stops advancing completes after StallMs all the same, so
// a chain never hangs on it.
class QtVoicePlayer : public VoicePlayer {
    Q_OBJECT
public:
    explicit QtVoicePlayer(QObject* parent = nullptr);
    ~QtVoicePlayer() override;

    void setFileName(const QString& name) override { fileName_ = name; }
    QString fileName() const override { return fileName_; }
    void prepare(const QString& name) override;
    void open() override;
    quint64 play() override;
    void prev() override;
    void close() override;
    int mode() const override;

    // The start latency the completions are raised ahead by (ms): the least of
    // the latest measurements, 0 before the first.
    qint64 lead() const { return lead_; }

    static constexpr int MaxLoaded = 4;       // players kept (more only while all are busy)
    static constexpr qint64 MaxLeadMs = 100;  // a measured start latency is taken up to this
    static constexpr qint64 StallMs = 2000;   // no progress for this long ends a play
    static constexpr int PrepareDelayMs = 50; // a prepared file's player is made this much later

private:
    struct Voice {
        QMediaPlayer* player;
        QAudioOutput* output;
        QBuffer* buffer; // the file's bytes the pipeline reads
        QUrl url;
        quint64 lastUse = 0;
        bool tail = false;    // done() raised, its last samples still sounding
        qint64 tailSince = 0; // when (ms on clock_)
    };
    Voice* idleVoice(const QUrl& url);
    bool hasSpare(const QUrl& url) const;
    void prepareOne();
    Voice* createVoice(const QUrl& url);
    Voice* reuseVoice(const QUrl& url);
    void load(Voice& v, const QUrl& url);
    Voice* acquire(const QUrl& url);
    Voice* voiceOf(QMediaPlayer* p) const;
    void rewind(Voice& v);
    void armCheck(qint64 ms);
    void checkEnd();
    void noteLatency(qint64 ms);
    void onEndOfMedia(QMediaPlayer* p);
    void onFailure(QMediaPlayer* p);
    void finishPlay(bool early);
    void postDone(quint64 id);

    std::vector<std::unique_ptr<Voice>> voices_;
    Voice* voice_ = nullptr; // the open file's player
    QString fileName_;
    bool open_ = false;
    quint64 plays_ = 0;
    quint64 uses_ = 0;
    quint64 current_ = 0; // the play() under way, 0 when none

    std::vector<QUrl> toPrepare_;
    QTimer* prepareTimer_;

    // Watching the play under way for its end.
    QTimer* check_;
    QElapsedTimer clock_;
    qint64 playedAt_ = 0;     // when play() started the pipeline
    bool measurable_ = false; // no seek since then: start latency can be read
    qint64 lastPos_ = -1;
    qint64 progressAt_ = 0; // when the position last moved
    std::array<qint64, 8> latencies_{};
    int latencyCount_ = 0;
    qint64 lead_ = 0;
};

// A media player control over QMediaPlayer.
class QtMediaPlayer : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(QObject* parent = nullptr);
    ~QtMediaPlayer() override;

    void setFileName(const QString& name) override;
    QString fileName() const override { return fileName_; }
    void play() override;
    void pause() override;
    void stop() override;
    int playState() const override { return state_; }
    void setVolume(int centiBel) override;
    int volume() const override { return volume_; }

private:
    void ensurePlayer();

    QMediaPlayer* player_ = nullptr; // made at the first file
    QAudioOutput* output_ = nullptr;
    QString fileName_;
    int state_ = Closed;
    int volume_ = 0;
};

// The players the voice windows make; tests install fakes.
using VoicePlayerFactory = std::function<std::unique_ptr<VoicePlayer>()>;
using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
std::unique_ptr<VoicePlayer> makeVoicePlayer();
std::unique_ptr<MediaPlayer> makeMediaPlayer();
void setVoicePlayerFactory(VoicePlayerFactory factory); // empty restores the Qt players
void setMediaPlayerFactory(MediaPlayerFactory factory);

} // namespace platform
