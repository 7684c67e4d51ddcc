#include "Receiver.h"

#include "Frames.h"

#include <iterator>

namespace bus {

namespace {

// Longest a collection or the receive log may grow before the next character starts over.
constexpr int MaxCollected = 17;
// The receive log keeps at most this many characters; past 17 only its length matters.
constexpr int MaxLogKept = 4096;

struct CodeEntry {
    const char* code;
    FrameHandler handler;
};

// The code table in the order it is searched.
const CodeEntry kCodes[] = {
    {"00", FrameHandler::OnKeypadReady}, {"01", FrameHandler::OnNumberReport},
    {"02", FrameHandler::OnNextKey},     {"03", FrameHandler::OnTransferKey},
    {"04", FrameHandler::OnFinishKey},   {"0B", FrameHandler::OnTicketKeys},
    {"CC", FrameHandler::OnIgnoredCode}, {"CP", FrameHandler::OnIgnoredCode},
    {"CA", FrameHandler::OnRecallKey},   {"CB", FrameHandler::OnIgnoredCode},
    {"CE", FrameHandler::OnIgnoredCode}, {"CF", FrameHandler::OnIgnoredCode},
    {"CG", FrameHandler::OnIgnoredCode}, {"CO", FrameHandler::OnIgnoredCode},
    {"CD", FrameHandler::OnIgnoredCode}, {"CV", FrameHandler::OnIgnoredCode},
    {"XC", FrameHandler::OnAckXC},       {"XV", FrameHandler::OnIgnoredCode},
    {"XP", FrameHandler::OnIgnoredCode}, {"XT", FrameHandler::OnIgnoredCode},
    {"XM", FrameHandler::OnIgnoredCode}, {"XO", FrameHandler::OnIgnoredCode},
    {"XN", FrameHandler::OnIgnoredCode}, {"XD", FrameHandler::OnIgnoredCode},
    {"XU", FrameHandler::OnIgnoredCode}, {"XQ", FrameHandler::OnIgnoredCode},
    {"XR", FrameHandler::OnIgnoredCode}, {"XL", FrameHandler::OnIgnoredCode},
    {"XZ", FrameHandler::OnIgnoredCode}, {"XX", FrameHandler::OnIgnoredCode},
    {"XB", FrameHandler::OnIgnoredCode}, {"XS", FrameHandler::OnIgnoredCode},
    {"XF", FrameHandler::OnIgnoredCode}, {"XA", FrameHandler::OnIgnoredCode},
    {"XG", FrameHandler::OnIgnoredCode}, {"XH", FrameHandler::OnIgnoredCode},
    {"XK", FrameHandler::OnIgnoredCode}, {"AC", FrameHandler::OnIgnoredCode},
    {"AP", FrameHandler::OnIgnoredCode}, {"AT", FrameHandler::OnIgnoredCode},
    {"AD", FrameHandler::OnIgnoredCode}, {"AS", FrameHandler::OnIgnoredCode},
};
static_assert(std::size(kCodes) == 42);

} // namespace

FrameHandler handlerForCode(const QByteArray& code) {
    for (const CodeEntry& e : kCodes)
        if (code == e.code) return e.handler;
    return FrameHandler::None;
}

void Receiver::setLog(const QByteArray& text) {
    log_ = text;
    if (logChanged) logChanged(log_);
}

void Receiver::appendLog(char c) {
    // A log that only grows (noise with no STX while nobody clears it) is cut at
    // the front; it stays far above 17 characters, so the framing is the same.
    if (log_.size() >= MaxLogKept) log_.remove(0, log_.size() - MaxLogKept / 2);
    log_ += c;
    if (logChanged) logChanged(log_);
}

void Receiver::clearLog() {
    setLog(QByteArray());
}

void Receiver::ResetRx() {
    RxBusy = false;
    FrameOK = false;
    RxBuf.clear();
}

bool Receiver::CheckFrame() const {
    const QByteArray& b = RxBuf;
    const qsizetype n = b.size();
    if (n < 3) return false;
    unsigned sum = 0;
    for (qsizetype i = 1; i <= n - 3; ++i)
        sum += static_cast<unsigned char>(b.at(i));
    unsigned check = 0;
    unsigned addr = 0;
    if (!readHex(b.mid(n - 2, 2), check) || !readHex(b.mid(1, 2), addr)) return false;
    return (sum + check) % 256 == 0 && addr == PollAddr;
}

bool Receiver::handleChar(char c) {
    appendLog(c);
    if (log_.size() > MaxCollected) ResetRx();

    if (c == STX) {
        ResetRx();
        RxBusy = true;
        setLog(QByteArray(1, STX));
        RxBuf += STX;
        return false;
    }
    if (c == ETX) {
        RxBusy = false;
        if (!CheckFrame()) {
            ResetRx();
            return false;
        }
        FrameOK = true;
        RxBuf += ETX;
        return true;
    }
    RxBuf += c;
    if (RxBuf.size() > MaxCollected) ResetRx();
    return false;
}

} // namespace bus
