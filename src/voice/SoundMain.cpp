/*
 * Runs the announcement chain and the two media players of the sound window. A composed row of
 * sounds enters the ring only through admitted() and queueRow(). Each completion of the voice
 * player reaches onDone(), which drops completions of earlier plays and calls mci_Done(); that
 * takes the next waiting entry and plays it through playEntry(), which also lets the player ready
 * the file after it. Mpl1 and the chain never sound together: PlaySound_out() holds Mpl1's file
 * while the chain sounds, playHeld() releases it once the ring drains, and PlayNextQueued()
 * restarts the chain after Mpl1 ends.
 */
#include "SoundMain.h"

#include "Compose.h"
#include "voice/Logging.h"

#include <QFileInfo>

#include <algorithm>

namespace voice {

namespace {

// Set by setSoundMain(); while it is null, soundMain() returns its own static instance.
SoundMain* installed = nullptr;

bool fileExists(const QString& name) {
    // An empty name is refused before the file system is asked; isFile() also refuses directories.
    return !name.isEmpty() && QFileInfo(name).isFile();
}

const char* languageName(quint8 lang) {
    // Used for log text only: a code other than the three prints "?".
    return lang == LangViet ? "Vietnamese" : lang == LangChi ? "Chinese" : lang == LangEng ? "English" : "?";
}

} // namespace

SoundMain& soundMain() {
    static SoundMain own;
    // The local static is built on the first call even when an instance is installed, and it is
    // used again once setSoundMain(nullptr) clears the pointer.
    return installed ? *installed : own;
}

void setSoundMain(SoundMain* instance) {
    installed = instance;
}

SoundMain::SoundMain() = default;
SoundMain::~SoundMain() = default;

void SoundMain::setPlayer(std::unique_ptr<platform::VoicePlayer> player) {
    mci_ = std::move(player);
    // No play of the new player is awaited until playEntry() stores the id that play() returns.
    awaited_ = 0;
    // The old player was destroyed by the move assignment, and its connections went with it, so
    // only the new player's completions reach onDone().
    if (mci_) connect(mci_.get(), &platform::VoicePlayer::done, this, &SoundMain::onDone);
}

void SoundMain::LoadSoundTables(const QStringList& viet, const QStringList& eng, const QStringList& chi) {
    tables.LoadSoundTables(viet, eng, chi);
}

void SoundMain::Snd_init() {
    // Set even without a player, so txtFile always names the start-up file.
    txtFile = QStringLiteral("ringin.wav");
    if (!mci_) return;
    mci_->setFileName(txtFile);
    mci_->open();
    // Only logged: start-up goes on with a player that has no file open.
    if (mci_->mode() == platform::VoicePlayer::NotOpen)
        qCWarning(lcVoice) << "the voice player could not open" << txtFile;
}

void SoundMain::closePlayer() {
    if (mci_) mci_->close();
}

void SoundMain::prepareNext() {
    if (!mci_) return;
    // With nothing waiting, the next call starts with its notification.
    const std::optional<Sound> s = queue.peekNext();
    // tables.file() gives an empty path for an index outside 0 to 50.
    mci_->prepare(s ? tables.file(s->lang, s->sound) : tables.file(lastLang_, snd::Notify));
}

namespace {
// The first half of the (step, language) key that admitted() records for each operation of a call.
enum Step { NotifyStep, CallStep };
}

// The decision is made once, when the call opens, and each later operation of the same call gets
// that answer even if room changes meanwhile. For example, with two languages checked a call needs
// 16 × 2 = 32 free entries, so with 20 free entries the notification and the spoken call in both
// languages are all skipped.
bool SoundMain::admitted(int step, int lang, const QString& formats) {
    const std::pair<int, int> key{step, lang};
    // The same (operation, language) twice in one pass of the event loop means the handler has
    // begun the next call.
    if (call_.open && std::find(call_.steps.begin(), call_.steps.end(), key) != call_.steps.end())
        call_.open = false; // the same step again: a new call
    if (!call_.open) {
        int languages = 0;
        for (int box = 0; box < 3; ++box)
            if (options_ && options_->languageChecked(box)) ++languages;
        // With no box checked, room is counted for all three languages: 16 × 3 = 48.
        const int room = MaxCallSounds * (languages > 0 ? languages : 3);
        // The serial lets the queued lambda close only the call it was made for. When a repeat
        // opened a newer call in the same pass, the older lambda finds a different serial and does
        // nothing.
        const quint64 serial = call_.serial + 1;
        call_ = Call{true, queue.freeEntries() >= room, {}, serial};
        if (!call_.admitted)
            qCWarning(lcVoice).noquote()
                << "announcement queue full: call" << ('"' + platform::escapedText(formats) + '"')
                << "skipped (up to" << room << "sounds," << queue.freeEntries() << "free)";
        // Its operations follow one another without an event between them.
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                // Queued, so it runs only after the current handler returns to the event loop,
                // after all of that handler's operations.
                if (call_.serial == serial) call_.open = false;
            },
            Qt::QueuedConnection);
    }
    // Recorded even for a refused call, so a repeat still marks the start of the next call.
    call_.steps.push_back(key);
    return call_.admitted;
}

bool SoundMain::queueRow(const std::vector<Sound>& row, const QString& what) {
    // queue() refuses a row that does not fit whole, so a call never leaves a partial row in the
    // ring.
    if (queue.queue(row)) {
        // While a file plays, the readied file may have been the notification of the last
        // language; it is replaced by the first entry of this row.
        if (mci_ && mci_->mode() == platform::VoicePlayer::Playing) prepareNext();
        return true;
    }
    qCWarning(lcVoice).noquote() << "announcement queue full:" << what << "skipped (" << row.size()
                                 << "sounds," << queue.freeEntries() << "free)";
    return false;
}

bool SoundMain::mpl1Sounding() const {
    // mpl1_ is a QPointer: once Mpl1 is destroyed it reads as null and counts as silent.
    return mpl1_ && mpl1_->playState() == platform::MediaPlayer::Playing;
}

bool SoundMain::chainSounding() const {
    // The voice player is sounding a file now.
    if (mci_ && mci_->mode() == platform::VoicePlayer::Playing) return true;
    // Entries waiting while Mpl1 is silent: the chain is between two files.
    return !queue.IsSoundQueueEmpty() && !mpl1Sounding();
}

void SoundMain::startChainIn(std::initializer_list<int> modes) {
    // Without a player the mode counts as NotOpen, so the chain step still runs.
    const int mode = mci_ ? mci_->mode() : platform::VoicePlayer::NotOpen;
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return;
    if (mpl1Sounding()) return; // Mpl1's end starts it
    // mci_Done(1): plays the entry at SndRead when one waits, or releases a held Mpl1 file when
    // none does.
    Command1_Click();
}

// Returns true whether the call was admitted or skipped.
bool SoundMain::PlayFormatNewNotify(const QString& formats, quint8 Language) {
    if (admitted(NotifyStep, Language, formats))
        queueRow(composeNotify(Language),
                 QStringLiteral("notification of \"%1\"").arg(platform::escapedText(formats)));
    // Runs even for a skipped call, so entries already waiting still start playing.
    startChainIn({platform::VoicePlayer::NotOpen, platform::VoicePlayer::Stopped});
    return true;
}

bool SoundMain::PlayCallNewModify(const QString& formats, quint8 Language) {
    const bool join = options_ && options_->joinNumber();
    // Kept for other readers; composeCall() gets the same value directly.
    DOC_TUNG_SO = join ? 1 : 0;
    // Composed before admission, so the call text is checked and an error is thrown even for a
    // skipped call.
    const CallRow call = composeCall(formats, Language, join);
    if (admitted(CallStep, Language, formats)) {
        qCInfo(lcVoice, "announcing \"%s\" in %s", qPrintable(platform::escapedText(formats)),
               languageName(Language));
        queueRow(call.row, QStringLiteral("call \"%1\"").arg(platform::escapedText(formats)));
    }
    if (call.failed) {
        qCWarning(lcVoice).noquote() << "call text" << ('"' + platform::escapedText(formats) + '"')
                                     << "is not a number where one is read";
        // The admitted row is already queued, and startChainIn() below is not reached, so those
        // sounds wait for a later start.
        throw ConversionError("call text is not a number where one is read");
    }
    // Only a player with no file open starts here; a Stopped player is started by the notification
    // step, which also accepts Stopped.
    startChainIn({platform::VoicePlayer::NotOpen});
    return true;
}

// The code is not read. Command1_Click() passes 1 and onDone() passes 0, and both take the same
// path.
void SoundMain::mci_Done(qint16) {
    // A stopped player is rewound before anything else happens.
    if (mci_ && mci_->mode() == platform::VoicePlayer::Stopped) mci_->prev();
    // SndRead reaches 201 after the entry at 200 is taken; it counts as entry 1.
    if (queue.SndRead > SndQueue::Size) queue.SndRead = 1;
    if (queue.IsSoundQueueEmpty()) {
        // The chain rests: the file Mpl1 held back plays now.
        playHeld();
        return;
    }
    // Closed before playEntry() opens the next file on it.
    if (mci_) mci_->close();
    const std::optional<Sound> s = queue.takeNext();
    if (s) playEntry(*s);
}

void SoundMain::MCIPLAYSOUND() {
    // No entry waits at SndRead: nothing plays, and nothing else changes.
    const std::optional<Sound> s = queue.takeNext();
    if (s) playEntry(*s);
}

void SoundMain::playEntry(const Sound& s) {
    // Stored before the null check, so prepareNext() readies the notification of this language
    // even when no player is set.
    lastLang_ = s.lang;
    if (!mci_) return;
    playingFile_ = tables.file(s.lang, s.sound);
    mci_->setFileName(playingFile_);
    mci_->open();
    // Only the completion that carries this id advances the chain.
    awaited_ = mci_->play();
    qCDebug(lcVoice, "mci plays \"%s\" (%s sound %d) as play %llu",
            qPrintable(platform::escapedText(playingFile_)), languageName(quint8(s.lang)), s.sound,
            static_cast<unsigned long long>(awaited_));
    // Readied after play() so the file that follows is ready before this one ends.
    prepareNext();
}

void SoundMain::onDone(quint64 playId) {
    // A completion that a newer step has overtaken (the file ended, and a call
    // started the next one before this event came) must not cut that one short.
    if (playId != awaited_) {
        qCDebug(lcVoice) << "stale completion" << playId << "ignored; waiting for" << awaited_;
        return;
    }
    qCDebug(lcVoice, "mci ended play %llu (\"%s\")", static_cast<unsigned long long>(playId),
            qPrintable(platform::escapedText(playingFile_)));
    // A current completion is one step of the chain: the next entry, or the held Mpl1 file.
    mci_Done(0);
}

void SoundMain::PlayNextQueued(platform::MediaPlayer& Mpl1) {
    // Remembered for mpl1Sounding() and for playHeld().
    mpl1_ = &Mpl1;
    if (queue.IsSoundQueueEmpty()) return;
    if (mci_ && mci_->mode() == platform::VoicePlayer::Playing) return; // it goes on by itself
    if (mpl1Sounding()) return;
    // Starts the chain on the next waiting entry.
    Command1_Click();
}

void SoundMain::PlaySound_out(platform::MediaPlayer& Mpl1, const QString& name) {
    mpl1_ = &Mpl1;
    // The chain counts as sounding even between two files, while entries still wait.
    if (chainSounding()) {
        qCInfo(lcVoice).noquote() << "Mpl1 waits for the announcements to end before playing"
                                  << ('"' + platform::escapedText(name) + '"');
        // A later request replaces the held name, so only the last file waits.
        held_ = name;
        return;
    }
    // A file that plays now supersedes any file held earlier.
    held_.reset();
    qCDebug(lcVoice, "Mpl1 plays \"%s\"", qPrintable(platform::escapedText(name)));
    Mpl1.setFileName(name);
    Mpl1.play();
}

void SoundMain::playHeld() {
    if (!held_) return;
    // Copied before the reset: PlaySound_out() may hold the name again if the chain is sounding
    // once more.
    const QString name = *held_;
    held_.reset();
    // If Mpl1 was destroyed, the held file is dropped.
    if (mpl1_) PlaySound_out(*mpl1_, name);
}

void SoundMain::PlayFileOnMpl2(platform::MediaPlayer& Mpl2, const QString& file) {
    // A missing file is ignored without a message.
    if (!fileExists(file)) return;
    const int state = Mpl2.playState();
    if (state == platform::MediaPlayer::Closed || state == platform::MediaPlayer::Stopped) {
        Mpl2.setFileName(file);
        Mpl2.play();
        // A TestFull run plays entry 0 here, so the end-of-stream handler goes on from entry 1;
        // the value is also set when music starts.
        TestIdx = 1;
    } else if (state == platform::MediaPlayer::Paused) {
        // A paused player resumes its own file; `file` is not used.
        Mpl2.play();
    }
}

void SoundMain::Mpl2_EndOfStream(platform::MediaPlayer& Mpl2, const QStringList& edited,
                                 const QStringList& music, qint16& Play_music_index,
                                 const std::function<void()>& enableTestFull) {
    if (TestFullOn) {
        // The run ends after the last entry: with 3 entries, entries 0, 1 and 2 play, then TestIdx
        // 3 > 2 ends it.
        if (TestIdx > edited.size() - 1) {
            TestFullOn = false;
            if (enableTestFull) enableTestFull();
            Mpl2.stop();
            return;
        }
        // A negative TestIdx gives an empty name.
        const QString file = TestIdx >= 0 ? edited[TestIdx] : QString();
        Mpl2.setFileName(file);
        // A missing file is set but not played; TestIdx still moves on.
        if (fileExists(file)) Mpl2.play();
        ++TestIdx;
        return;
    }
    ++Play_music_index;
    // The index wraps: with 3 songs, index 2 becomes 3 > 2 and goes back to 0.
    if (Play_music_index > music.size() - 1) Play_music_index = 0;
    // An empty music list gives an empty name, which returns below.
    const QString file = Play_music_index < music.size() ? music[Play_music_index] : QString();
    if (file.isEmpty()) return;
    Mpl2.setFileName(file);
    if (fileExists(file)) Mpl2.play();
}

} // namespace voice
