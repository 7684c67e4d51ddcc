#include "SoundMain.h"

#include "Compose.h"
#include "voice/Logging.h"

#include <QFileInfo>

namespace voice {

namespace {

SoundMain* installed = nullptr;

bool fileExists(const QString& name) {
    return !name.isEmpty() && QFileInfo(name).isFile();
}

const char* languageName(quint8 lang) {
    return lang == LangViet ? "Vietnamese" : lang == LangChi ? "Chinese" : lang == LangEng ? "English" : "?";
}

} // namespace

SoundMain& soundMain() {
    static SoundMain own;
    return installed ? *installed : own;
}

void setSoundMain(SoundMain* instance) {
    installed = instance;
}

SoundMain::SoundMain() = default;
SoundMain::~SoundMain() = default;

void SoundMain::setPlayer(std::unique_ptr<platform::VoicePlayer> player) {
    mci_ = std::move(player);
    awaited_ = 0;
    if (mci_) connect(mci_.get(), &platform::VoicePlayer::done, this, &SoundMain::onDone);
}

void SoundMain::LoadSoundTables(const QStringList& viet, const QStringList& eng, const QStringList& chi) {
    tables.LoadSoundTables(viet, eng, chi);
}

void SoundMain::Snd_init() {
    txtFile = QStringLiteral("ringin.wav");
    if (!mci_) return;
    mci_->setFileName(txtFile);
    mci_->open();
    if (mci_->mode() == platform::VoicePlayer::NotOpen)
        qCWarning(lcVoice) << "the voice player could not open" << txtFile;
}

void SoundMain::closePlayer() {
    if (mci_) mci_->close();
}

void SoundMain::prepareNext() {
    if (!mci_) return;
    if (const std::optional<Sound> s = queue.peekNext()) mci_->prepare(tables.file(s->lang, s->sound));
}

bool SoundMain::queueRow(const std::vector<Sound>& row, const QString& what) {
    if (queue.queue(row)) {
        if (mci_ && mci_->mode() == platform::VoicePlayer::Playing) prepareNext();
        return true;
    }
    qCWarning(lcVoice).noquote() << "announcement queue full:" << what << "skipped (" << row.size()
                                 << "sounds," << queue.freeEntries() << "free)";
    return false;
}

bool SoundMain::PlayFormatNewNotify(const QString& formats, quint8 Language) {
    queueRow(composeNotify(Language),
             QStringLiteral("notification of \"%1\"").arg(platform::escapedText(formats)));
    const int mode = mci_ ? mci_->mode() : platform::VoicePlayer::NotOpen;
    if (mode == platform::VoicePlayer::NotOpen || mode == platform::VoicePlayer::Stopped) Command1_Click();
    return true;
}

bool SoundMain::PlayCallNewModify(const QString& formats, quint8 Language) {
    const bool join = options_ && options_->joinNumber();
    DOC_TUNG_SO = join ? 1 : 0;
    const CallRow call = composeCall(formats, Language, join);
    qCInfo(lcVoice, "announcing \"%s\" in %s", qPrintable(platform::escapedText(formats)),
           languageName(Language));
    queueRow(call.row, QStringLiteral("call \"%1\"").arg(platform::escapedText(formats)));
    if (call.failed) {
        qCWarning(lcVoice).noquote() << "call text" << ('"' + platform::escapedText(formats) + '"')
                                     << "is not a number where one is read";
        throw ConversionError("call text is not a number where one is read");
    }
    if (!mci_ || mci_->mode() == platform::VoicePlayer::NotOpen) Command1_Click();
    return true;
}

void SoundMain::mci_Done(qint16) {
    if (mci_ && mci_->mode() == platform::VoicePlayer::Stopped) mci_->prev();
    if (queue.SndRead > SndQueue::Size) queue.SndRead = 1;
    if (queue.IsSoundQueueEmpty()) return;
    if (mci_) mci_->close();
    const std::optional<Sound> s = queue.takeNext();
    if (s) playEntry(*s);
}

void SoundMain::MCIPLAYSOUND() {
    const std::optional<Sound> s = queue.takeNext();
    if (s) playEntry(*s);
}

void SoundMain::playEntry(const Sound& s) {
    if (!mci_) return;
    mci_->setFileName(tables.file(s.lang, s.sound));
    mci_->open();
    awaited_ = mci_->play();
    prepareNext();
}

void SoundMain::onDone(quint64 playId) {
    // A completion that a newer step has overtaken (the file ended, and a call
    // started the next one before this event came) must not cut that one short.
    if (playId != awaited_) {
        qCDebug(lcVoice) << "stale completion" << playId << "ignored; waiting for" << awaited_;
        return;
    }
    mci_Done(0);
}

void SoundMain::PlayNextQueued(platform::MediaPlayer& Mpl1) {
    const std::optional<Sound> s = queue.takeNext();
    if (!s) return;
    Mpl1.setFileName(tables.file(s->lang, s->sound));
    Mpl1.play();
}

void SoundMain::PlayFileOnMpl2(platform::MediaPlayer& Mpl2, const QString& file) {
    if (!fileExists(file)) return;
    const int state = Mpl2.playState();
    if (state == platform::MediaPlayer::Closed || state == platform::MediaPlayer::Stopped) {
        Mpl2.setFileName(file);
        Mpl2.play();
        TestIdx = 1;
    } else if (state == platform::MediaPlayer::Paused) {
        Mpl2.play();
    }
}

void SoundMain::Mpl2_EndOfStream(platform::MediaPlayer& Mpl2, const QStringList& edited,
                                 const QStringList& music, qint16& Play_music_index,
                                 const std::function<void()>& enableTestFull) {
    if (TestFullOn) {
        if (TestIdx > edited.size() - 1) {
            TestFullOn = false;
            if (enableTestFull) enableTestFull();
            Mpl2.stop();
            return;
        }
        const QString file = TestIdx >= 0 ? edited[TestIdx] : QString();
        Mpl2.setFileName(file);
        if (fileExists(file)) Mpl2.play();
        ++TestIdx;
        return;
    }
    ++Play_music_index;
    if (Play_music_index > music.size() - 1) Play_music_index = 0;
    const QString file = Play_music_index < music.size() ? music[Play_music_index] : QString();
    if (file.isEmpty()) return;
    Mpl2.setFileName(file);
    if (fileExists(file)) Mpl2.play();
}

} // namespace voice
