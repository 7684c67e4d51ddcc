#pragma once

#include "platform/MediaPlayer.h"
#include "platform/VoicePlayer.h"

#include <QUrl>

#include <functional>
#include <map>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace platform {

// The announcement player over QMediaPlayer (gstreamer backend: without a
// sound device it plays into a fake sink at the real pace and still reports
// the end of every file). An announcement is a row of short files from a small
// set, so each file keeps its own loaded player: opening a file played before
// costs no new pipeline, which keeps the gap between two files small.
class QtVoicePlayer : public VoicePlayer {
    Q_OBJECT
public:
    explicit QtVoicePlayer(QObject* parent = nullptr);
    ~QtVoicePlayer() override;

    void setFileName(const QString& name) override { fileName_ = name; }
    QString fileName() const override { return fileName_; }
    void open() override;
    quint64 play() override;
    void prev() override;
    void close() override;
    int mode() const override;

    static constexpr int MaxLoaded = 64; // loaded files kept at most

private:
    struct Loaded {
        QMediaPlayer* player;
        QAudioOutput* output;
        quint64 lastUse;
    };
    Loaded& playerFor(const QUrl& url);
    void finishPlay(QMediaPlayer* from);
    void failPlay(QMediaPlayer* from);
    void postDone(quint64 id);

    std::map<QUrl, Loaded> loaded_;
    QMediaPlayer* player_ = nullptr; // the open file's player
    QString fileName_;
    bool open_ = false;
    quint64 plays_ = 0;
    quint64 uses_ = 0;
    quint64 current_ = 0; // the play() under way, 0 when none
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
    QMediaPlayer* player_;
    QAudioOutput* output_;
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
