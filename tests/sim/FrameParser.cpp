/*
 * Splits the bytes the station writes into SimFrames, keeping one arrival time per buffered byte
 * so each frame gets the times of its first and last byte. feed() appends bytes, skips everything
 * before an STX and lets tryFrame() pick the frame kind from the two bytes after it. Each tryX()
 * then waits for more bytes, drops the leading STX as noise, or cuts a whole frame with take().
 * buf_ and times_ must stay the same length, so leading bytes are only ever removed through
 * dropOne() or take().
 */
#include "FrameParser.h"

#include "SimCodec.h"

namespace sim {

// The noise count survives a reset; only the held bytes and their times go.
void FrameParser::reset() {
    buf_.clear();
    times_.clear();
}

QList<SimFrame> FrameParser::feed(const QByteArray& bytes, double time) {
    buf_.append(bytes);
    // One stamp per byte, so a frame split over several feeds starts at its first chunk's time and
    // ends at its last chunk's.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        times_.append(time);

    QList<SimFrame> frames;
    // Runs until no STX is left or the frame at the front is incomplete; Dropped removes only the
    // STX, so the next pass resyncs on whatever follows it.
    for (;;) {
        while (!buf_.isEmpty() && buf_[0] != SimCodec::STX)
            dropOne();
        if (buf_.isEmpty()) break;
        SimFrame f;
        const Step s = tryFrame(f);
        if (s == Step::NeedMore) break;
        if (s == Step::Done) frames.append(f);
        // Dropped: the STX went as noise; look for the next one.
    }
    return frames;
}

void FrameParser::dropOne() {
    buf_.remove(0, 1);
    times_.removeFirst();
    ++noise_;
}

void FrameParser::take(int n, SimFrame& out) {
    out.raw = buf_.left(n);
    out.startTime = times_[0];
    // n counts from the STX, so times_[n - 1] is the arrival of the ETX.
    out.endTime = times_[n - 1];
    buf_.remove(0, n);
    times_.remove(0, n);
}

FrameParser::Step FrameParser::tryFrame(SimFrame& out) {
    // The two kind characters after STX must be present before the kind can be chosen.
    if (buf_.size() < 3) return Step::NeedMore;
    const QByteArray mark = buf_.mid(1, 2);
    if (mark == "5A") return tryText(out);
    if (mark == "00") return tryBoard(out);
    return tryCmd(out);
}

FrameParser::Step FrameParser::tryCmd(SimFrame& out) {
    // Taken by length: the data of a printer frame may hold any byte. A frame
    // that broke off shows as a 17th byte that is not ETX.
    if (buf_.size() < 17) return Step::NeedMore;
    if (buf_[16] != SimCodec::ETX) {
        dropOne();
        return Step::Dropped;
    }
    take(17, out);
    out.kind = SimFrame::Kind::Cmd;
    out.addr = out.raw.mid(1, 2);
    out.code = out.raw.mid(3, 2);
    out.data = out.raw.mid(5, 9);
    // The check covers the 13 bytes between STX and the check digits: address, code and data.
    out.checksumOk = SimCodec::cmdCheckOk(out.raw.mid(1, 13), out.raw.mid(14, 2));
    return Step::Done;
}

FrameParser::Step FrameParser::tryText(SimFrame& out) {
    // STX "5A" addr(2) body ETX; neither the address nor the body holds STX or ETX.
    for (qsizetype i = 3; i < buf_.size(); ++i) {
        const char c = buf_[i];
        // i >= 5 requires both address characters before the ETX, so the shortest text frame is 6
        // bytes with an empty body.
        if (c == SimCodec::ETX && i >= 5) {
            take(int(i) + 1, out);
            out.kind = SimFrame::Kind::Text;
            out.addr = out.raw.mid(3, 2);
            out.data = out.raw.mid(5, out.raw.size() - 6);
            out.checksumOk = true;
            return Step::Done;
        }
        // With the body starting at index 5, a 65th body byte at index 69 drops the frame, while
        // an ETX there still completes a 64-byte body.
        if (c == SimCodec::STX || c == SimCodec::ETX || i - 5 >= kMaxTextBody) {
            dropOne();
            return Step::Dropped;
        }
    }
    return Step::NeedMore;
}

FrameParser::Step FrameParser::tryBoard(SimFrame& out) {
    // STX '0' '0' FrameLen(2) Dest(4) Src(4) Hdr(2) DataLen(2) data check(2) ETX
    if (buf_.size() < 5) return Step::NeedMore;
    // FrameLen is checked as soon as it is present, so a bad header drops without waiting for 17
    // bytes.
    if (SimCodec::parseHex2(buf_.mid(3, 2)) < 0) {
        dropOne();
        return Step::Dropped;
    }
    if (buf_.size() < 17) return Step::NeedMore;
    const int dataLen = SimCodec::parseHex2(buf_.mid(15, 2));
    if (dataLen < 0) {
        dropOne();
        return Step::Dropped;
    }
    // 17 header bytes, the data, 2 check digits and ETX; e.g. DataLen "04" gives 24 bytes.
    const int total = 17 + dataLen + 3;
    if (buf_.size() < total) return Step::NeedMore;
    if (buf_[total - 1] != SimCodec::ETX) {
        dropOne();
        return Step::Dropped;
    }
    take(total, out);
    out.kind = SimFrame::Kind::Board;
    out.dest = out.raw.mid(5, 4);
    out.code = out.raw.mid(13, 2);
    out.data = out.raw.mid(17, dataLen);
    // Both the check digits and FrameLen must match, FrameLen being DataLen plus 12 modulo 256.
    const int frameLen = SimCodec::parseHex2(out.raw.mid(3, 2));
    out.checksumOk = out.raw.mid(total - 3, 2) == SimCodec::boardCheck(out.raw.left(total - 3)) &&
                     frameLen == ((dataLen + 12) & 0xFF);
    return Step::Done;
}

} // namespace sim
