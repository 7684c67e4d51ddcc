#include "Link.h"

#include "BoardText.h"
#include "Comm.h"
#include "Frames.h"
#include "LinkEvents.h"
#include "MessageHandlers.h"
#include "link/Logging.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <exception>

namespace bus {

namespace {
constexpr double AnswerWait = 0.25;
constexpr double BusyPause = 0.2;
constexpr double BoardPause = 0.2;
} // namespace

Link::Link(Comm& comm, BoardText& board, QObject* parent) : QObject(parent), comm_(comm), board_(board) {
    rx.logChanged = [this](const QByteArray& text) {
        if (events_) events_->receiveLogChanged(text);
    };
    connect(&comm_.port(), &platform::SerialPort::received, this, &Link::MSComm_OnComm);
}

Link::~Link() = default;

void Link::InitLink() {
    LongSrc = "FFFF";
    LongDest = "0001";
    LongType = "0";
    rx.RxBusy = false;
    rx.FrameOK = false;
}

void Link::waitUntilDeadline(const std::function<double()>& deadline, const std::function<bool()>& done) {
    platform::clock().waitUntil(deadline, [this, &done] {
        pumpInput();
        return done();
    });
}

void Link::Delay(double sec) {
    if (sec <= 0) return;
    const double end = platform::clock().seconds() + sec;
    waitUntilDeadline([end] { return end; }, [] { return false; });
}

bool Link::sendAndWait(const QByteArray& frame, const std::function<void()>& beforeWrite) {
    ReplyFlag = false;
    if (frame.isEmpty()) return false;
    // Before the busy pause: whatever the caller records there is done before any
    // event can run, so the test below still holds for the write.
    if (beforeWrite) beforeWrite();
    // The busy test runs before each character; but only events can set
    // RxBusy, and none run while the characters are written, so after the
    // first character's test the frame goes out whole, in one write.
    if (rx.RxBusy) {
        // A frame is arriving: give it time to come in (and be handled) first.
        Delay(BusyPause);
        rx.RxBusy = false;
    }
    comm_.SendString(frame);
    // The system takes the frame at once; the answer wait counts from when
    // its last character has left the line.
    AckDeadline = platform::clock().seconds() + comm_.lineSeconds(frame.size()) + AnswerWait;
    // A reply sent by a handler inside this wait moves AckDeadline; the wait follows it.
    waitUntilDeadline([this] { return AckDeadline; }, [this] { return ReplyFlag; });
    return ReplyFlag;
}

bool Link::SendFrame(const QByteArray& frame) {
    return sendAndWait(frame);
}

bool Link::SendFrameLong(const QByteArray& frame) {
    return sendAndWait(frame);
}

bool Link::SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data,
                   const std::function<void()>& beforeWrite) {
    if (!comm_.isOpen()) return false;
    rx.RxBuf.clear();
    return sendAndWait(BuildFrame(addr, code, data), beforeWrite);
}

bool Link::SendText(quint8 addr, const QByteArray& code, const QByteArray& text) {
    (void)code; // the keypads know a text frame by its mark
    if (!comm_.isOpen()) return false;
    rx.RxBuf.clear();
    return SendFrame(TextFrameBytes(addr, text));
}

bool Link::SendLong(const QByteArray& hdr, const QByteArray& data) {
    if (!comm_.isOpen()) return false;
    return SendFrameLong(BuildLongFrame(LongBody(hdr, data), LongType, LongDest, LongSrc));
}

bool Link::AskCPU(quint8 addr, const QByteArray& data) {
    return SendCmd(addr, "EE", AskCpuData(data));
}

void Link::SendBoardLines(int nLines) {
    if (events_) events_->setBoardTimerEnabled(false);
    if (nLines >= 2) {
        LongDest = "0002";
        if (!board_.BoardLines[0].isEmpty()) SendLong("AD", board_.BoardLines[0]);
        Delay(BoardPause);
        LongDest = "0003";
        if (!board_.BoardLines[1].isEmpty()) SendLong("AD", board_.BoardLines[1]);
        Delay(BoardPause);
    }
    if (nLines == 3) {
        LongDest = "0004";
        // Copied: a handler running inside the sends may push a new call meanwhile.
        const QByteArray line = board_.BoardLines[2];
        if (!line.isEmpty()) {
            const std::optional<QByteArray> stream = board_.LineToBoard(line);
            if (stream) SendLong("AD", *stream + QByteArray(3, '\0'));
        }
    }
    if (events_) events_->setBoardTimerEnabled(true);
}

void Link::pumpInput() {
    // Bytes that came in during the wait are taken at once, so the answer ends
    // the wait in the pass that read it. This also covers a wait nested inside
    // a handler: a port may not report new bytes while its receive event is
    // still running (QSerialPort does not emit readyRead recursively).
    if (comm_.isOpen() && comm_.port().bytesAvailable() > 0) MSComm_OnComm();
}

void Link::MSComm_OnComm() {
    platform::SerialPort& port = comm_.port();
    // Nested runs (inside a handler's reply wait) drain the input; this loop
    // then finds nothing left and ends.
    while (port.isOpen() && port.bytesAvailable() > 0) {
        const int b = port.readByte();
        if (b < 0) break;
        if (rx.handleChar(static_cast<char>(b))) RunFrame();
    }
}

void Link::RunFrame() {
    if (!rx.FrameOK) return;
    rx.FrameOK = false;
    ReplyFlag = true;
    ProcessFrame();
}

void Link::ProcessFrame() {
    if (rx.RxBuf.size() != CmdFrameLength) return;
    unsigned addr = 0;
    if (!readHex(rx.RxBuf.mid(1, 2), addr)) return;
    rx.FrameAddr = quint8(addr);
    if (addr >= 1 && addr <= 4) NoAnswer[addr] = 0;
    if (events_) {
        if (addr >= 1 && addr <= 5) events_->setCounterLamp(int(addr), true);
        if (addr == KeypadAddr1) events_->setKeypadLamp(0, true);
        if (addr == KeypadAddr2) events_->setKeypadLamp(1, true);
    }
    dispatch(handlerForCode(rx.RxBuf.mid(3, 2)));
}

void Link::dispatch(FrameHandler handler) {
    if (handler == FrameHandler::None) {
        rx.ResetRx();
        return;
    }
    if (!handlers_) return;
    if (dispatchDepth_ >= MaxDispatchDepth) {
        // A station that keeps talking into every reply wait would nest without end.
        qCWarning(lcLink, "frame %s not handled: %d handlers already run inside one another",
                  qPrintable(platform::escaped(rx.RxBuf.mid(1, rx.RxBuf.size() - 2))), dispatchDepth_);
        rx.ResetRx();
        return;
    }
    ++dispatchDepth_;
    // Without STX and ETX, for the log; a noisy frame carries control bytes.
    const QByteArray frameText = platform::escaped(rx.RxBuf.mid(1, rx.RxBuf.size() - 2)).toLatin1();
    // A box waiting here would hold the bus: the polling resumes only when the handler returns.
    platform::NoWaitingBoxes noWait;
    try {
        switch (handler) {
        case FrameHandler::OnKeypadReady:
            handlers_->OnKeypadReady();
            break;
        case FrameHandler::OnNumberReport:
            handlers_->OnNumberReport();
            break;
        case FrameHandler::OnNextKey:
            handlers_->OnNextKey();
            break;
        case FrameHandler::OnTransferKey:
            handlers_->OnTransferKey();
            break;
        case FrameHandler::OnFinishKey:
            handlers_->OnFinishKey();
            break;
        case FrameHandler::OnTicketKeys:
            handlers_->OnTicketKeys();
            break;
        case FrameHandler::OnIgnoredCode:
            handlers_->OnIgnoredCode();
            break;
        case FrameHandler::OnRecallKey:
            handlers_->OnRecallKey();
            break;
        case FrameHandler::OnAckXC:
            handlers_->OnAckXC();
            break;
        case FrameHandler::None:
            break;
        }
    } catch (const std::exception& e) {
        // A handler that fails ends the dispatch; the station goes on.
        qCWarning(lcLink, "handler of frame %s failed: %s", frameText.constData(), e.what());
    } catch (...) {
        qCWarning(lcLink, "handler of frame %s failed", frameText.constData());
    }
    --dispatchDepth_;
}

} // namespace bus
