#pragma once

#include <QString>

namespace queue {

// Read-only view of the working-hours window's values: the time boxes of its
// four rows and the sound path of each timed-sound slot. Every reader asks
// here each time it needs a value, so an edit in the open window counts at once.
class TimeSettings {
public:
    static constexpr int Rows = 4;  // txtBeginTime / txtEndTime 0..3
    static constexpr int Slots = 4; // timed-sound slots 0..3

    virtual ~TimeSettings() = default;
    // txtBeginTime(row): row 0 spare time begin, 1 On Time, 2 Off Time, 3 reserved.
    virtual QString beginTime(int row) const = 0;
    // txtEndTime(row): row 0 spare time end, 1..3 reserved.
    virtual QString endTime(int row) const = 0;
    // The sound file of timed-sound slot 0..3 (the tool-tip of its Play button); empty for none.
    virtual QString soundPath(int slot) const = 0;
};

// Plain values, for tests and for anything that holds the settings as data.
class TimeValues : public TimeSettings {
public:
    QString begin[Rows];
    QString end[Rows];
    QString sound[Slots];

    QString beginTime(int row) const override { return row >= 0 && row < Rows ? begin[row] : QString(); }
    QString endTime(int row) const override { return row >= 0 && row < Rows ? end[row] : QString(); }
    QString soundPath(int slot) const override { return slot >= 0 && slot < Slots ? sound[slot] : QString(); }
};

// Plays a timed sound. The voice layer provides it with its media player; the
// file is set and started at once, whatever the player was doing.
class TimedSoundPlayer {
public:
    virtual ~TimedSoundPlayer() = default;
    virtual void playFile(const QString& path) = 0;
};

} // namespace queue
