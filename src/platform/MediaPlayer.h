#pragma once

#include <QObject>
#include <QString>

namespace platform {

// A media player control: a file name, play, pause, stop, a play state, a
// volume and an end-of-stream event.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum State { Stopped = 0, Paused = 1, Playing = 2, Closed = 6 };

    using QObject::QObject;
    ~MediaPlayer() override = default;

    // Opens the named file (an empty name closes the player). A file that
    // cannot be opened leaves the player closed.
    virtual void setFileName(const QString& name) = 0;
    virtual QString fileName() const = 0;
    // Starts or resumes the open file; nothing when no file is open.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops and goes back to the start of the file.
    virtual void stop() = 0;
    virtual int playState() const = 0;
    // Hundredths of a decibel, 0 the loudest (-2000 is 20 dB softer); above 0 counts as 0.
    virtual void setVolume(int centiBel) = 0;
    virtual int volume() const = 0;

signals:
    // The open file played to its end (raised through the event queue).
    void endOfStream();
};

} // namespace platform
