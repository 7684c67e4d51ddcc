/*
 * Plays sound files for the sound window through QMediaPlayer and QAudioOutput, behind the
 * MediaPlayer interface. setFileName must come first. An existing file gets the Qt player ready
 * and leaves the control Stopped. A missing file leaves it Closed, and play, pause and stop then
 * do nothing. The player's status and error signals feed back into the same state_: a natural end
 * moves Playing to Stopped and queues endOfStream, and an unplayable file or a player error moves
 * it to Closed. makeMediaPlayer returns a Qt player unless a factory has been installed.
 */
#include "QtPlayers.h"

#include "platform/Logging.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A function-local static, so the factory exists at first use whatever the order of static
// initialisation.
MediaPlayerFactory& mediaFactory() {
    static MediaPlayerFactory f;
    return f;
}

// The local file a name stands for, or an empty URL when there is no such file.
QUrl fileUrl(const QString& name) {
    const QFileInfo info(name);
    // An empty name or a name that is not a regular file gives an empty URL; a relative name is
    // resolved against the working directory by absoluteFilePath.
    if (name.isEmpty() || !info.isFile()) return {};
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

} // namespace

std::unique_ptr<MediaPlayer> makeMediaPlayer() {
    if (mediaFactory()) return mediaFactory()();
    return std::make_unique<QtMediaPlayer>();
}

void setMediaPlayerFactory(MediaPlayerFactory f) {
    mediaFactory() = std::move(f);
}

// ------------------------------------------------------------------ media player

QtMediaPlayer::QtMediaPlayer(QObject* parent) : MediaPlayer(parent) {}

QtMediaPlayer::~QtMediaPlayer() = default;

void QtMediaPlayer::ensurePlayer() {
    // Made at the first file: each player is a pipeline whose bus the event
    // loop watches at every pass, and many stations never play music.
    if (player_) return;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    // volume_ is in centibels; dividing by 2000 turns it into a linear gain, e.g. -2000 gives
    // 10^-1 = 0.1 and 0 gives 1.0.
    output_->setVolume(float(std::pow(10.0, volume_ / 2000.0)));
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        // Only an end reached while Playing counts; the signal is queued so that listeners run
        // after this slot returns and may set a new file.
        if (s == QMediaPlayer::EndOfMedia && state_ == Playing) {
            state_ = Stopped;
            QMetaObject::invokeMethod(
                this, [this] { emit endOfStream(); }, Qt::QueuedConnection);
        } else if (s == QMediaPlayer::InvalidMedia) {
            qCWarning(lcPlayer).noquote() << "cannot play" << ('"' + platform::escapedText(fileName_) + '"');
            state_ = Closed;
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
        if (e == QMediaPlayer::NoError) return;
        qCWarning(lcPlayer).noquote()
            << "player error on" << ('"' + platform::escapedText(fileName_) + '"') << ':' << text;
        state_ = Closed;
    });
}

void QtMediaPlayer::setFileName(const QString& name) {
    fileName_ = name;
    const QUrl url = fileUrl(name);
    if (url.isEmpty()) {
        if (!name.isEmpty())
            qCWarning(lcPlayer).noquote() << "no sound file" << ('"' + platform::escapedText(name) + '"');
        // The old source is cleared so that a missing file can never go on playing the previous
        // one.
        if (player_) {
            player_->stop();
            player_->setSource(QUrl());
        }
        // state_ leaves Closed only after ensurePlayer has run, which is why play, pause and stop
        // may use player_ once they have checked the state.
        state_ = Closed;
        return;
    }
    ensurePlayer();
    player_->stop();
    player_->setSource(url);
    state_ = Stopped;
}

void QtMediaPlayer::play() {
    if (state_ == Closed) return;
    // After a natural end Qt keeps the position at the end, so it is rewound first and play()
    // starts the file again.
    if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) player_->setPosition(0);
    player_->play();
    state_ = Playing;
}

void QtMediaPlayer::pause() {
    if (state_ != Playing) return;
    player_->pause();
    state_ = Paused;
}

void QtMediaPlayer::stop() {
    if (state_ == Closed) return;
    player_->stop();
    state_ = Stopped;
}

void QtMediaPlayer::setVolume(int centiBel) {
    // Positive values are clamped to 0, so the gain never goes above 1.0.
    volume_ = std::min(centiBel, 0);
    if (output_) output_->setVolume(float(std::pow(10.0, volume_ / 2000.0)));
}

} // namespace platform
