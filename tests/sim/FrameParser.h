#pragma once

#include "SimFrame.h"

#include <QByteArray>
#include <QList>

namespace sim {

// Cuts the station's byte stream into frames. A frame starts at STX; the two
// bytes after it tell its kind ("5A" text, "00" board, anything else a 17-byte
// command frame). Whatever does not make a frame is noise: the parser drops
// the STX it started from and looks for the next one. Board and command frames
// are taken by length, so their data may hold any byte, STX and ETX included.
class FrameParser {
public:
    // Longest keypad text taken before the frame counts as noise.
    static constexpr int kMaxTextBody = 64;

    // Takes the bytes that arrived at `time` and returns the frames they completed.
    QList<SimFrame> feed(const QByteArray& bytes, double time);

    // Bytes dropped as noise so far.
    int noiseBytes() const { return noise_; }
    // Bytes held for a frame that has not ended yet.
    QByteArray pending() const { return buf_; }
    void reset();

private:
    enum class Step { NeedMore, Dropped, Done };
    Step tryFrame(SimFrame& out);
    Step tryCmd(SimFrame& out);
    Step tryText(SimFrame& out);
    Step tryBoard(SimFrame& out);
    void take(int n, SimFrame& out);
    void dropOne();

    QByteArray buf_;
    QList<double> times_; // arrival time per byte of buf_
    int noise_ = 0;
};

} // namespace sim
