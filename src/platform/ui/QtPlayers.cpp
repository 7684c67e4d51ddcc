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

QtVoicePlayer::QtVoicePlayer(QObject* parent) : VoicePlayer(parent) {}

QtVoicePlayer::~QtVoicePlayer() = default;

QtVoicePlayer::Loaded& QtVoicePlayer::playerFor(const QUrl& url) {
    auto it = loaded_.find(url);
    if (it == loaded_.end()) {
        if (int(loaded_.size()) >= MaxLoaded) { // let the longest unused one go
            auto oldest = loaded_.begin();
            for (auto i = loaded_.begin(); i != loaded_.end(); ++i)
                if (i->second.player != player_ && i->second.lastUse < oldest->second.lastUse) oldest = i;
            if (oldest->second.player != player_) {
                oldest->second.player->deleteLater();
                oldest->second.output->deleteLater();
                loaded_.erase(oldest);
            }
        }
        auto* p = new QMediaPlayer(this);
        auto* out = new QAudioOutput(this);
        p->setAudioOutput(out);
        connect(p, &QMediaPlayer::mediaStatusChanged, this, [this, p](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia) finishPlay(p);
            if (s == QMediaPlayer::InvalidMedia) failPlay(p);
        });
        connect(p, &QMediaPlayer::errorOccurred, this, [this, p](QMediaPlayer::Error e, const QString& text) {
            if (e == QMediaPlayer::NoError) return;
            qCWarning(lcPlayer) << "player error on" << p->source() << ':' << text;
            failPlay(p);
        });
        p->setSource(url);
        it = loaded_.emplace(url, Loaded{p, out, 0}).first;
    }
    it->second.lastUse = ++uses_;
    return it->second;
}

void QtVoicePlayer::open() {
    current_ = 0;
    if (player_) player_->stop();
    player_ = nullptr;
    open_ = false;
    const QUrl url = fileUrl(fileName_);
    if (url.isEmpty()) {
        if (!fileName_.isEmpty()) qCWarning(lcPlayer) << "no sound file" << fileName_;
        return;
    }
    Loaded& l = playerFor(url);
    if (l.player->mediaStatus() == QMediaPlayer::InvalidMedia) {
        qCWarning(lcPlayer) << "cannot play" << fileName_;
        return;
    }
    player_ = l.player;
    open_ = true;
    if (player_->position() != 0) player_->setPosition(0);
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
    if (open_ && player_->position() != 0) player_->setPosition(0);
}

void QtVoicePlayer::close() {
    current_ = 0;
    open_ = false;
    if (player_) player_->stop();
    player_ = nullptr;
}

int QtVoicePlayer::mode() const {
    if (!open_) return NotOpen;
    return current_ ? Playing : Stopped;
}

void QtVoicePlayer::finishPlay(QMediaPlayer* from) {
    if (from != player_ || !current_) return;
    const quint64 id = current_;
    current_ = 0;
    postDone(id);
}

void QtVoicePlayer::failPlay(QMediaPlayer* from) {
    if (from != player_) return;
    qCWarning(lcPlayer) << "cannot play" << fileName_;
    open_ = false;
    finishPlay(from);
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
