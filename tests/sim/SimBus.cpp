/*
 * Simulates the devices on the controller bus for the station under test. receive() turns written
 * bytes into frames through a FrameParser stamped by now_, records and signals each frame and
 * passes it to handle(). handle() picks the reply: a configured board ack, printing on a printer
 * board, a scripted or idle answer to a keypad poll, or a plain ack. Every reply goes through
 * send(), which records a SimAnswer under a fresh id and hands the bytes to the transmitter; the
 * transport later reports that id to noteDelivered(). Scripts, one-shot faults and per-address
 * answers are kept in hashes keyed by address.
 */
#include "SimBus.h"

#include "SimCodec.h"

#include <chrono>

namespace sim {

namespace {
// The addresses treated as keypads; each gets the "XC" idle answer and ack at construction.
const quint8 kKeypads[] = {0xFF, 0xAA, 1, 2, 3, 4};
}

double SimBus::steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SimBus::SimBus(QObject* parent) : QObject(parent), now_(&SimBus::steadySeconds) {
    // Registration lets SimFrame pass through queued signal connections.
    qRegisterMetaType<sim::SimFrame>();
    for (quint8 a : kKeypads) {
        idle_[a] = {"XC", "000000000"};
        ack_[a] = {"XC", "000000000"};
    }
}

bool SimBus::isKeypad(int addr) const {
    for (quint8 a : kKeypads)
        if (a == addr) return true;
    return false;
}

void SimBus::setIdleAnswer(quint8 addr, const QByteArray& code, const QByteArray& data9) {
    idle_[addr] = {code, data9};
}

void SimBus::setAck(quint8 addr, const QByteArray& code, const QByteArray& data9) {
    ack_[addr] = {code, data9};
}

void SimBus::setBoardAck(const QByteArray& dest4, const QByteArray& raw) {
    boardAck_[dest4] = raw;
}

void SimBus::setSilent(quint8 addr, bool silent) {
    if (silent)
        silent_.insert(addr);
    else
        silent_.remove(addr);
}

QByteArray SimBus::numberData(const QByteArray& num4) {
    // Keeps the last four characters or left-pads with '0'; e.g. "12" gives "00000" + "0012".
    const QByteArray n = num4.size() >= 4 ? num4.right(4) : num4.rightJustified(4, '0');
    return "00000" + n;
}

void SimBus::pressTicketKeys(quint8 addr, quint16 bitmap) {
    // Low byte first: bitmap 0x0201 gives "01", "02", "00000".
    queueAnswer(addr, "0B", SimCodec::hex2(bitmap & 0xFF) + SimCodec::hex2(bitmap >> 8) + "00000");
}

void SimBus::pressNext(int counter) {
    queueAnswer(quint8(counter), "02", "000000000");
}

void SimBus::pressFinish(int counter, const QByteArray& num4) {
    queueAnswer(quint8(counter), "04", numberData(num4));
}

void SimBus::pressTransfer(int counter, const QByteArray& targetHex2, const QByteArray& num4) {
    // e.g. target "7" and number "12" give "00" + "07" + "00012", nine bytes.
    const QByteArray target = targetHex2.rightJustified(2, '0').right(2);
    queueAnswer(quint8(counter), "03", "00" + target + numberData(num4).mid(4));
}

void SimBus::pressRecall(int counter, const QByteArray& num4) {
    queueAnswer(quint8(counter), "CA", numberData(num4));
}

void SimBus::reportNumber(int counter, const QByteArray& tag2, const QByteArray& num4) {
    // e.g. tag "A" and number "12" give "A0" + "0000012".
    const QByteArray tag = tag2.leftJustified(2, '0').left(2);
    queueAnswer(quint8(counter), "01", tag + numberData(num4).mid(2));
}

void SimBus::keypadIdle(int counter) {
    queueAnswer(quint8(counter), "00", "000000000");
}

void SimBus::queueAnswer(quint8 addr, const QByteArray& code, const QByteArray& data9) {
    // answerPoll() consumes one entry per poll, oldest first.
    script_[addr].push_back({code, data9, {}});
}

void SimBus::queueRawAnswer(quint8 addr, const QByteArray& bytes) {
    script_[addr].push_back({{}, {}, bytes});
}

int SimBus::pendingAnswers(quint8 addr) const {
    const auto it = script_.constFind(addr);
    // constFind does not create a queue, so asking about an unscripted address leaves script_
    // unchanged.
    return it == script_.cend() ? 0 : int(it->size());
}

void SimBus::answerWithBadChecksum(quint8 addr) {
    badCheckNext_.insert(addr);
}

void SimBus::answerFromAddress(quint8 polledAddr, quint8 otherAddr) {
    otherAddrNext_[polledAddr] = otherAddr;
}

void SimBus::sendRaw(const QByteArray& bytes) {
    // No delay, no polled address, never counted acceptable.
    send(bytes, 0, -1, false);
}

QList<SimFrame> SimBus::polls() const {
    QList<SimFrame> out;
    for (const SimFrame& f : frames_)
        if (f.isPoll()) out.append(f);
    return out;
}

void SimBus::clearRecord() {
    frames_.clear();
    answers_.clear();
    printed_.clear();
}

void SimBus::receive(const QByteArray& bytes) {
    // One stamp covers the whole chunk, so all frames it completes get the same endTime.
    const QList<SimFrame> got = parser_.feed(bytes, now_());
    for (const SimFrame& f : got) {
        frames_.append(f);
        emit frameReceived(f);
        // The frame is recorded and signalled before handle() queues any reply to it.
        handle(f);
    }
}

void SimBus::handle(const SimFrame& f) {
    // A device ignores a frame it cannot trust.
    if (!f.checksumOk) return;
    // Board frames are answered by destination, before any silence check.
    if (f.kind == SimFrame::Kind::Board) {
        const QByteArray raw = boardAck_.value(f.dest);
        if (!raw.isEmpty()) send(raw, latency_, -1, false);
        return;
    }
    const int addr = f.addrValue();
    // A silent printer board neither prints nor answers.
    if (addr < 0 || silent_.contains(quint8(addr))) return;
    // A printer board prints and then still reaches answerAck(), which sends nothing while its ack
    // code is empty, as it is by default.
    if (f.kind == SimFrame::Kind::Cmd && (addr == PrinterFE || addr == PrinterFD)) print(quint8(addr), f);
    if (f.isPoll() && isKeypad(addr))
        answerPoll(quint8(addr));
    else
        answerAck(quint8(addr));
}

void SimBus::print(quint8 board, const SimFrame& f) {
    auto it = printers_.find(board);
    if (it == printers_.end()) it = printers_.insert(board, PrinterBoard(board));
    if (const auto job = it->take(f.code, f.data, f.endTime)) {
        printed_.append(*job);
        emit ticketPrinted(*job);
    }
}

void SimBus::answerPoll(quint8 addr) {
    auto& queue = script_[addr];
    // A raw entry is sent as it is and leaves the bad-check and other-address one-shots pending
    // for a later poll.
    if (!queue.empty() && !queue.front().raw.isEmpty()) {
        const QByteArray raw = queue.front().raw;
        queue.pop_front();
        send(raw, latency_, addr, false);
        return;
    }
    Ack a = idle_.value(addr);
    if (!queue.empty()) {
        a = {queue.front().code, queue.front().data};
        queue.pop_front();
    }
    // An empty idle code with nothing scripted keeps the keypad silent.
    if (a.code.isEmpty()) return;

    quint8 from = addr;
    if (otherAddrNext_.contains(addr)) from = otherAddrNext_.take(addr);
    QByteArray frame = SimCodec::cmdFrame(from, a.code, a.data);
    const bool badCheck = badCheckNext_.remove(addr);
    if (badCheck) {
        const int c = SimCodec::parseHex2(frame.mid(14, 2));
        // One more than the right check breaks the sum; e.g. "FF" becomes "00" because hex2()
        // keeps the low byte.
        frame.replace(14, 2, SimCodec::hex2(c + 1));
    }
    // Acceptable only with the right check and the polled address as sender.
    send(frame, latency_, addr, !badCheck && from == addr);
}

void SimBus::answerAck(quint8 addr) {
    const Ack a = ack_.value(addr);
    if (a.code.isEmpty()) return;
    send(SimCodec::cmdFrame(addr, a.code, a.data), latency_, -1, false);
}

int SimBus::send(const QByteArray& bytes, double delaySec, int polledAddr, bool acceptable) {
    SimAnswer a;
    // Ids start at 1 and only grow, so each answer can be found again by noteDelivered().
    a.id = nextId_++;
    a.bytes = bytes;
    a.polledAddr = polledAddr;
    a.acceptable = acceptable;
    a.queuedTime = now_();
    answers_.append(a);
    // Without a transmitter the answer is still recorded but never delivered.
    if (transmit_) transmit_(bytes, delaySec, a.id);
    return a.id;
}

void SimBus::noteDelivered(int id, double time) {
    // Searches from the newest; an id no longer recorded, e.g. after clearRecord(), is ignored.
    for (qsizetype i = answers_.size() - 1; i >= 0; --i) {
        if (answers_[i].id != id) continue;
        answers_[i].deliveredTime = time;
        emit answerDelivered(answers_[i]);
        return;
    }
}

} // namespace sim
