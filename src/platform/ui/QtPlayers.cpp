#include "QtPlayers.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

#include <cmath>

Q_LOGGING_CATEGORY(lcPlayer, "quintaro.player")

namespace platform {

namespace {

VoicePlayerFactory& voiceFactory() {
    static VoicePlayerFactory f;
    return f;
}
MediaPlayerFactory& mediaFactory() {
    static MediaPlayerFactory f;
    return f;
}

// The local file a name stands for, or an empty URL when there is no such file.
QUrl fileUrl(const QString& name) {
    const QFileInfo info(name);
    if (name.isEmpty() || !info.isFile()) return {};
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

} // namespace

std::unique_ptr<VoicePlayer> makeVoicePlayer() {
    if (voiceFactory()) return voiceFactory()();
    return std::make_unique<QtVoicePlayer>();
}

std::unique_ptr<MediaPlayer> makeMediaPlayer() {
    if (mediaFactory()) return mediaFactory()();
    return std::make_unique<QtMediaPlayer>();
}

void setVoicePlayerFactory(VoicePlayerFactory f) {
    voiceFactory() = std::move(f);
}
void setMediaPlayerFactory(MediaPlayerFactory f) {
    mediaFactory() = std::move(f);
}

// ------------------------------------------------------------------ voice player

QtVoicePlayer::QtVoicePlayer(QObject* parent)
    : VoicePlayer(parent), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) finishPlay();
        if (s == QMediaPlayer::InvalidMedia) {
            qCWarning(lcPlayer) << "cannot play" << fileName_;
            open_ = false;
            finishPlay();
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
        if (e == QMediaPlayer::NoError) return;
        qCWarning(lcPlayer) << "player error on" << fileName_ << ':' << text;
        open_ = false;
        finishPlay();
    });
}

QtVoicePlayer::~QtVoicePlayer() = default;

void QtVoicePlayer::open() {
    current_ = 0;
    const QUrl url = fileUrl(fileName_);
    if (url.isEmpty()) {
        if (!fileName_.isEmpty()) qCWarning(lcPlayer) << "no sound file" << fileName_;
        open_ = false;
        player_->setSource(QUrl());
        return;
    }
    open_ = true;
    if (player_->source() == url) {
        player_->setPosition(0);
        return;
    }
    player_->setSource(url);
}

quint64 QtVoicePlayer::play() {
    const quint64 id = ++plays_;
    if (!open_) {
        postDone(id); // a failed command still completes, so the chain goes on
        return id;
    }
    if (current_) { // already playing: the one completion now answers this play
        current_ = id;
        return id;
    }
    current_ = id;
    if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) player_->setPosition(0);
    player_->play();
    return id;
}

void QtVoicePlayer::prev() {
    if (open_) player_->setPosition(0);
}

void QtVoicePlayer::close() {
    current_ = 0;
    open_ = false;
    player_->stop();
}

int QtVoicePlayer::mode() const {
    if (!open_) return NotOpen;
    return current_ ? Playing : Stopped;
}

void QtVoicePlayer::finishPlay() {
    if (!current_) return;
    const quint64 id = current_;
    current_ = 0;
    postDone(id);
}

void QtVoicePlayer::postDone(quint64 id) {
    QMetaObject::invokeMethod(
        this, [this, id] { emit done(id); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ media player

QtMediaPlayer::QtMediaPlayer(QObject* parent)
    : MediaPlayer(parent), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && state_ == Playing) {
            state_ = Stopped;
            QMetaObject::invokeMethod(
                this, [this] { emit endOfStream(); }, Qt::QueuedConnection);
        } else if (s == QMediaPlayer::InvalidMedia) {
            qCWarning(lcPlayer) << "cannot play" << fileName_;
            state_ = Closed;
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
        if (e == QMediaPlayer::NoError) return;
        qCWarning(lcPlayer) << "player error on" << fileName_ << ':' << text;
        state_ = Closed;
    });
}

QtMediaPlayer::~QtMediaPlayer() = default;

void QtMediaPlayer::setFileName(const QString& name) {
    fileName_ = name;
    player_->stop();
    const QUrl url = fileUrl(name);
    if (url.isEmpty()) {
        if (!name.isEmpty()) qCWarning(lcPlayer) << "no sound file" << name;
        player_->setSource(QUrl());
        state_ = Closed;
        return;
    }
    player_->setSource(url);
    state_ = Stopped;
}

void QtMediaPlayer::play() {
    if (state_ == Closed) return;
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
    volume_ = std::min(centiBel, 0);
    output_->setVolume(float(std::pow(10.0, volume_ / 2000.0)));
}

} // namespace platform
