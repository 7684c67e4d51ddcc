#include "queue/TicketIssue.h"

#include "queue/KeyLocks.h"
#include "queue/Logging.h"
#include "queue/WorkHours.h"

#include "link/Frames.h"
#include "platform/Clock.h"

#include <limits>

namespace queue {

namespace {

constexpr int BitmapKeys = 10;

unsigned hexPair(const QByteArray& two) {
    unsigned v = 0;
    if (two.size() != 2 || !bus::readHex(two, v)) return 0;
    return v;
}

} // namespace

quint16 KeyBitmap(const QByteArray& frame) {
    // Data characters 1-2 (keys 1..8) and 3-4 (keys 9 and 10) sit at frame offsets 5 and 7.
    const unsigned low = hexPair(frame.mid(5, 2));
    const unsigned high = hexPair(frame.mid(7, 2));
    return quint16(low | (high & 0x03) << 8);
}

QList<RomFrame> RomTicket(const QByteArray& num, const QDateTime& now) {
    return {
        {"F5", "00000" + num},
        {"F0", "000" + now.date().toString(QStringLiteral("ddMMyy")).toLatin1()},
        {"F1", "000" + now.time().toString(QStringLiteral("HHmmss")).toLatin1()},
    };
}

TicketIssue::TicketIssue(Queues& queues, TicketLink& link, TicketPrinting& printing, const WorkHours& hours,
                         const KeyLocks& locks)
    : queues_(queues), link_(link), printing_(printing), hours_(hours), locks_(locks) {}

void TicketIssue::changed() {
    if (queuesChanged) queuesChanged();
}

void TicketIssue::OnTicketKeys() {
    // Read before anything is sent: sending empties RxBuf, and frames handled
    // while tickets print move FrameAddr.
    const QByteArray frame = link_.RxBuf();
    const quint8 requester = link_.FrameAddr();
    const QByteArray low = frame.mid(5, 2), high = frame.mid(7, 2);
    if (hexPair(low) == 0 && hexPair(high) == 0) {
        link_.SetReplyFlag();
        return;
    }
    const quint16 keys = KeyBitmap(frame);
    // A key issues only while its lock is free (0); locked and grey both lock it.
    for (int key = 1; key <= BitmapKeys; ++key)
        if ((keys >> (key - 1)) & 1 && locks_.value(key) == 0) IssueTicket(quint8(key), requester);
    link_.SendCmd(requester, "F3", "000000000", {});
    link_.SetReplyFlag();
}

void TicketIssue::IssueTicket(quint8 key) {
    IssueTicket(key, link_.FrameAddr());
}

void TicketIssue::IssueTicket(quint8 key, quint8 requester) {
    if (key < 1 || key > KeyCount) return;
    if (dayCheck) dayCheck();
    NumQueue& q = queues_.KeyQueue[key];
    const int slot = (q.Next >= 1 && q.Next <= SlotCount) ? q.Next : 1;
    const QByteArray num = QByteArray::number(slot).rightJustified(4, '0');
    q.Num[slot] = num;
    // A count that has reached its largest value stays there.
    if (queues_.TicketCount < std::numeric_limits<qint16>::max()) ++queues_.TicketCount;

    enum class Route { Lpt, Board, Rom, OutOfHours };
    Route route = Route::OutOfHours;
    if (printing_.chkLPT())
        route = Route::Lpt;
    else if (hours_.IsWorkTime())
        route = printing_.chkPrint() ? Route::Rom : Route::Board;

    if (route == Route::OutOfHours) {
        qCInfo(lcIssue, "key %d: out of hours, the notice is printed and no ticket issued", key);
        printing_.printOutOfHours(requester);
        return;
    }

    // Reserve the number before printing: printing waits and handles other
    // frames meanwhile, and a request handled then must get the next number.
    q.takeSlot();
    changed();

    qCInfo(lcIssue, "ticket %s issued at key %d for keypad %02X, printed %s", num.constData(), key, requester,
           route == Route::Lpt     ? "on LPT1"
           : route == Route::Board ? "through the printer board"
                                   : "in ROM");
    // The number waits, and is on disk, before the ticket's last frame (or its last
    // byte to LPT1) goes out: once the customer holds the whole ticket, a kill at
    // any moment finds the number waiting. A kill just before leaves, at worst, a
    // number that is called though its ticket lacks its end.
    bool handed = false, madeWaiting = false;
    const quint8 statusBefore = q.Status[slot];
    const auto handedOver = [&] {
        if (handed) return;
        handed = true;
        madeWaiting = makeWaiting(key, slot, num);
    };
    switch (route) {
    case Route::Lpt:
        if (!printing_.printOnLpt(num, handedOver)) {
            qCWarning(lcIssue) << "ticket" << num << "of key" << key
                               << "not printed; the number stays unused";
            if (madeWaiting) takeBack(key, slot, num, statusBefore);
            return;
        }
        break;
    case Route::Board:
        printing_.printThroughBoard(num, requester, handedOver);
        break;
    case Route::Rom:
        SendTicketToPrinterBoard(num, requester, handedOver);
        break;
    case Route::OutOfHours:
        break;
    }
    // The controller routes count as handed over also when nothing could be sent.
    handedOver();
}

bool TicketIssue::makeWaiting(quint8 key, int slot, const QByteArray& num) {
    // A day reset during the printing has emptied the queue: the number belongs to no queue now.
    NumQueue& q = queues_.KeyQueue[key];
    if (q.Num[slot] != num) {
        qCWarning(lcIssue) << "ticket" << num << "of key" << key << "printed across a day reset; not queued";
        return false;
    }
    q.Status[slot] = StatusWaiting;
    changed();
    return true;
}

void TicketIssue::takeBack(quint8 key, int slot, const QByteArray& num, quint8 status) {
    // A number a counter has taken meanwhile (or a day reset has cleared) is left as it is.
    NumQueue& q = queues_.KeyQueue[key];
    if (q.Num[slot] != num || q.Status[slot] != StatusWaiting) {
        qCWarning(lcIssue) << "ticket" << num << "of key" << key
                           << "was not printed but has left the waiting numbers meanwhile";
        return;
    }
    q.Status[slot] = status;
    changed();
}

void TicketIssue::SendTicketToPrinterBoard(const QByteArray& num, quint8 requester,
                                           const std::function<void()>& beforeLast) {
    const QList<RomFrame> frames = RomTicket(num, platform::clock().wallNow());
    const quint8 board = printerBoardOf(requester);
    if (board == 0) return;
    for (int i = 0; i < frames.size(); ++i) {
        const bool last = i + 1 == frames.size();
        link_.SendCmd(board, frames[i].code, frames[i].data, last ? beforeLast : std::function<void()>{});
        if (!last) link_.Delay(RomTicketPause);
    }
}

} // namespace queue
