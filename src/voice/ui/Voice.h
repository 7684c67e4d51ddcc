#pragma once

#include <QString>

class QWidget;

namespace voice {

// The voice side of the station, as start-up, shut-down, the menus, the
// clock tick and the engine use it. The sound setup window is read through
// LazyWindow<frmSound>: the first read creates it hidden and loads "sound.txt".

// Start-up, in this order.
void LoadSoundTables(); // creates the sound window hidden; copies its three language lists
void InitSoundQueue();
void Snd_init(); // makes the voice player and opens "ringin.wav" on it
// Shut-down: the sound window closes (writing "sound.txt") when it is there;
// the voice player gets "Close".
void closeSoundWindow();
void closeVoicePlayer();

// Menu "Set Sound": the sound window, modal (it writes "sound.txt" when it closes).
void nSetSound_Click(QWidget* parent = nullptr);

// The 2-second tick's question: nothing waits to be announced.
bool IsSoundQueueEmpty();

// The media players of the sound window (created with it when needed).
void playOnMpl1(const QString& file);     // a timed sound: file name, then play
void PlayFileOnMpl2(const QString& file); // starts (or resumes) Mpl2 on an existing file
void stopMediaPlayers();                  // "S&top Sound": Mpl1, then Mpl2

// What the counter message handlers use: the options they read at each call
// and the two composing operations.
class Announcer {
public:
    // Language box 0 Vietnamese, 1 English, 2 Chinese is checked.
    bool languageChecked(int box) const;
    // "Version 2.0": one "next" press completes a call.
    bool versionTwo() const;
    // Language code of box 0, 1, 2: 0, 2, 1.
    static quint8 languageOfBox(int box);
    // Queues the notification sound and starts the voice player when idle. Always true.
    bool PlayFormatNewNotify(const QString& formats, quint8 Language);
    // Queues the spoken call; throws voice::ConversionError for a call text
    // with a stray character (the sounds before it stay queued).
    bool PlayCallNewModify(const QString& formats, quint8 Language);
};

} // namespace voice
