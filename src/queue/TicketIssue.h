#pragma once

#include "queue/Queues.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>

namespace queue {

class KeyLocks;
class WorkHours;

// The ticket printers and their settings, as ticket issue sees them.
class TicketPrinting {
public:
    virtual ~TicketPrinting() = default;
    // The route switches: "LPT1" (chkLPT is 1) and "PRINT IN ROM" (chkPrint not 0).
    virtual bool chkLPT() = 0;
    virtual bool chkPrint() = 0;
    // The ticket with its title lines on the parallel-port printer; false when it was not
    // printed. `beforeLast` runs just before its last byte is written (not at all when the
    // printer takes nothing before that).
    virtual bool printOnLpt(const QByteArray& num, const std::function<void()>& beforeLast) = 0;
    // The ticket text with its title lines through the controller to the printer board of
    // `requester`; `beforeLast` runs just before its last frame goes out (not at all when
    // nothing is sent).
    virtual void printThroughBoard(const QByteArray& num, quint8 requester,
                                   const std::function<void()>& beforeLast) = 0;
    // The out-of-hours notice to the printer board of `requester`.
    virtual void printOutOfHours(quint8 requester) = 0;
};

// What ticket issue needs of the controller link.
class TicketLink {
public:
    virtual ~TicketLink() = default;
    // The frame being handled (RxBuf) and its sender (FrameAddr).
    virtual QByteArray RxBuf() const = 0;
    virtual quint8 FrameAddr() const = 0;
    // Sends one command frame and waits for its answer (not used). `beforeWrite`, when
    // given, runs just before the frame goes out (not when it cannot be sent).
    virtual void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                         const std::function<void()>& beforeWrite) = 0;
    // Waits, processing events.
    virtual void Delay(double seconds) = 0;
    // Ends the answer wait of the poll that brought the frame.
    virtual void SetReplyFlag() = 0;
};

// Pauses after the "F5" and "F0" frames of the board's own ticket template.
constexpr double RomTicketPause = 0.15;

// The two keys of a "0B" frame's bitmap: bit k-1 of the result is key k (1..10).
// A pair of characters that is not a hexadecimal number counts as 0.
quint16 KeyBitmap(const QByteArray& frame);

// The three frames of the board's own ticket template: code and 9 data characters.
struct RomFrame {
    QByteArray code, data;
};
QList<RomFrame> RomTicket(const QByteArray& num, const QDateTime& now);

// A customer's press of the service keys on a ticket keypad: numbering, printing,
// the waiting slot and the keypad's acknowledgement.
class TicketIssue {
public:
    TicketIssue(Queues& queues, TicketLink& link, TicketPrinting& printing, const WorkHours& hours,
                const KeyLocks& locks);

    // Told each time a number has been reserved or has become waiting, so the day
    // file can be saved at once: a number once printed is never issued again,
    // whatever happens to the station afterwards.
    std::function<void()> queuesChanged;
    // Asked before a number is taken: a day change not yet run by the clock
    // runs first, so a ticket printed after midnight carries a number of the
    // new day, never one that the new day will issue again.
    std::function<void()> dayCheck;

    // Handler of a received "0B" frame (RxBuf, from FrameAddr).
    void OnTicketKeys();
    // One ticket of `key`, printed for the keypad that sent the frame being handled.
    void IssueTicket(quint8 key);
    // One ticket of `key`, printed for keypad `requester`.
    void IssueTicket(quint8 key, quint8 requester);
    // The template ticket's three frames to the printer board of `requester`;
    // `beforeLast` runs just before the last of them goes out.
    void SendTicketToPrinterBoard(const QByteArray& num, quint8 requester,
                                  const std::function<void()>& beforeLast = {});

private:
    void changed();
    bool makeWaiting(quint8 key, int slot, const QByteArray& num);
    void takeBack(quint8 key, int slot, const QByteArray& num, quint8 status);

    Queues& queues_;
    TicketLink& link_;
    TicketPrinting& printing_;
    const WorkHours& hours_;
    const KeyLocks& locks_;
};

} // namespace queue
