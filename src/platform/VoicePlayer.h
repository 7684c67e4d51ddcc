#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The announcement player: a file player driven by commands, like a
// multimedia control. Commands return at once. Each file that plays to its
// end raises exactly one done(), through the event queue, never inside a
// command; a file that cannot be played raises one done() for the failed
// "Play" instead, so a chain of files never stalls on a bad one.
class VoicePlayer : public QObject {
    Q_OBJECT
public:
    enum Mode { NotOpen = 524, Stopped = 525, Playing = 526 };

    using QObject::QObject;
    ~VoicePlayer() override = default;

    // The file the next open() opens (a bare name is looked for in the working directory).
    virtual void setFileName(const QString& name) = 0;
    virtual QString fileName() const = 0;
    // Gets `name` ready for a later open() of it (the next file of a chain),
    // so that it starts without delay; the open file and the mode are untouched.
    virtual void prepare(const QString& name) { Q_UNUSED(name); }
    // "Open": opens the file, stopped at its start (NotOpen when it cannot be opened).
    virtual void open() = 0;
    // "Play": plays the open file from where it stands. Returns the id its
    // done() will carry: the count of play() commands given so far.
    virtual quint64 play() = 0;
    // "Prev": back to the start of the open file.
    virtual void prev() = 0;
    // "Close": stops and closes the file; no done() follows for it.
    virtual void close() = 0;
    virtual int mode() const = 0;

signals:
    // A played file ended (or a "Play" failed); `playId` is what that play() returned.
    void done(quint64 playId);
};

// The announcement player the voice makes (GstVoicePlayer); tests install fakes.
using VoicePlayerFactory = std::function<std::unique_ptr<VoicePlayer>()>;
std::unique_ptr<VoicePlayer> makeVoicePlayer();
void setVoicePlayerFactory(VoicePlayerFactory factory); // empty restores the real player

} // namespace platform
