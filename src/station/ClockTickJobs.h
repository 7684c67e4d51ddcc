#pragma once

#include <QString>

namespace station {

// What the clock tick reads from and runs in the statistics and timed-sound
// windows. A call that throws has failed: the tick's work ends at that step.
class ClockTickJobs {
public:
    virtual ~ClockTickJobs() = default;
    // The daily print time "hh:mm".
    virtual QString printTime() = 0;
    // The daily statistics printout.
    virtual void printDailyStatistics() = 0;
    // One timed-sound slot; returns its new played flag.
    virtual bool checkTimeSound(int slot, bool played) = 0;
};

// How the program ends once the shut-down has written everything.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    // status 0: a normal end; other values: start-up ended on an error.
    virtual void endProgram(int status) = 0;
};

} // namespace station
