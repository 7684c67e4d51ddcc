#include "GstVoicePlayer.h"

#include "platform/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gst/gst.h>
#include <sys/stat.h>

#include <optional>

namespace platform {

namespace {

VoicePlayerFactory& voiceFactory() {
    static VoicePlayerFactory f;
    return f;
}

bool initGstreamer() {
    static const bool ok = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) return true;
        qCWarning(lcPlayer) << "GStreamer cannot start:" << (error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return false;
    }();
    return ok;
}

std::optional<GstVoicePlayer::Stamp> stampOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return GstVoicePlayer::Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                                 qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QString absolute(const QString& name) {
    return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

QString logName(const QString& path) {
    return escapedText(path);
}

// The sound server's sink, or a fake sink that keeps the real pace. With
// `probe` the server is asked first and `name` says which it is; otherwise
// `name` (from an earlier probe) chooses.
GstElement* makeSink(QString& name, bool probe) {
    if (probe || name == QLatin1String("pulsesink")) {
        if (GstElement* pulse = gst_element_factory_make("pulsesink", nullptr)) {
            gst_object_ref_sink(pulse);
            // The stream's buffer on the server ("buffer-time") holds a whole
            // announcement file. pulsesink writes every sample at its own
            // place in the stream, and starts the stream only once the buffer
            // the server granted is full or the file has ended; the server
            // drops what is written for a place it has played already. With
            // the default 200 ms (150 ms granted) a 200 ms file started with
            // 170 ms written, and a streaming thread held up longer than what
            // was left (every core busy with another program) lost the rest:
            // the file was cut short, its end on time. With 2 s (granted:
            // 2 s less the sink's own latency) a file that fits is on the
            // server whole before it starts, and a busy machine can only start
            // it later; a longer one has that much slack. The start is no
            // later for it: the stream starts when the decoder has given the
            // file's last samples or filled the buffer, milliseconds after
            // play() on an idle machine, as before. Left as it is: now and then
            // (seen under heavy load) the sink's clock runs on while its
            // stream waits to start, and the end of stream, taken from that
            // clock, comes as soon as the last samples are written; a thread
            // held up that long before the stream starts has the file end
            // before it sounds, whatever the buffer.
            constexpr gint64 BufferUs = 2000000;
            g_object_set(pulse, "client-name", "quintaro", "buffer-time", BufferUs, nullptr);
            bool reached = true;
            if (probe) {
                reached = gst_element_set_state(pulse, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
                gst_element_set_state(pulse, GST_STATE_NULL);
            }
            if (reached) {
                name = QStringLiteral("pulsesink");
                return pulse;
            }
            gst_object_unref(pulse);
        }
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            qCInfo(lcPlayer) << "no sound server answers; the voice plays on a silent output";
    }
    GstElement* fake = gst_element_factory_make("fakesink", nullptr);
    if (!fake) return nullptr;
    gst_object_ref_sink(fake);
    g_object_set(fake, "sync", TRUE, nullptr);
    name = QStringLiteral("fakesink");
    return fake;
}

constexpr guint PlayFlagAudio = 0x2; // playbin: audio only (no video, no subtitles)

} // namespace

struct BusRelay {
    static GstBusSyncReply handle(GstBus*, GstMessage* message, gpointer pipeline) {
        GstVoicePlayer::relay(message, *static_cast<GstVoicePlayer::Pipeline*>(pipeline));
        // Kept on the bus and taken off it on the window thread: GStreamer 1.22
        // loses memory (about 50 KB a file) when a sync handler drops them.
        return GST_BUS_PASS;
    }
};

std::unique_ptr<VoicePlayer> makeVoicePlayer() {
    if (voiceFactory()) return voiceFactory()();
    return std::make_unique<GstVoicePlayer>();
}

void setVoicePlayerFactory(VoicePlayerFactory f) {
    voiceFactory() = std::move(f);
}

GstVoicePlayer::GstVoicePlayer(QObject* parent) : VoicePlayer(parent), watch_(new QTimer(this)) {
    watch_->setInterval(500);
    connect(watch_, &QTimer::timeout, this, &GstVoicePlayer::checkProgress);
    clock_.start();
}

GstVoicePlayer::~GstVoicePlayer() {
    for (auto& p : pipes_)
        if (p) destroy(*p);
}

QString GstVoicePlayer::sinkName() const {
    return sink_;
}

GstVoicePlayer::Pipeline& GstVoicePlayer::pipeline(int i) {
    auto& p = pipes_[size_t(i)];
    if (!p) {
        p = std::make_unique<Pipeline>();
        p->owner = this;
        p->index = i;
    }
    return *p;
}

void GstVoicePlayer::build(Pipeline& p) {
    if (!initGstreamer()) return;
    p.bin = gst_element_factory_make("playbin", nullptr);
    if (!p.bin) {
        qCWarning(lcPlayer) << "GStreamer has no playbin (gstreamer1.0-plugins-base missing?)";
        return;
    }
    gst_object_ref_sink(p.bin);
    g_object_set(p.bin, "flags", PlayFlagAudio, nullptr);
    // The sound server is asked at the first pipeline, after a failure of its
    // sink, and now and then while none answered.
    const bool probe = sink_.isEmpty() || (sink_ == QLatin1String("fakesink") && reprobeDue());
    if (probe) probedAt_ = clock_.elapsed();
    const QString before = sink_;
    if (GstElement* sink = makeSink(sink_, probe)) {
        g_object_set(p.bin, "audio-sink", sink, nullptr);
        gst_object_unref(sink);
    }
    p.sink = sink_;
    if (before == QLatin1String("fakesink") && sink_ == QLatin1String("pulsesink"))
        qCInfo(lcPlayer) << "a sound server answers now; the voice plays on it";
    if (probe) qCDebug(lcPlayer) << "the voice plays on" << sink_;
    GstBus* bus = gst_element_get_bus(p.bin);
    gst_bus_set_sync_handler(bus, &BusRelay::handle, &p, nullptr);
    gst_object_unref(bus);
}

void GstVoicePlayer::destroy(Pipeline& p) {
    p.state = Pipeline::Empty;
    if (!p.bin) return;
    gst_element_set_state(p.bin, GST_STATE_NULL); // its threads have ended when this returns
    ++p.serial;                                   // nothing older is posted any more
    GstBus* bus = gst_element_get_bus(p.bin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_bus_set_flushing(bus, TRUE); // its messages go with it
    gst_object_unref(bus);
    gst_object_unref(p.bin);
    p.bin = nullptr;
}

// Back to rest, its playbin kept: no file open, no stream on the sound server.
void GstVoicePlayer::rest(Pipeline& p) {
    p.state = Pipeline::Empty;
    if (!p.bin) return;
    if (gst_element_set_state(p.bin, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) destroy(p);
    ++p.serial; // its threads have stopped: nothing older is posted any more
}

bool GstVoicePlayer::reprobeDue() const {
    return clock_.elapsed() - probedAt_ >= reprobeMs_;
}

bool GstVoicePlayer::load(Pipeline& p, const QString& path, const Stamp& stamp) {
    rest(p);
    // A pipeline on the silent output is made again once the server may be up.
    if (p.bin && p.sink == QLatin1String("fakesink") && reprobeDue()) destroy(p);
    if (!p.bin) build(p);
    p.path = path;
    p.stamp = stamp;
    p.lastUse = ++uses_;
    if (!p.bin) {
        p.state = Pipeline::Failed;
        return false;
    }
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), &error);
    if (!uri) {
        qCWarning(lcPlayer) << "cannot play" << logName(path) << ':' << (error ? error->message : "");
        if (error) g_error_free(error);
        p.state = Pipeline::Failed;
        return false;
    }
    g_object_set(p.bin, "uri", uri, nullptr);
    g_free(uri);
    // Made ready (the sound server's sink open, the file named), not paused:
    // a sound server's sink prerolled ahead of its play would place the file
    // the time it waited after its start, behind a silence that long.
    if (gst_element_set_state(p.bin, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcPlayer) << "cannot play" << logName(path) << "on pipeline" << p.index;
        p.state = Pipeline::Failed;
        return false;
    }
    p.state = Pipeline::Loaded;
    return true;
}

void GstVoicePlayer::start(Pipeline& p) {
    p.lastUse = ++uses_;
    if (gst_element_set_state(p.bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcPlayer) << "cannot play" << logName(p.path) << "on pipeline" << p.index;
        p.state = Pipeline::Failed;
        return;
    }
    p.state = Pipeline::Playing;
}

int GstVoicePlayer::findLoaded(const QString& path, const Stamp& stamp, int except) const {
    for (int i = 0; i < Pipelines; ++i) {
        const auto& p = pipes_[size_t(i)];
        if (i != except && p && p->state == Pipeline::Loaded && p->path == path && p->stamp == stamp)
            return i;
    }
    return -1;
}

// The pipeline a new file goes into: not `except`, one at rest rather than
// one holding a prepared file, the one unused longest.
int GstVoicePlayer::freePipeline(int except) {
    int best = -1;
    auto rank = [this](int i) {
        const auto& p = pipes_[size_t(i)];
        return !p ? 0 : p->state == Pipeline::Loaded ? 2 : 1;
    };
    for (int i = 0; i < Pipelines; ++i) {
        if (i == except) continue;
        if (best < 0 || rank(i) < rank(best) ||
            (rank(i) == rank(best) && pipes_[size_t(i)] && pipes_[size_t(best)] &&
             pipes_[size_t(i)]->lastUse < pipes_[size_t(best)]->lastUse))
            best = i;
    }
    return best;
}

void GstVoicePlayer::prepare(const QString& name) {
    const QString path = absolute(name);
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp || findLoaded(path, *stamp, current_) >= 0) return;
    const int i = freePipeline(current_);
    qCDebug(lcPlayer) << "pipeline" << i << "prepares" << logName(path);
    load(pipeline(i), path, *stamp);
}

void GstVoicePlayer::open() {
    close();
    const QString path = absolute(fileName_);
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp) {
        if (!fileName_.isEmpty()) qCWarning(lcPlayer) << "no sound file" << logName(fileName_);
        return;
    }
    int i = findLoaded(path, *stamp, -1);
    if (i >= 0) {
        qCDebug(lcPlayer) << "pipeline" << i << "opens" << logName(path) << "(prepared)";
    } else {
        i = freePipeline(-1);
        qCDebug(lcPlayer) << "pipeline" << i << "opens" << logName(path) << "(loaded now)";
        if (!load(pipeline(i), path, *stamp)) return;
    }
    current_ = i;
    open_ = true;
    pipeline(i).lastUse = ++uses_;
}

quint64 GstVoicePlayer::play() {
    const quint64 id = ++plays_;
    auto failed = [this, id](const char* why) {
        qCDebug(lcPlayer) << "play" << id << "of" << logName(fileName_) << "failed:" << why;
        open_ = false;
        QMetaObject::invokeMethod(
            this, [this, id] { emit done(id); }, Qt::QueuedConnection); // the chain goes on
        return id;
    };
    if (!open_ || current_ < 0) return failed("no file open");
    if (playing_) { // already playing: its one completion now answers this play
        playing_ = id;
        return id;
    }
    Pipeline& p = pipeline(current_);
    if (p.state != Pipeline::Loaded) { // played before, or failed: loaded again from its start
        const std::optional<Stamp> stamp = stampOf(p.path);
        if (!stamp || !load(p, p.path, *stamp)) return failed("cannot load");
    }
    start(p);
    if (p.state != Pipeline::Playing) return failed("cannot start");
    qCDebug(lcPlayer) << "pipeline" << p.index << "plays" << logName(p.path) << "as play" << id;
    playing_ = id;
    lastPos_ = -1;
    progressAt_ = clock_.elapsed();
    watch_->start();
    return id;
}

void GstVoicePlayer::prev() {
    if (!open_ || current_ < 0) return;
    Pipeline& p = pipeline(current_);
    if (p.state == Pipeline::Playing) {
        gst_element_seek_simple(p.bin, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
    } else if (p.state == Pipeline::Ended) {
        scheduleTidy(); // at rest in a moment; its next play loads it from the start
    }
}

void GstVoicePlayer::close() {
    watch_->stop();
    playing_ = 0;
    open_ = false;
    if (current_ < 0) return;
    Pipeline& p = pipeline(current_);
    current_ = -1;
    if (p.state == Pipeline::Playing) {
        qCDebug(lcPlayer) << "pipeline" << p.index << "stopped while playing" << logName(p.path);
        rest(p); // silent at once, and no end follows
    } else if (p.state == Pipeline::Ended || p.state == Pipeline::Failed) {
        scheduleTidy(); // after the step that closed it: the next file starts first
    }
}

int GstVoicePlayer::mode() const {
    if (!open_) return NotOpen;
    return playing_ ? Playing : Stopped;
}

void GstVoicePlayer::scheduleTidy() {
    if (tidyPending_) return;
    tidyPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            tidyPending_ = false;
            tidy();
        },
        Qt::QueuedConnection);
}

// Pipelines whose file has ended or failed go back to rest: they hold no
// file and no stream on the sound server.
void GstVoicePlayer::tidy() {
    for (auto& p : pipes_)
        if (p && (p->state == Pipeline::Ended || p->state == Pipeline::Failed)) rest(*p);
}

void GstVoicePlayer::checkProgress() {
    if (!playing_ || current_ < 0) {
        watch_->stop();
        return;
    }
    Pipeline& p = pipeline(current_);
    gint64 pos = -1;
    const qint64 now = clock_.elapsed();
    if (gst_element_query_position(p.bin, GST_FORMAT_TIME, &pos) && pos != lastPos_) {
        lastPos_ = pos;
        progressAt_ = now;
        return;
    }
    if (now - progressAt_ <= StallMs) return;
    qCWarning(lcPlayer) << "the sound of" << logName(p.path) << "stopped at" << (pos / 1000000)
                        << "ms; taken as ended";
    rest(p);
    finish(playing_);
}

void GstVoicePlayer::finish(quint64 id) {
    watch_->stop();
    playing_ = 0;
    if (id) emit done(id);
}

// Called on GStreamer's threads: what the window thread needs is posted to it.
void GstVoicePlayer::relay(GstMessage* message, Pipeline& p) {
    GstVoicePlayer* owner = p.owner;
    const int index = p.index;
    const quint64 serial = p.serial.load();
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        QMetaObject::invokeMethod(
            owner, [owner, index, serial] { owner->onEnd(index, serial); }, Qt::QueuedConnection);
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = QString::fromUtf8(error ? error->message : "unknown error");
        if (error) g_error_free(error);
        GstElement* sink = nullptr;
        g_object_get(p.bin, "audio-sink", &sink, nullptr);
        const bool sinkError = sink && gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(sink));
        if (sink) gst_object_unref(sink);
        QMetaObject::invokeMethod(
            owner,
            [owner, index, serial, text, sinkError] { owner->onError(index, serial, text, sinkError); },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    if (!p.draining.exchange(true))
        QMetaObject::invokeMethod(
            owner, [owner, index] { owner->drain(index); }, Qt::QueuedConnection);
}

// Takes every message off a pipeline's bus (what matters was relayed as it came).
void GstVoicePlayer::drain(int index) {
    Pipeline& p = *pipes_[size_t(index)];
    p.draining = false;
    if (!p.bin) return;
    GstBus* bus = gst_element_get_bus(p.bin);
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
    gst_object_unref(bus);
}

void GstVoicePlayer::onEnd(int index, quint64 serial) {
    Pipeline& p = *pipes_[size_t(index)];
    if (p.serial != serial || p.state != Pipeline::Playing) return;
    p.state = Pipeline::Ended;
    if (index != current_) {
        scheduleTidy();
        return;
    }
    qCDebug(lcPlayer) << "pipeline" << index << "ended" << logName(p.path) << "(play" << playing_ << ')';
    finish(playing_);
}

void GstVoicePlayer::onError(int index, quint64 serial, const QString& text, bool sinkError) {
    Pipeline& p = *pipes_[size_t(index)];
    if (p.serial != serial || p.state == Pipeline::Failed) return;
    qCWarning(lcPlayer).noquote() << "cannot play" << logName(p.path) << ':' << escapedText(text);
    // A playbin that met an error is not used again: its threads are ended now,
    // so nothing of the failed file is posted later, and the next file gets a
    // new one. After an error of the sink the sound server is asked again.
    if (sinkError) sink_.clear();
    destroy(p);
    p.state = Pipeline::Failed;
    if (index != current_) return; // tried again when it is opened
    open_ = false;
    current_ = -1;
    scheduleTidy();
    finish(playing_);
}

} // namespace platform
