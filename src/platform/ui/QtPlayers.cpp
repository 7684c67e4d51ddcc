#include "QtPlayers.h"

#include "platform/Logging.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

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
    : VoicePlayer(parent), prepareTimer_(new QTimer(this)), check_(new QTimer(this)) {
    prepareTimer_->setSingleShot(true);
    connect(prepareTimer_, &QTimer::timeout, this, &QtVoicePlayer::prepareOne);
    check_->setSingleShot(true);
    check_->setTimerType(Qt::PreciseTimer);
    connect(check_, &QTimer::timeout, this, &QtVoicePlayer::checkEnd);
    clock_.start();
}

QtVoicePlayer::~QtVoicePlayer() = default;

QtVoicePlayer::Voice* QtVoicePlayer::voiceOf(QMediaPlayer* p) const {
    for (const auto& v : voices_)
        if (v->player == p) return v.get();
    return nullptr;
}

void QtVoicePlayer::rewind(Voice& v) {
    if (v.player->position() != 0 || v.player->mediaStatus() == QMediaPlayer::EndOfMedia)
        v.player->setPosition(0);
}

// The loaded player of `url` at rest the longest (not the open file's), if any.
QtVoicePlayer::Voice* QtVoicePlayer::idleVoice(const QUrl& url) {
    const qint64 now = clock_.elapsed();
    Voice* found = nullptr;
    for (const auto& v : voices_) {
        if (v->url != url || v.get() == voice_) continue;
        if (v->tail && now - v->tailSince > StallMs) { // its end never came: take it back
            qCWarning(lcPlayer).noquote()
                << "no end reported for" << ('"' + platform::escapedText(url.toString()) + '"')
                << "; stopped";
            v->tail = false;
            v->player->stop();
            rewind(*v);
        }
        if (!v->tail && (!found || v->lastUse < found->lastUse)) found = v.get();
    }
    return found;
}

// A player of `url` that is free: loaded and at rest, or a new one.
QtVoicePlayer::Voice* QtVoicePlayer::acquire(const QUrl& url) {
    Voice* found = idleVoice(url);
    if (!found) found = reuseVoice(url);
    found->lastUse = ++uses_;
    return found;
}

// A player of `url` other than the open file's, at rest or about to be.
bool QtVoicePlayer::hasSpare(const QUrl& url) const {
    for (const auto& v : voices_)
        if (v->url == url && v.get() != voice_) return true;
    return false;
}

void QtVoicePlayer::prepare(const QString& name) {
    const QUrl url = fileUrl(name);
    if (url.isEmpty() || hasSpare(url)) return;
    if (std::find(toPrepare_.begin(), toPrepare_.end(), url) == toPrepare_.end()) toPrepare_.push_back(url);
    if (!prepareTimer_->isActive()) prepareTimer_->start(PrepareDelayMs);
}

// Making a player takes the event loop some milliseconds: one at a time, away from the start of a file.
void QtVoicePlayer::prepareOne() {
    while (!toPrepare_.empty()) {
        const QUrl url = toPrepare_.front();
        toPrepare_.erase(toPrepare_.begin());
        if (hasSpare(url)) continue;
        reuseVoice(url)->lastUse = ++uses_;
        break;
    }
    if (!toPrepare_.empty()) prepareTimer_->start(PrepareDelayMs);
}

QtVoicePlayer::Voice* QtVoicePlayer::createVoice(const QUrl& url) {
    auto* p = new QMediaPlayer(this);
    auto* out = new QAudioOutput(this);
    p->setAudioOutput(out);
    connect(p, &QMediaPlayer::mediaStatusChanged, this, [this, p](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) onEndOfMedia(p);
        if (s == QMediaPlayer::InvalidMedia) onFailure(p);
    });
    connect(p, &QMediaPlayer::errorOccurred, this, [this, p](QMediaPlayer::Error e, const QString& text) {
        if (e == QMediaPlayer::NoError) return;
        qCWarning(lcPlayer).noquote()
            << "player error on" << ('"' + platform::escapedText(p->source().toString()) + '"') << ':'
            << text;
        onFailure(p);
    });
    voices_.push_back(std::make_unique<Voice>(Voice{p, out, new QBuffer(this), {}}));
    Voice* v = voices_.back().get();
    load(*v, url);
    return v;
}

// The file is read whole and played from memory: the player keeps its
// pipeline for the new file, and holds no file open.
void QtVoicePlayer::load(Voice& v, const QUrl& url) {
    v.url = url;
    v.tail = false;
    v.player->stop();
    v.player->setSourceDevice(nullptr);
    QFile file(url.toLocalFile());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    v.buffer->close();
    v.buffer->setData(bytes);
    v.buffer->open(QIODevice::ReadOnly);
    v.player->setSourceDevice(v.buffer, url);
}

// A player for `url`: the longest unused one at rest is loaded with it, or a
// new one is made while fewer than MaxLoaded exist (or none is at rest).
QtVoicePlayer::Voice* QtVoicePlayer::reuseVoice(const QUrl& url) {
    const qint64 now = clock_.elapsed();
    Voice* oldest = nullptr;
    for (const auto& v : voices_) {
        if (v.get() == voice_) continue;
        if (v->tail && now - v->tailSince > StallMs) { // its end never came: take it back
            qCWarning(lcPlayer).noquote()
                << "no end reported for" << ('"' + platform::escapedText(v->url.toString()) + '"')
                << "; stopped";
            v->tail = false;
            v->player->stop();
        }
        if (!v->tail && (!oldest || v->lastUse < oldest->lastUse)) oldest = v.get();
    }
    if (!oldest || int(voices_.size()) < MaxLoaded) return createVoice(url);
    load(*oldest, url);
    return oldest;
}

void QtVoicePlayer::open() {
    check_->stop();
    if (voice_ && current_ && !voice_->tail) voice_->player->stop();
    current_ = 0;
    voice_ = nullptr;
    open_ = false;
    const QUrl url = fileUrl(fileName_);
    if (url.isEmpty()) {
        if (!fileName_.isEmpty())
            qCWarning(lcPlayer).noquote()
                << "no sound file" << ('"' + platform::escapedText(fileName_) + '"');
        return;
    }
    Voice* v = acquire(url);
    if (v->player->mediaStatus() == QMediaPlayer::InvalidMedia) {
        qCWarning(lcPlayer).noquote() << "cannot play" << ('"' + platform::escapedText(fileName_) + '"');
        return;
    }
    voice_ = v;
    open_ = true;
    rewind(*v);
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
    if (voice_->tail) { // the file is still sounding its end: a second player takes the repeat
        Voice* v = acquire(voice_->url);
        if (v->player->mediaStatus() == QMediaPlayer::InvalidMedia) {
            open_ = false;
            voice_ = nullptr;
            postDone(id);
            return id;
        }
        voice_ = v;
        rewind(*v);
    }
    current_ = id;
    if (voice_->player->mediaStatus() == QMediaPlayer::EndOfMedia) voice_->player->setPosition(0);
    voice_->player->play();
    playedAt_ = clock_.elapsed();
    progressAt_ = playedAt_;
    lastPos_ = -1;
    // The start latency is read only on a player that was loaded, at its start, when told to play.
    const QMediaPlayer::MediaStatus status = voice_->player->mediaStatus();
    measurable_ = voice_->player->position() == 0 &&
                  (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia);
    const qint64 length = voice_->player->duration();
    // First look shortly before the expected end, so the start latency is read before it counts.
    armCheck(length > 0 ? length - lead_ - 10 : 20);
    return id;
}

void QtVoicePlayer::prev() {
    if (!open_ || voice_->tail) return; // a file sounding its end rewinds itself when it ends
    if (voice_->player->position() != 0) {
        voice_->player->setPosition(0);
        measurable_ = false;
    }
}

void QtVoicePlayer::close() {
    check_->stop();
    if (voice_ && current_ && !voice_->tail) voice_->player->stop();
    current_ = 0;
    open_ = false;
    voice_ = nullptr;
}

int QtVoicePlayer::mode() const {
    if (!open_) return NotOpen;
    return current_ ? Playing : Stopped;
}

void QtVoicePlayer::armCheck(qint64 ms) {
    check_->start(int(std::clamp<qint64>(ms, 1, 250))); // at least every 250 ms, to see a stall
}

void QtVoicePlayer::noteLatency(qint64 ms) {
    latencies_[size_t(latencyCount_++ % int(latencies_.size()))] = std::clamp<qint64>(ms, 0, MaxLeadMs);
    const int n = std::min(latencyCount_, int(latencies_.size()));
    lead_ = *std::min_element(latencies_.begin(), latencies_.begin() + n);
}

void QtVoicePlayer::checkEnd() {
    if (!current_ || !voice_) return;
    const qint64 now = clock_.elapsed();
    const qint64 length = voice_->player->duration();
    const qint64 pos = voice_->player->position();
    if (pos != lastPos_) {
        lastPos_ = pos;
        progressAt_ = now;
    } else if (now - progressAt_ > StallMs) {
        qCWarning(lcPlayer).noquote() << "sound of" << ('"' + platform::escapedText(fileName_) + '"')
                                      << "stopped at" << pos << "ms; taken as ended";
        voice_->player->stop();
        finishPlay(false);
        return;
    }
    if (length <= 0 || pos <= 0) { // not loaded or not sounding yet
        armCheck(length > 0 ? 5 : 20);
        return;
    }
    if (measurable_ && pos < length) {
        noteLatency(now - playedAt_ - pos);
        measurable_ = false;
    }
    const qint64 left = length - pos;
    if (left <= lead_) {
        finishPlay(true);
        return;
    }
    armCheck(left - lead_);
}

void QtVoicePlayer::onEndOfMedia(QMediaPlayer* p) {
    Voice* v = voiceOf(p);
    if (!v) return;
    const bool playing = v == voice_ && current_ && !v->tail;
    v->tail = false;
    rewind(*v); // ready at its start for the next time
    if (playing) finishPlay(false);
}

void QtVoicePlayer::onFailure(QMediaPlayer* p) {
    Voice* v = voiceOf(p);
    if (!v) return;
    v->tail = false;
    if (v != voice_) return;
    qCWarning(lcPlayer).noquote() << "cannot play" << ('"' + platform::escapedText(fileName_) + '"');
    const quint64 id = current_;
    check_->stop();
    current_ = 0;
    open_ = false;
    voice_ = nullptr;
    if (id) postDone(id);
}

void QtVoicePlayer::finishPlay(bool early) {
    check_->stop();
    const quint64 id = current_;
    current_ = 0;
    if (early) {
        voice_->tail = true;
        voice_->tailSince = clock_.elapsed();
    }
    postDone(id);
}

void QtVoicePlayer::postDone(quint64 id) {
    QMetaObject::invokeMethod(
        this, [this, id] { emit done(id); }, Qt::QueuedConnection);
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
    output_->setVolume(float(std::pow(10.0, volume_ / 2000.0)));
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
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
        if (player_) {
            player_->stop();
            player_->setSource(QUrl());
        }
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
    if (output_) output_->setVolume(float(std::pow(10.0, volume_ / 2000.0)));
}

} // namespace platform
