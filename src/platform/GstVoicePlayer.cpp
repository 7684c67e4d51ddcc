#include "GstVoicePlayer.h"

#include "platform/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gst/gst.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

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

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QString PulseSink = QStringLiteral("pulsesink");
const QString FakeSink = QStringLiteral("fakesink");

// Asks the sound server (makeSink's probe) on a thread of its own and waits
// for its answer at most `waitMs`: a server that hangs holds only that thread,
// and while it does, the server is taken as absent without asking again.
// The sink the answer chose, `name` saying which; null with no answer.
GstElement* askServer(QString& name, qint64 waitMs) {
    struct Answer {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        GstElement* sink = nullptr;
        QString name;
    };
    static std::atomic<bool> asking{false};
    if (asking.exchange(true)) return nullptr;
    auto answer = std::make_shared<Answer>();
    std::thread([answer] {
        QString n;
        GstElement* sink = makeSink(n, true);
        asking = false;
        std::lock_guard lock(answer->m);
        if (answer->abandoned) {
            if (sink) gst_object_unref(sink);
            return;
        }
        answer->sink = sink;
        answer->name = n;
        answer->done = true;
        answer->cv.notify_all();
    }).detach();
    std::unique_lock lock(answer->m);
    if (!answer->cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return answer->done; })) {
        answer->abandoned = true;
        return nullptr;
    }
    name = answer->name;
    return answer->sink;
}

bool fromSink(GstElement* bin, GstMessage* message) {
    GstElement* sink = nullptr;
    g_object_get(bin, "audio-sink", &sink, nullptr);
    const bool yes = sink && gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(sink));
    if (sink) gst_object_unref(sink);
    return yes;
}

QString errorText(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error && error->message ? error->message : "no reason given");
    if (error) g_error_free(error);
    return text;
}

} // namespace

// The player's own thread and the pipelines it drives. Tasks come from the
// window thread (the player's commands) and from GStreamer's threads (bus
// messages), in order; results go back to the player through its event queue.
// A worker the player has left (held in a hung sound server) ends once its
// call returns, and reports nothing more.
class VoiceWorker {
public:
    using Stamp = GstVoicePlayer::Stamp;
    using Task = std::function<void(VoiceWorker&)>;
    static constexpr int Pipelines = 2;
    static constexpr int TidyMs = 200;

    VoiceWorker(GstVoicePlayer* owner, qint64 reprobeMs, bool silent) : owner_(owner), reprobeMs_(reprobeMs) {
        if (silent) { // a server that hung is asked again only after the reprobe period
            sink_ = shownSink_ = FakeSink;
            probedAt_ = nowMs();
        }
    }
    ~VoiceWorker() {
        if (spare_) gst_object_unref(spare_);
    }

    static std::shared_ptr<VoiceWorker> start(GstVoicePlayer* owner, qint64 reprobeMs, bool silent) {
        auto w = std::make_shared<VoiceWorker>(owner, reprobeMs, silent);
        std::thread([w] { w->run(); }).detach();
        return w;
    }

    // --- on any thread ---
    void post(Task task) {
        std::lock_guard lock(m_);
        tasks_.push_back(std::move(task));
        wake_.notify_one();
    }
    // How long the step under way has run; 0 when the worker waits.
    qint64 heldMs() const {
        const qint64 since = busySince_;
        return since ? nowMs() - since : 0;
    }
    bool idle() const {
        std::lock_guard lock(m_);
        return tasks_.empty() && busySince_ == 0;
    }
    QString sink() const {
        std::lock_guard lock(m_);
        return shownSink_;
    }
    // The player is done with it: it ends as soon as it can, its pipelines closed.
    void leave() {
        std::lock_guard lock(m_);
        owner_ = nullptr;
        quit_ = true;
        wake_.notify_one();
    }
    bool leaving() const {
        std::lock_guard lock(m_);
        return quit_;
    }
    bool waitEnded(qint64 ms) {
        std::unique_lock lock(m_);
        return endedCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended_; });
    }

    // --- the commands, on the worker ---
    void setReprobeMs(qint64 ms) { reprobeMs_ = ms; }
    void prepare(const QString& path, const Stamp& stamp);
    void open(const QString& path, const Stamp& stamp);
    void play(quint64 token);
    void prev();
    void close();

    static GstBusSyncReply relay(GstBus*, GstMessage* message, gpointer pipeline); // on GStreamer's threads

private:
    struct Pipeline {
        GstElement* bin = nullptr;
        std::atomic<bool> draining{false}; // a drain() of its bus is on its way
        // Bumped when its playbin stops: messages of an older file are dropped.
        std::atomic<quint64> serial{0};
        // The play its end answers: the bus relay tells the player at once.
        std::atomic<quint64> token{0};
        enum State { Empty, Loaded, Playing, Ended, Failed } state = Empty;
        bool sounding = false; // reached PLAYING with its file
        QString sink;          // the audio sink it was built with
        QString path;          // absolute
        Stamp stamp;
        quint64 lastUse = 0;
        VoiceWorker* owner = nullptr;
        int index = 0;
    };
    struct Failure {
        QString text;
        bool sink = false; // the audio sink failed (the sound server)
    };

    void run();
    void report(quint64 token, bool failed);
    void showSink();

    Pipeline& pipeline(int i);
    void reaskIfDue();
    void lose(const QString& reason);
    bool serverFailed(const Pipeline& p, bool sinkError);
    void build(Pipeline& p);
    void destroy(Pipeline& p);
    void rest(Pipeline& p);
    Failure failureOf(Pipeline& p);
    bool load(Pipeline& p, const QString& path, const Stamp& stamp);
    bool start(Pipeline& p);
    bool begin(Pipeline& p);
    int findLoaded(const QString& path, const Stamp& stamp, int except) const;
    int freePipeline(int except);
    void scheduleTidy();
    void tidy();
    void checkProgress();
    void finish(bool failed);

    void drain(int index);
    void onSounding(int index, quint64 serial);
    void onEnd(int index, quint64 serial);
    void onError(int index, quint64 serial, const QString& text, bool sinkError);

    // Shared with the window thread and GStreamer's threads.
    mutable std::mutex m_;
    std::condition_variable wake_, endedCv_;
    std::deque<Task> tasks_;
    bool quit_ = false, ended_ = false;
    GstVoicePlayer* owner_;
    QString shownSink_;
    std::atomic<qint64> busySince_{0};

    // The worker's own.
    std::array<std::unique_ptr<Pipeline>, Pipelines> pipes_;
    QString sink_;                // the audio sink new pipelines get
    GstElement* spare_ = nullptr; // the sink the last probe made, for the next pipeline
    qint64 probedAt_ = 0;
    qint64 reprobeMs_;
    int current_ = -1;  // the open file's pipeline
    quint64 token_ = 0; // the play under way, 0 when none
    quint64 uses_ = 0;
    bool tidyPending_ = false;
    std::chrono::steady_clock::time_point tidyAt_;
    bool watching_ = false; // the stall watchdog runs
    std::chrono::steady_clock::time_point tickAt_;
    qint64 lastPos_ = -1;
    qint64 progressAt_ = 0;
};

void VoiceWorker::run() {
    initGstreamer(); // the first of the day may scan the plugins: not a step the hang watch times
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_);
    auto step = [&](const std::function<void()>& f) {
        busySince_ = nowMs();
        lock.unlock();
        f();
        lock.lock();
        busySince_ = 0;
    };
    while (!quit_) {
        if (!tasks_.empty()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            step([&] { task(*this); });
            continue;
        }
        const Clock::time_point due = std::min(watching_ ? tickAt_ : Clock::time_point::max(),
                                               tidyPending_ ? tidyAt_ : Clock::time_point::max());
        if (due == Clock::time_point::max()) {
            wake_.wait(lock);
        } else if (wake_.wait_until(lock, due) == std::cv_status::timeout && tasks_.empty() && !quit_) {
            step([&] {
                const Clock::time_point now = Clock::now();
                if (tidyPending_ && now >= tidyAt_) tidy();
                if (watching_ && now >= tickAt_) checkProgress();
            });
        }
    }
    lock.unlock();
    for (auto& p : pipes_)
        if (p) destroy(*p);
    lock.lock();
    ended_ = true;
    endedCv_.notify_all();
}

void VoiceWorker::report(quint64 token, bool failed) {
    std::lock_guard lock(m_);
    if (!owner_ || !token) return;
    GstVoicePlayer* owner = owner_;
    QMetaObject::invokeMethod(
        owner, [owner, token, failed] { owner->onEnded(token, failed); }, Qt::QueuedConnection);
}

void VoiceWorker::showSink() {
    std::lock_guard lock(m_);
    shownSink_ = sink_;
}

VoiceWorker::Pipeline& VoiceWorker::pipeline(int i) {
    auto& p = pipes_[size_t(i)];
    if (!p) {
        p = std::make_unique<Pipeline>();
        p->owner = this;
        p->index = i;
    }
    return *p;
}

// The sound server is asked at the first file, and every reprobe period while
// the voice plays on the silent output.
void VoiceWorker::reaskIfDue() {
    if (sink_ == PulseSink || (!sink_.isEmpty() && nowMs() - probedAt_ < reprobeMs_)) return;
    probedAt_ = nowMs();
    const QString before = sink_;
    QString name = FakeSink;
    GstElement* sink = initGstreamer() ? askServer(name, GstVoicePlayer::AnswerMs) : nullptr;
    if (spare_) gst_object_unref(spare_);
    spare_ = sink;
    sink_ = name;
    showSink();
    if (before == FakeSink && sink_ == PulseSink)
        qCInfo(lcPlayer) << "a sound server answers now; the voice plays on it";
    if (before != sink_) qCDebug(lcPlayer).noquote() << "the voice plays on" << sink_;
}

// The sound server's sink failed: the files play on the silent output until
// the server answers again.
void VoiceWorker::lose(const QString& reason) {
    if (sink_ != PulseSink) return;
    qCWarning(lcPlayer).noquote() << "the sound server failed (" + escapedText(reason) +
                                         "); the voice plays on a silent output until it answers again";
    sink_ = FakeSink;
    probedAt_ = nowMs();
    if (spare_) gst_object_unref(spare_);
    spare_ = nullptr;
    showSink();
}

// Whether a failure of a file on the server's sink is the server's: an error
// of the sink itself, or one of an element upstream (the decoder's "internal
// data stream error", as a dead server's sink refuses the data before it posts
// its own) while the server no longer answers.
bool VoiceWorker::serverFailed(const Pipeline& p, bool sinkError) {
    if (p.sink != PulseSink) return false;
    if (sinkError) return true;
    QString name;
    GstElement* sink = askServer(name, GstVoicePlayer::AnswerMs);
    if (sink) gst_object_unref(sink);
    return name != PulseSink;
}

void VoiceWorker::build(Pipeline& p) {
    if (!initGstreamer()) return;
    p.bin = gst_element_factory_make("playbin", nullptr);
    if (!p.bin) {
        qCWarning(lcPlayer) << "GStreamer has no playbin (gstreamer1.0-plugins-base missing?)";
        return;
    }
    gst_object_ref_sink(p.bin);
    g_object_set(p.bin, "flags", PlayFlagAudio, nullptr);
    GstElement* sink = spare_;
    spare_ = nullptr;
    if (!sink) sink = makeSink(sink_, false);
    if (sink) {
        g_object_set(p.bin, "audio-sink", sink, nullptr);
        gst_object_unref(sink);
    }
    p.sink = sink_;
    GstBus* bus = gst_element_get_bus(p.bin);
    gst_bus_set_sync_handler(bus, &VoiceWorker::relay, &p, nullptr);
    gst_object_unref(bus);
}

void VoiceWorker::destroy(Pipeline& p) {
    p.state = Pipeline::Empty;
    p.token = 0;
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
void VoiceWorker::rest(Pipeline& p) {
    p.state = Pipeline::Empty;
    p.token = 0;
    if (!p.bin) return;
    if (gst_element_set_state(p.bin, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) destroy(p);
    ++p.serial; // its threads have stopped: nothing older is posted any more
}

// Why a state change failed: the first error its elements posted (taken off
// the bus); an audio sink whose own change failed is the culprit even when it
// posted none.
VoiceWorker::Failure VoiceWorker::failureOf(Pipeline& p) {
    std::optional<Failure> f;
    GstBus* bus = gst_element_get_bus(p.bin);
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        if (!f) f = Failure{errorText(message), fromSink(p.bin, message)};
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    GstElement* sink = nullptr;
    g_object_get(p.bin, "audio-sink", &sink, nullptr);
    if (sink) {
        if (GST_STATE_RETURN(sink) == GST_STATE_CHANGE_FAILURE) {
            if (!f) f = Failure{p.sink + QStringLiteral(" failed, giving no reason")};
            f->sink = true;
        }
        gst_object_unref(sink);
    }
    return f ? *f : Failure{QStringLiteral("no element gave a reason")};
}

bool VoiceWorker::load(Pipeline& p, const QString& path, const Stamp& stamp) {
    rest(p);
    // A pipeline is made again on the sink chosen since it was built.
    if (p.bin && p.sink != sink_) destroy(p);
    if (!p.bin) build(p);
    p.path = path;
    p.stamp = stamp;
    p.lastUse = ++uses_;
    p.sounding = false;
    if (!p.bin) {
        p.state = Pipeline::Failed;
        return false;
    }
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), &error);
    if (!uri) {
        qCWarning(lcPlayer).noquote() << "pipeline" << p.index << "cannot load" << logName(path) + ':'
                                      << escapedText(QString::fromUtf8(error ? error->message : ""));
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
        const Failure f = failureOf(p);
        qCWarning(lcPlayer).noquote()
            << "pipeline" << p.index << "cannot load" << logName(path) + ':' << escapedText(f.text);
        const QString on = p.sink;
        if (serverFailed(p, f.sink)) lose(f.text);
        destroy(p);
        p.state = Pipeline::Failed;
        return on != sink_ && load(p, path, stamp); // once more on the silent output
    }
    p.state = Pipeline::Loaded;
    return true;
}

bool VoiceWorker::start(Pipeline& p) {
    p.lastUse = ++uses_;
    p.token = token_;
    if (gst_element_set_state(p.bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const Failure f = failureOf(p);
        qCWarning(lcPlayer).noquote()
            << "pipeline" << p.index << "cannot start" << logName(p.path) + ':' << escapedText(f.text);
        if (serverFailed(p, f.sink)) lose(f.text);
        destroy(p);
        p.state = Pipeline::Failed;
        return false;
    }
    p.state = Pipeline::Playing;
    return true;
}

// Loads the pipeline's file again where it is not ready on today's sink, and
// starts it; a start the server's sink failed is tried once more on the
// silent output.
bool VoiceWorker::begin(Pipeline& p) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (p.state != Pipeline::Loaded || p.sink != sink_) {
            const std::optional<Stamp> stamp = stampOf(p.path);
            if (!stamp || !load(p, p.path, *stamp)) return false;
        }
        const QString on = p.sink;
        if (start(p)) return true;
        if (on == sink_) return false;
    }
    return false;
}

int VoiceWorker::findLoaded(const QString& path, const Stamp& stamp, int except) const {
    for (int i = 0; i < Pipelines; ++i) {
        const auto& p = pipes_[size_t(i)];
        if (i != except && p && p->state == Pipeline::Loaded && p->sink == sink_ && p->path == path &&
            p->stamp == stamp)
            return i;
    }
    return -1;
}

// The pipeline a new file goes into: not `except`, one at rest rather than
// one holding a prepared file, the one unused longest.
int VoiceWorker::freePipeline(int except) {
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

void VoiceWorker::prepare(const QString& path, const Stamp& stamp) {
    reaskIfDue();
    if (findLoaded(path, stamp, current_) >= 0) return;
    const int i = freePipeline(current_);
    qCDebug(lcPlayer).noquote() << "pipeline" << i << "prepares" << logName(path);
    load(pipeline(i), path, stamp);
}

void VoiceWorker::open(const QString& path, const Stamp& stamp) {
    close();
    reaskIfDue();
    int i = findLoaded(path, stamp, -1);
    if (i >= 0) {
        qCDebug(lcPlayer).noquote() << "pipeline" << i << "opens" << logName(path) << "(prepared)";
    } else {
        i = freePipeline(-1);
        qCDebug(lcPlayer).noquote() << "pipeline" << i << "opens" << logName(path) << "(loaded now)";
        load(pipeline(i), path, stamp); // a failure is met again at its play
    }
    current_ = i;
    pipeline(i).lastUse = ++uses_;
}

void VoiceWorker::play(quint64 token) {
    token_ = token;
    if (current_ < 0) {
        finish(true);
        return;
    }
    Pipeline& p = pipeline(current_);
    reaskIfDue();
    if (!begin(p)) {
        qCDebug(lcPlayer).noquote() << "play" << token << "of" << logName(p.path) << "failed";
        current_ = -1;
        scheduleTidy();
        finish(true); // the chain goes on
        return;
    }
    qCDebug(lcPlayer).noquote() << "pipeline" << p.index << "plays" << logName(p.path) << "as play" << token
                                << "on" << p.sink;
    lastPos_ = -1;
    progressAt_ = nowMs();
    watching_ = true;
    tickAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    if (tidyPending_) tidy();
}

void VoiceWorker::prev() {
    if (current_ < 0) return;
    Pipeline& p = pipeline(current_);
    if (p.state == Pipeline::Playing) {
        gst_element_seek_simple(p.bin, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
    } else if (p.state == Pipeline::Ended) {
        scheduleTidy(); // at rest in a moment; its next play loads it from the start
    }
}

void VoiceWorker::close() {
    watching_ = false;
    token_ = 0;
    if (current_ < 0) return;
    Pipeline& p = pipeline(current_);
    current_ = -1;
    if (p.state == Pipeline::Playing) {
        qCDebug(lcPlayer).noquote() << "pipeline" << p.index << "stopped while playing" << logName(p.path);
        rest(p); // silent at once, and no end follows
    } else if (p.state == Pipeline::Ended || p.state == Pipeline::Failed) {
        scheduleTidy(); // after the step that closed it: the next file starts first
    }
}

// The next file starts first: pipelines are tidied after the next play, or
// once the worker has had nothing to do for a moment.
void VoiceWorker::scheduleTidy() {
    if (tidyPending_) return;
    tidyPending_ = true;
    tidyAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(TidyMs);
}

// Pipelines whose file has ended or failed go back to rest: they hold no
// file and no stream on the sound server.
void VoiceWorker::tidy() {
    tidyPending_ = false;
    for (auto& p : pipes_)
        if (p && (p->state == Pipeline::Ended || p->state == Pipeline::Failed)) rest(*p);
}

void VoiceWorker::checkProgress() {
    if (leaving()) return;
    if (!token_ || current_ < 0) {
        watching_ = false;
        return;
    }
    tickAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    Pipeline& p = pipeline(current_);
    gint64 pos = -1;
    const qint64 now = nowMs();
    if (p.bin && gst_element_query_position(p.bin, GST_FORMAT_TIME, &pos) && pos != lastPos_) {
        lastPos_ = pos;
        progressAt_ = now;
        return;
    }
    if (now - progressAt_ <= GstVoicePlayer::StallMs) return;
    qCWarning(lcPlayer).noquote() << "the sound of" << logName(p.path) << "stopped at" << (pos / 1000000)
                                  << "ms; taken as ended";
    finish(false); // told first: a sound server that holds the rest below holds no end
    rest(p);
}

void VoiceWorker::finish(bool failed) {
    watching_ = false;
    const quint64 token = token_;
    token_ = 0;
    report(token, failed);
}

// Called on GStreamer's threads: what the worker needs is posted to it.
GstBusSyncReply VoiceWorker::relay(GstBus*, GstMessage* message, gpointer pipeline) {
    Pipeline& p = *static_cast<Pipeline*>(pipeline);
    VoiceWorker* w = p.owner;
    const int index = p.index;
    const quint64 serial = p.serial.load();
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        w->post([index, serial](VoiceWorker& w) { w.onEnd(index, serial); });
        // The player hears of it now, not after a step of the worker: its
        // next commands come after the end above.
        if (const quint64 token = p.token.exchange(0)) w->report(token, false);
        break;
    case GST_MESSAGE_ERROR: {
        const QString text = errorText(message);
        const bool sinkError = fromSink(p.bin, message);
        w->post(
            [index, serial, text, sinkError](VoiceWorker& w) { w.onError(index, serial, text, sinkError); });
        break;
    }
    case GST_MESSAGE_STATE_CHANGED:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(p.bin)) {
            GstState state = GST_STATE_NULL;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            if (state == GST_STATE_PLAYING)
                w->post([index, serial](VoiceWorker& w) { w.onSounding(index, serial); });
        }
        break;
    default:
        break;
    }
    if (!p.draining.exchange(true)) w->post([index](VoiceWorker& w) { w.drain(index); });
    // Kept on the bus and taken off it by the worker: GStreamer 1.22 loses
    // memory (about 50 KB a file) when a sync handler drops them.
    return GST_BUS_PASS;
}

// Takes every message off a pipeline's bus (what matters was relayed as it came).
void VoiceWorker::drain(int index) {
    Pipeline& p = *pipes_[size_t(index)];
    p.draining = false;
    if (!p.bin) return;
    GstBus* bus = gst_element_get_bus(p.bin);
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
    gst_object_unref(bus);
}

void VoiceWorker::onSounding(int index, quint64 serial) {
    Pipeline& p = *pipes_[size_t(index)];
    if (p.serial == serial && p.state == Pipeline::Playing) p.sounding = true;
}

void VoiceWorker::onEnd(int index, quint64 serial) {
    Pipeline& p = *pipes_[size_t(index)];
    if (p.serial != serial || p.state != Pipeline::Playing) return;
    p.state = Pipeline::Ended;
    if (index != current_ || !token_) {
        scheduleTidy();
        return;
    }
    qCDebug(lcPlayer).noquote() << "pipeline" << index << "ended" << logName(p.path) << "(play" << token_
                                << ')';
    if (p.token.exchange(0)) {
        finish(false);
    } else { // told already
        watching_ = false;
        token_ = 0;
    }
}

void VoiceWorker::onError(int index, quint64 serial, const QString& text, bool sinkError) {
    Pipeline& p = *pipes_[size_t(index)];
    if (p.serial != serial || p.state == Pipeline::Failed || p.state == Pipeline::Empty) return;
    const bool playing = p.state == Pipeline::Playing, sounded = p.sounding;
    qCWarning(lcPlayer).noquote() << "pipeline" << index
                                  << (!playing  ? "cannot load"
                                      : sounded ? "stopped playing"
                                                : "cannot start")
                                  << logName(p.path) + ':' << escapedText(text);
    // A playbin that met an error is not used again: its threads are ended now,
    // so nothing of the failed file is posted later, and the next file gets a
    // new one. After an error of the sink the voice goes to the silent output.
    const QString on = p.sink;
    if (serverFailed(p, sinkError)) lose(text);
    destroy(p);
    p.state = Pipeline::Failed;
    if (index != current_) return; // tried again when it is opened
    if (!token_) return;           // met again at its play
    // The server's sink failed before the file sounded: it sounds on the silent output.
    if (playing && !sounded && on != sink_ && begin(p)) {
        lastPos_ = -1;
        progressAt_ = nowMs();
        return;
    }
    current_ = -1;
    scheduleTidy();
    finish(true);
}

// ---------------------------------------------------------------------------

std::unique_ptr<VoicePlayer> makeVoicePlayer() {
    if (voiceFactory()) return voiceFactory()();
    auto player = std::make_unique<GstVoicePlayer>();
    // The tests of a lost sound server ask again sooner than an operator's station.
    if (const int ms = qEnvironmentVariableIntValue("QUINTARO_VOICE_REPROBE_MS"); ms > 0)
        player->setReprobeMs(ms);
    return player;
}

void setVoicePlayerFactory(VoicePlayerFactory f) {
    voiceFactory() = std::move(f);
}

GstVoicePlayer::GstVoicePlayer(QObject* parent) : VoicePlayer(parent), watch_(new QTimer(this)) {
    worker_ = VoiceWorker::start(this, reprobeMs_, false);
    watch_->setInterval(100);
    connect(watch_, &QTimer::timeout, this, &GstVoicePlayer::checkWorker);
}

GstVoicePlayer::~GstVoicePlayer() {
    worker_->leave();
    worker_->waitEnded(ShutdownMs); // one held in a hung sound server is left to end by itself
}

QString GstVoicePlayer::sinkName() const {
    return worker_->sink();
}

void GstVoicePlayer::setReprobeMs(qint64 ms) {
    reprobeMs_ = ms;
    post([ms](VoiceWorker& w) { w.setReprobeMs(ms); });
}

void GstVoicePlayer::post(std::function<void(VoiceWorker&)> task) {
    worker_->post(std::move(task));
    if (!watch_->isActive()) watch_->start();
}

void GstVoicePlayer::prepare(const QString& name) {
    const QString path = absolute(name);
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp) return;
    post([path, s = *stamp](VoiceWorker& w) { w.prepare(path, s); });
}

void GstVoicePlayer::open() {
    close();
    const QString path = absolute(fileName_);
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp) {
        if (!fileName_.isEmpty()) qCWarning(lcPlayer).noquote() << "no sound file" << logName(fileName_);
        return;
    }
    openPath_ = path;
    openStamp_ = *stamp;
    open_ = true;
    post([path, s = *stamp](VoiceWorker& w) { w.open(path, s); });
}

quint64 GstVoicePlayer::play() {
    const quint64 id = ++plays_;
    if (!open_) {
        qCDebug(lcPlayer).noquote() << "play" << id << "of" << logName(fileName_) << "failed: no file open";
        QMetaObject::invokeMethod(
            this, [this, id] { emit done(id); }, Qt::QueuedConnection); // the chain goes on
        return id;
    }
    if (playing_) { // already playing: its one completion now answers this play
        playing_ = id;
        return id;
    }
    playing_ = token_ = id;
    post([id](VoiceWorker& w) { w.play(id); });
    return id;
}

void GstVoicePlayer::prev() {
    if (open_) post([](VoiceWorker& w) { w.prev(); });
}

void GstVoicePlayer::close() {
    playing_ = token_ = 0;
    if (!open_) return;
    open_ = false;
    post([](VoiceWorker& w) { w.close(); });
}

int GstVoicePlayer::mode() const {
    if (!open_) return NotOpen;
    return playing_ ? Playing : Stopped;
}

void GstVoicePlayer::onEnded(quint64 token, bool failed) {
    if (!playing_ || token != token_) return; // a play closed since
    if (failed) open_ = false;
    finish();
}

void GstVoicePlayer::finish() {
    const quint64 id = playing_;
    playing_ = token_ = 0;
    emit done(id);
}

// A worker held in one step this long waits for a sound server that does not
// answer: it is left to end by itself, a new one goes on on the silent output,
// and the play it held has ended.
void GstVoicePlayer::checkWorker() {
    const qint64 held = worker_->heldMs();
    if (held > HangMs) {
        qCWarning(lcPlayer) << "the sound server has held the voice player" << held
                            << "ms; the voice plays on a silent output until it answers again";
        worker_->leave();
        worker_ = VoiceWorker::start(this, reprobeMs_, true);
        if (open_) post([path = openPath_, s = openStamp_](VoiceWorker& w) { w.open(path, s); });
        if (playing_) finish();
        return;
    }
    if (!playing_ && worker_->idle()) watch_->stop();
}

} // namespace platform
