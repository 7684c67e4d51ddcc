#pragma once

#include "voice/SoundOptions.h"

#include <QString>

class QWidget;

namespace voice {

// The steps of the voice that go through the sound setup window, as start-up,
// shut-down, the menus, the clock tick and the engine use them. The window is
// read through LazyWindow<frmSound>: the first read creates it hidden and
// loads "sound.txt".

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

// The sound window's options as the announcements read them at each call
// (a read creates the window when it is not there).
const SoundOptions& soundWindowOptions();

} // namespace voice
