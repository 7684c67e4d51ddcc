#pragma once

#include "SoundOptions.h"
#include "SoundQueue.h"
#include "SoundTables.h"

#include "platform/MediaPlayer.h"
#include "platform/VoicePlayer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace voice {

// A call text with a character that is not a digit where a number is read.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The announcements: the sound tables, the announcement queue, the voice
// player that drains it (each completion plays the next waiting entry), and
// the steps of the two media players of the sound window. Module data: one
// instance for the program (soundMain()).
class SoundMain : public QObject {
    Q_OBJECT
public:
    SoundMain();
    ~SoundMain() override;

    SoundTables tables;
    SndQueue queue;
    bool TestFullOn = false; // a "TestFull" run is under way
    qint16 TestIdx = 0;      // next entry of the run
    qint16 DOC_TUNG_SO = 0;  // Join Number as the last call read it
    QString txtFile;         // the file the voice player opens at start-up

    // The voice player (taken over) and the options the composing reads.
    void setPlayer(std::unique_ptr<platform::VoicePlayer> player);
    platform::VoicePlayer* mci() const { return mci_.get(); }
    void setOptions(const SoundOptions* options) { options_ = options; }

    // Start-up, in this order.
    void LoadSoundTables(const QStringList& viet, const QStringList& eng, const QStringList& chi);
    void InitSoundQueue() { queue.InitSoundQueue(); }
    // Opens "ringin.wav" (working directory) on the voice player, without playing it.
    void Snd_init();
    // Shut-down: "Close" to the voice player.
    void closePlayer();

    // A call is the notification and the spoken call of every language it is
    // announced in: the composing operations one handler runs one after
    // another. It is queued whole or not at all: its first operation admits it
    // when the ring has room for the longest call in the checked languages
    // (MaxCallSounds each); otherwise all its operations are skipped (and
    // logged). The call ends at the next pass of the event loop, or when an
    // operation repeats one it already holds.
    static constexpr int MaxCallSounds = 16;

    // Queues the notification sound of `Language` and starts the voice player
    // when it is stopped or has no file open (and Mpl1 is silent). Always true.
    bool PlayFormatNewNotify(const QString& formats, quint8 Language);
    // Queues the spoken call in `Language` and starts the voice player when it
    // has no file open (and Mpl1 is silent). Throws ConversionError for a call
    // text with a stray character: the sounds before it are queued, the player
    // is not started.
    bool PlayCallNewModify(const QString& formats, quint8 Language);

    // The chain's step (also the player's completion).
    void Command1_Click() { mci_Done(1); }
    void mci_Done(qint16 NotifyCode);
    // Plays the entry at the read position without the rewind and the close.
    void MCIPLAYSOUND();

    bool IsSoundQueueEmpty() const { return queue.IsSoundQueueEmpty(); }

    // The announcements and Mpl1 never sound at once: the entries play one
    // after another on the voice player only. While Mpl1 plays, calls only
    // queue; a file given to Mpl1 while the chain plays waits until it rests.
    void setMpl1(platform::MediaPlayer* Mpl1) { mpl1_ = Mpl1; }
    // Mpl1 has ended (or was stopped): when entries wait and the voice player
    // is not playing, the chain starts on it. Mpl1 itself takes no entry.
    void PlayNextQueued(platform::MediaPlayer& Mpl1);
    // Plays `name` on Mpl1, at once, or when the chain rests if it is playing.
    void PlaySound_out(platform::MediaPlayer& Mpl1, const QString& name);
    // Starts Mpl2 on an existing file, or resumes it when paused.
    void PlayFileOnMpl2(platform::MediaPlayer& Mpl2, const QString& file);
    // Mpl2's end of file: the next file of a "TestFull" run through `edited`,
    // or the next entry of the music list. `enableTestFull` runs at the end of a run.
    void Mpl2_EndOfStream(platform::MediaPlayer& Mpl2, const QStringList& edited, const QStringList& music,
                          qint16& Play_music_index, const std::function<void()>& enableTestFull);

private:
    // The call the operation (notification or spoken call, in `lang`) belongs
    // to is admitted; opens a call when none is open.
    bool admitted(int step, int lang, const QString& formats);
    bool queueRow(const std::vector<Sound>& row, const QString& what);
    bool mpl1Sounding() const;
    bool chainSounding() const;
    // The chain starts when the voice player is in one of `modes` and Mpl1 is silent.
    void startChainIn(std::initializer_list<int> modes);
    void playHeld();
    void playEntry(const Sound& s);
    // Lets the voice player ready the file of the entry that plays next (the
    // notification of the last language when nothing waits).
    void prepareNext();
    void onDone(quint64 playId);

    std::unique_ptr<platform::VoicePlayer> mci_;
    const SoundOptions* options_ = nullptr;
    quint64 awaited_ = 0; // the play whose completion is the chain's next step
    int lastLang_ = 0;    // the language of the entry played last
    QString playingFile_; // the file of play `awaited_`, for the log

    struct Call {
        bool open = false;
        bool admitted = true;
        std::vector<std::pair<int, int>> steps; // (operation, language) queued so far
        quint64 serial = 0;
    } call_;

    QPointer<platform::MediaPlayer> mpl1_;
    std::optional<QString> held_; // the file Mpl1 plays when the chain rests
};

// The program's one instance; tests may install their own (nullptr restores it).
SoundMain& soundMain();
void setSoundMain(SoundMain* instance);

} // namespace voice
