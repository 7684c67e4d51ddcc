#pragma once

#include "platform/MediaPlayer.h"
#include "platform/VoicePlayer.h"

#include <QFileInfo>
#include <QStringList>

#include <deque>

// A voice player that tests drive: it opens any existing file, plays until the
// test finishes the file, and hands out completions only when the test
// delivers them, so every ordering of ends, completions and calls can be set up.
class FakeVoicePlayer : public platform::VoicePlayer {
    Q_OBJECT
public:
    void setFileName(const QString& name) override { fileName_ = name; }
    QString fileName() const override { return fileName_; }
    void prepare(const QString& name) override { prepared << name; }
    void open() override {
        log << QStringLiteral("Open ") + fileName_;
        playing_ = 0;
        open_ = !fileName_.isEmpty() && QFileInfo(fileName_).isFile();
    }
    quint64 play() override {
        const quint64 id = ++plays_;
        log << QStringLiteral("Play");
        if (!open_) {
            pending_.push_back(id); // a failed play completes at once
            return id;
        }
        playing_ = id;
        played << fileName_;
        return id;
    }
    void prev() override { log << QStringLiteral("Prev"); }
    void close() override {
        log << QStringLiteral("Close");
        open_ = false;
        playing_ = 0;
    }
    int mode() const override { return !open_ ? NotOpen : playing_ ? Playing : Stopped; }

    // The file under way reaches its end: stopped, its completion pending.
    void finish() {
        if (!playing_) return;
        pending_.push_back(playing_);
        playing_ = 0;
    }
    // Raises the oldest pending completion; false when none is pending.
    bool deliver() {
        if (pending_.empty()) return false;
        const quint64 id = pending_.front();
        pending_.pop_front();
        emit done(id);
        return true;
    }
    // Lets every file play to its end, one completion after another, until the chain rests.
    void runToEnd(int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            finish();
            if (!deliver()) return;
        }
    }
    bool hasPending() const { return !pending_.empty(); }

    QStringList log;      // commands in order
    QStringList played;   // files that started playing
    QStringList prepared; // files asked to be made ready

private:
    QString fileName_;
    bool open_ = false;
    quint64 plays_ = 0;
    quint64 playing_ = 0;
    std::deque<quint64> pending_;
};

// A media player that tests drive: play() on an existing file plays until the
// test calls finish(), which raises the end of stream.
class FakeMediaPlayer : public platform::MediaPlayer {
    Q_OBJECT
public:
    void setFileName(const QString& name) override {
        fileName_ = name;
        state_ = !name.isEmpty() && QFileInfo(name).isFile() ? Stopped : Closed;
    }
    QString fileName() const override { return fileName_; }
    void play() override {
        if (state_ == Closed) return;
        if (state_ != Paused) played << fileName_;
        state_ = Playing;
    }
    void pause() override {
        if (state_ == Playing) state_ = Paused;
    }
    void stop() override {
        if (state_ != Closed) state_ = Stopped;
        ++stops;
    }
    int playState() const override { return state_; }
    void setVolume(int centiBel) override { volume_ = std::min(centiBel, 0); }
    int volume() const override { return volume_; }

    // The playing file reaches its end.
    void finish() {
        if (state_ != Playing) return;
        state_ = Stopped;
        emit endOfStream();
    }

    QStringList played; // files started (a resume is not a new start)
    int stops = 0;

private:
    QString fileName_;
    int state_ = Closed;
    int volume_ = 0;
};
