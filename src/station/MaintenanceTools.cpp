/*
 * Each click drives one piece of the installation through the shared link, queues, ticket issue
 * and announcer held in the Wiring. A tool reads its box as given, and when the box holds no
 * usable key, counter or address it logs why and returns. Several tools set the link's FrameAddr
 * before calling the ticket issue or the boards, so those calls see the keypad or counter the tool
 * stands in for.
 */
#include "MaintenanceTools.h"

#include "link/BoardText.h"
#include "link/Comm.h"
#include "link/Frames.h"
#include "link/Link.h"
#include "queue/Announcer.h"
#include "queue/GroupSettings.h"
#include "queue/Queues.h"
#include "queue/Routing.h"
#include "queue/TicketIssue.h"
#include "station/Logging.h"

#include <exception>
#include <limits>

namespace station {

namespace {

// n right-aligned in two characters with spaces, as a call's counter is written.
QByteArray right2(int n) {
    // Longer numbers keep their last two digits: 7 gives " 7" and 123 gives "23".
    return QByteArray::number(n).rightJustified(2, ' ').right(2);
}

} // namespace

MaintenanceTools::MaintenanceTools(Wiring wiring) : p_(std::move(wiring)) {}

QByteArray MaintenanceTools::emergyText() {
    return QByteArray(1, bus::STX) + "5A01" + char(26) + "234" + bus::ETX;
}

int MaintenanceTools::testKey(const QString& Text7) {
    const int key = queue::wholeNumber(Text7);
    // Anything outside 1..KeyCount, unreadable text included, gives 0, which the callers take as
    // no key.
    return key >= 1 && key <= queue::KeyCount ? key : 0;
}

void MaintenanceTools::cmdAskCPU_Click(const QString& Text5) {
    bus::Link& link = p_.link;
    const int addr = queue::wholeNumber(Text5);
    // Only a value that fits a bus address replaces PollAddr; otherwise the address polled last is
    // asked again.
    if (addr >= 0 && addr <= 255)
        link.rx.PollAddr = quint8(addr);
    else
        qCInfo(lcTools) << "ASK CPU: not a bus address, polling" << link.rx.PollAddr << "again";
    // Both logs are cleared first, so afterwards they show only this poll and its answer.
    if (bus::SendLog* log = link.comm().sendLog()) log->clearSendLog();
    link.rx.clearLog();
    if (!link.SendCmd(link.rx.PollAddr, AskCode, AskData))
        qCInfo(lcTools) << "ASK CPU: no answer from" << link.rx.PollAddr;
    // Set after the poll, whether or not an answer came.
    link.rx.FrameAddr = AskFrameAddr;
}

void MaintenanceTools::cmdPrint1_Click() {
    const QByteArray text = emergyText();
    // Each character goes out as its own write, with no wait for an answer between them.
    for (char c : text)
        p_.link.comm().SendString(QByteArray(1, c));
}

void MaintenanceTools::cmdSelectCom_Click(const QString& Text7) {
    const int key = testKey(Text7);
    if (!key) {
        qCInfo(lcTools) << "Test Printer: no key with a queue in" << Text7;
        return;
    }
    // FrameAddr names the asking keypad for each ticket, so the first ticket counts as asked at FF
    // and the second at AA.
    p_.link.rx.FrameAddr = bus::KeypadAddr1;
    p_.issue.IssueTicket(quint8(key));
    p_.link.rx.FrameAddr = bus::KeypadAddr2;
    p_.issue.IssueTicket(quint8(key));
}

void MaintenanceTools::Command2_Click(const QString& Text7) {
    const int key = testKey(Text7);
    if (!key) {
        qCInfo(lcTools) << "New So IN: no key with a queue in" << Text7;
        return;
    }
    // FrameAddr is not set here, so the ticket belongs to whichever keypad the last poll or tool
    // left in it.
    p_.issue.IssueTicket(quint8(key));
}

void MaintenanceTools::cmdTestWZ_Click() {
    // Past the largest count the numbering starts again at 0.
    qint16& cnt = p_.cnt;
    // For example, cnt 5 becomes 6; at 32767, or if it is negative, it restarts at 0.
    cnt = (cnt < 0 || cnt == std::numeric_limits<qint16>::max()) ? 0 : qint16(cnt + 1);
    const int counter = cnt % BoardTestCounters;
    p_.link.rx.FrameAddr = quint8(counter);
    // Three digits of cnt, then the counter in two characters: cnt 27 gives "027" plus " 5" (27
    // mod 22), so "027 5"; cnt 1234 gives "234".
    p_.LastCallText = QByteArray::number(cnt).rightJustified(3, '0').right(3) + right2(counter);
    p_.link.board().PushMsg(p_.LastCallText);
    p_.link.SendBoardLines(3);
}

void MaintenanceTools::Command1_Click(const QString& Text5) {
    const QString last2 = Text5.right(2);
    // A blank last pair is turned into NotANumber so that it fails the range check below.
    const int counter = last2.trimmed().isEmpty() ? queue::NotANumber : queue::wholeNumber(last2);
    if (counter < 0 || counter > 99) {
        qCInfo(lcTools) << "Test: no counter in" << Text5;
        return;
    }
    p_.link.rx.FrameAddr = quint8(counter);
    // The last four characters, padded with zeros: "305" gives "0305" at counter 5, announced as "
    // 50305".
    const QString number = (QStringLiteral("0000") + Text5).right(4);
    const QString counterText = QString::fromLatin1(right2(counter));
    const QString floorText = QStringLiteral("  ");

    // Both announcements run once for each checked language box; with no box checked, nothing is
    // spoken but the number is still queued.
    for (int box = 0; box < queue::LanguageBoxes; ++box) {
        if (!p_.announcer.languageChecked(box)) continue;
        const quint8 language = queue::languageOfBox(box);
        try {
            p_.announcer.PlayFormatNewNotify(counterText + number, language);
            p_.announcer.PlayCallNewModify(counterText + number + QStringLiteral("   ") + floorText,
                                           language);
        } catch (const std::exception& e) {
            // A number that cannot be spoken: what was queued before it stays queued.
            qCWarning(lcTools) << "Test: the call" << number << "cannot be announced:" << e.what();
        }
    }

    // The number is appended whatever the key; queuesChanged is called only for a key within
    // 1..KeyCount, and only when it is set.
    const int key = p_.groups.keyMap(1);
    queue::AppendToKeyQueue(p_.queues, key, number.toLatin1());
    if (p_.groups.sortAfterTransfer()) queue::SortKeyQueue(p_.queues, p_.groups, key);
    if (key >= 1 && key <= queue::KeyCount && queuesChanged) queuesChanged();
}

void MaintenanceTools::cmdStopSnd_Click() {
    // Does nothing when no stop function was wired in.
    if (p_.stopMediaPlayers) p_.stopMediaPlayers();
}

} // namespace station
