#pragma once

#include "platform/MediaPlayer.h"
#include "platform/VoicePlayer.h"

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace platform {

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

// The media players the sound window makes; tests install fakes.
using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
std::unique_ptr<MediaPlayer> makeMediaPlayer();
void setMediaPlayerFactory(MediaPlayerFactory factory); // empty restores the Qt players

} // namespace platform
