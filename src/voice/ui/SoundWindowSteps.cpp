/*
 * Free functions that pass start-up, shut-down, menu and tick requests to soundMain() or to the
 * lazily created sound window. WindowOptions answers the option queries by reading the window's
 * check boxes at each call. LoadSoundTables() must run first, because it installs those options on
 * soundMain() before the tables are filled.
 */
#include "SoundWindowSteps.h"

#include "frmSound.h"
#include "platform/ui/QtPlayers.h"
#include "voice/SoundMain.h"

namespace voice {

namespace {

frmSound& window() {
    // Creates the window on first use; each caller gets the same instance.
    return platform::LazyWindow<frmSound>::get();
}

// The options as the sound window holds them, read live (the read creates the window when it is gone).
class WindowOptions : public SoundOptions {
public:
    bool languageChecked(int box) const override { return window().languageChecked(box); }
    bool versionTwo() const override { return window().versionTwo(); }
    bool joinNumber() const override { return window().joinNumber(); }
};

// A static object, so the pointer that soundMain() keeps stays valid for the whole program.
WindowOptions windowOptions;

} // namespace

void LoadSoundTables() {
    frmSound& w = window();
    // The options are installed before the tables, so the composing reads the window's boxes from
    // the first call on.
    soundMain().setOptions(&soundWindowOptions());
    soundMain().LoadSoundTables(w.speakerFiles(0), w.speakerFiles(1), w.speakerFiles(2));
}

void InitSoundQueue() {
    soundMain().InitSoundQueue();
}

void Snd_init() {
    // A player is made only once; a second Snd_init() reopens "ringin.wav" on the existing player.
    if (!soundMain().mci()) soundMain().setPlayer(platform::makeVoicePlayer());
    soundMain().Snd_init();
}

void closeSoundWindow() {
    platform::LazyWindow<frmSound>::unload();
}

void closeVoicePlayer() {
    soundMain().closePlayer();
}

void nSetSound_Click(QWidget* parent) {
    frmSound& w = window();
    // Passing the current window flags keeps it a separate window; setParent() alone would reset
    // them and make it a child widget.
    if (parent && w.parentWidget() != parent) w.setParent(parent, w.windowFlags());
    // Modal: returns only when the window closes.
    w.exec();
}

bool IsSoundQueueEmpty() {
    return soundMain().IsSoundQueueEmpty();
}

void playOnMpl1(const QString& file) {
    window().PlaySound_out(file);
}

void PlayFileOnMpl2(const QString& file) {
    soundMain().PlayFileOnMpl2(window().Mpl2(), file);
}

void stopMediaPlayers() {
    frmSound& w = window();
    w.Mpl1().stop();
    w.Mpl2().stop();
    // Mpl1 is stopped now, so announcements that waited for it start.
    soundMain().PlayNextQueued(w.Mpl1()); // announcements that waited for Mpl1
}

const SoundOptions& soundWindowOptions() {
    return windowOptions;
}

} // namespace voice
