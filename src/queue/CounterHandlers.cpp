/*
 * Handles the frames that counter keypads send on the bus: a keypad ready, Next, Transfer, Finish,
 * a number report, Recall and an XC acknowledgement. Each handler reads the sender's address and
 * frame from the bus and changes that counter's NumQueue through the queue routines. It replies
 * with a command, updates the counter's display text through DispText, and announces calls through
 * the Announcer. Most steps run inside attempt, so a throwing step is logged and skipped while the
 * handler goes on. After a queue change, changed() calls the queuesChanged callback. setReplyFlag
 * marks the frame as answered, and some paths deliberately return without it.
 */
#include "queue/CounterHandlers.h"

#include "link/Frames.h"
#include "queue/Logging.h"
#include "queue/Routing.h"
#include "queue/mTime.h"

#include <exception>
#include <stdexcept>

namespace queue {

namespace {

bool isCounter(int addr) {
    // Counter addresses run from 1 to CounterCount; any other address is a keypad, printer or
    // board.
    return addr >= 1 && addr <= CounterCount;
}

// Runs one step of a handler that goes on past failures: a step that throws
// is skipped (and logged) and the handler carries on with the next.
template <class F> void attempt(const char* step, F&& f) {
    // Each step is reported separately, so one failed step does not stop the handler.
    try {
        f();
    } catch (const std::exception& e) {
        qCWarning(lcHandlers) << "skipped" << step << ":" << e.what();
    } catch (...) {
        qCWarning(lcHandlers) << "skipped" << step;
    }
}

// Fields of the frame (17 characters, data characters 1 to 9 at positions 6 to 14).
QByteArray dataChars(const QByteArray& frame, int first, int count) {
    // Data character 1 sits at 0-based index 5, hence the offset 4 + first; e.g. data characters 6
    // to 9 give mid(10, 4).
    return frame.mid(4 + first, count);
}
QByteArray numberOf(const QByteArray& frame) {
    return dataChars(frame, 6, 4);
}

// A number right-aligned in two characters, space-padded; of a longer one its last two.
QByteArray right2(int n) {
    // For example 5 gives " 5" and 123 gives "23".
    return QByteArray::number(n).rightJustified(2, ' ').right(2);
}

QByteArray durationSince(const FixedText<20>& time) {
    // When no elapsed time can be worked out from the stored time stamp, the duration is four
    // spaces.
    return mTime::GetElapsedSec(time.bytes()).value_or(QByteArray("    "));
}

} // namespace

CounterHandlers::CounterHandlers(Parts parts)
    : q_(parts.queues), groups_(parts.groups), floors_(parts.floors), voice_(parts.announcer),
      tags_(parts.recallTags), bus_(parts.bus) {}

QByteArray CounterHandlers::idleWaitingText() {
    return QByteArray("\x1a   ", 4);
}

QByteArray CounterHandlers::idleEmptyText() {
    return QByteArray("\x1b   ", 4);
}

void CounterHandlers::setCur(int counter, const QByteArray& text) {
    // Only records the text; sendCurIfChanged or the display step in OnNextKey decides when it
    // goes out.
    DispText[counter].Cur = text;
}

void CounterHandlers::sendCurIfChanged(int counter) {
    DisplayText& d = DispText[counter];
    // Sent holds the last text put on the bus, so an unchanged text is never sent twice to a
    // display.
    if (d.Cur == d.Sent) return;
    d.Sent = d.Cur;
    bus_.SendText(quint8(counter), "E6", d.Cur);
}

void CounterHandlers::changed() {
    if (!queuesChanged) return;
    // The save is optional and wrapped in attempt, so a failed save does not end the handler that
    // changed the queue.
    attempt("saving the queues", [&] { queuesChanged(); });
}

void CounterHandlers::SendE3(quint8 addr) {
    bus_.SendCmd(addr, "E3", "0000");
}

// The announcement of number at the counter of addr, in each checked language:
// the notification, and for a full one the spoken call with the floor. With
// `resume` a failing step is skipped; without it the failure ends the caller.
void CounterHandlers::announce(quint8 addr, const QByteArray& number, const QString& floor, bool full,
                               bool resume) {
    // The counter and number as the announcer expects them, e.g. counter 3 with "0012" gives "
    // 30012"; the call adds three spaces and the floor text.
    const QString notify = QString::fromLatin1(right2(addr) + number);
    const QString call = notify + QStringLiteral("   ") + floor;
    for (int box = 0; box < LanguageBoxes; ++box) {
        const quint8 lang = languageOfBox(box);
        auto speak = [&] {
            if (!voice_.languageChecked(box)) return;
            voice_.PlayFormatNewNotify(notify, lang);
            if (full) voice_.PlayCallNewModify(call, lang);
        };
        // Without resume, an exception from any language escapes and ends the caller's
        // announcement and anything after it.
        if (!resume) {
            speak();
            continue;
        }
        bool checked = false;
        // A box that fails to read counts as unchecked, so that language is skipped.
        attempt("reading a language box", [&] { checked = voice_.languageChecked(box); });
        if (!checked) continue;
        attempt("the notification", [&] { voice_.PlayFormatNewNotify(notify, lang); });
        if (full) attempt("the spoken call", [&] { voice_.PlayCallNewModify(call, lang); });
    }
}

void CounterHandlers::OnKeypadReady() {
    const quint8 a = bus_.frameAddr();
    int closed = 1;
    // closed starts at 1, so the queues are saved only when CloseCalledAtCounter really returned
    // 0; a throw skips the save.
    attempt("closing called numbers", [&] { closed = CloseCalledAtCounter(q_, a); });
    if (closed == 0) changed();
    int g = 0;
    attempt("primary groups", [&] { g = WaitingInPrimaryGroups(q_, groups_, a); });
    // The second groups are looked at only when the primary groups had nothing waiting.
    if (g == 0) attempt("second groups", [&] { g = WaitingInSecondGroups(q_, groups_, a); });
    int w = 0;
    attempt("own queue", [&] { w = FirstWaitingAtCounter(q_, a); });
    // KeypadAddr1 gets no reply and its frame is not marked answered.
    if (a == bus::KeypadAddr1) return;
    // When something is waiting in a group or in the counter's own queue, the reply is E0 and the
    // waiting idle text; otherwise it is E1 and the empty idle text, and only counters get a text.
    if (isCounter(a) && (w != 0 || g != 0)) {
        attempt("reply E0", [&] { bus_.SendCmd(a, "E0", "0000"); });
        setCur(a, idleWaitingText());
    } else {
        attempt("reply E1", [&] { bus_.SendCmd(a, "E1", "0000"); });
        if (isCounter(a)) setCur(a, idleEmptyText());
    }
    if (isCounter(a)) attempt("display text", [&] { sendCurIfChanged(a); });
    bus_.setReplyFlag();
}

void CounterHandlers::OnNextKey() {
    const quint8 a = bus_.frameAddr();
    int g = 0;
    int w = 0;
    attempt("primary groups", [&] { g = WaitingInPrimaryGroups(q_, groups_, a); });
    if (g == 0) attempt("second groups", [&] { g = WaitingInSecondGroups(q_, groups_, a); });
    attempt("own queue", [&] { w = FirstWaitingAtCounter(q_, a); });
    // A counter with nothing to pull gets E1 and returns without setReplyFlag.
    if (isCounter(a) && g == 0 && w == 0) {
        attempt("reply E1", [&] { bus_.SendCmd(a, "E1", "0000"); });
        return;
    }

    int moved = 0;
    attempt("pull by transfer groups", [&] {
        // Pulling through the transfer groups is tried only when direct transfer is on; then the
        // primary groups, then the second groups, each only if nothing has moved yet.
        if (groups_.transferDirect()) moved = PullByDirectGroup(q_, groups_, a);
    });
    if (moved == 0) attempt("pull by primary groups", [&] { moved = PullByPrimaryGroup(q_, groups_, a); });
    if (moved == 0) attempt("pull by second groups", [&] { moved = PullBySecondGroup(q_, groups_, a); });

    if (!isCounter(a)) {
        // A non-counter sender has nothing to call, and its frame is marked answered only for
        // these four addresses.
        if (a == bus::KeypadAddr1 || a == bus::KeypadAddr2 || a == bus::PrinterAddr2 ||
            a == bus::MainBoardAddr)
            bus_.setReplyFlag();
        return;
    }

    int slot = 0;
    attempt("own queue", [&] { slot = FirstWaitingAtCounter(q_, a); });
    if (slot == 0) {
        // Nothing to call at the counter, but a pull may have changed the queues, so they are
        // saved.
        if (moved != 0) changed();
        bus_.setReplyFlag();
        return;
    }

    NumQueue& cq = q_.CounterQueue[a];
    const QByteArray n = cq.Num[slot].bytes();
    // Called before the reply goes out: a frame handled during the reply's
    // answer wait then finds the number called, not waiting.
    cq.Status[slot] = StatusCalled;
    qCInfo(lcHandlers).noquote() << "counter" << int(a) << "calls" << platform::escaped(n);
    attempt("time stamp", [&] { cq.Time[slot] = mTime::GetTimeStamp(); });
    QByteArray shown = n;
    // shown is a copy because replace changes its target in place; spaces go out as 'F', e.g. "
    // 12" is sent as "FF12".
    attempt("reply E5", [&] { bus_.SendCmd(a, "E5", shown.replace(' ', 'F')); });
    changed();
    // Saved before the display step, so the counter's text is ready even when this press is not
    // announced.
    setCur(a, n.rightJustified(4, ' ').right(4));

    // The count of Next presses since the last announcement; a press that is not announced returns
    // before the count is reset.
    NextPressCount = qint16(NextPressCount + 1);
    int needed = 2;
    // When reading "Version 2.0" fails, needed stays 2 and only every second press is announced.
    attempt("Version 2.0", [&] { needed = voice_.versionTwo() ? 1 : 2; });
    // A count at or past the number needed counts as reached, so switching
    // "Version 2.0" on while the count stands at 1 shows the next call.
    if (NextPressCount < needed) {
        bus_.setReplyFlag();
        return;
    }

    QString floor;
    // A counter without a floor is announced with an empty floor rather than skipped.
    attempt("floor", [&] { floor = floors_.floorText(a).value_or(QString()); });
    // The board line is the number's last three characters and the counter in two, e.g. "0012" at
    // counter 3 gives "012 3".
    LastCallText = n.right(3) + right2(a);
    attempt("display step", [&] {
        DisplayText& d = DispText[a];
        // The display, the board line and the board refresh are sent only when the counter's text
        // differs from the last one sent.
        if (d.Cur == d.Sent) return;
        d.Sent = d.Cur;
        attempt("display text", [&] { bus_.SendText(a, "E6", d.Cur); });
        attempt("board line", [&] { bus_.PushMsg(LastCallText); });
        attempt("boards", [&] { bus_.SendBoardLines(3); });
    });
    // The number "0000" is never announced.
    if (n != "0000") announce(a, n, floor, true, true);
    NextPressCount = 0;
    bus_.setReplyFlag();
}

void CounterHandlers::OnTransferKey() {
    const quint8 a = bus_.frameAddr();
    const QByteArray frame = bus_.frame();
    const QByteArray n = numberOf(frame);
    int t = 0;
    attempt("target", [&] {
        unsigned v = 0;
        // A target that does not parse leaves t at 0.
        if (!bus::readHex(dataChars(frame, 3, 2), v))
            throw std::invalid_argument("target is not hexadecimal");
        t = int(v);
    });
    int slot = 0;
    attempt("find number", [&] { slot = FindNumberAtCounter(q_, a, n); });
    if (slot != 0) {
        NumQueue& cq = q_.CounterQueue[a];
        // The number leaves this counter as done, whatever happens to its copy at the target.
        cq.Status[slot] = StatusDone;
        qCInfo(lcHandlers).noquote() << "counter" << int(a) << "transfers" << platform::escaped(n) << "to"
                                     << t;
        auto toCounter = [&] { q_.CounterQueue[t].append(n, StatusWaiting); };
        bool direct = false;
        attempt("Transfer direct", [&] { direct = groups_.transferDirect(); });
        if (direct) {
            // With direct transfer, targets 1 to TransferGroupCount name a transfer group and are
            // swapped for that group's first counter before the group search.
            if (t >= 1 && t <= TransferGroupCount)
                attempt("first counter", [&] { t = groups_.firstCounter(t); });
            int grp = 0;
            attempt("search groups", [&] { grp = SearchGroups(groups_, t); });
            if (grp != 0) {
                int k = 0;
                attempt("key map", [&] { k = groups_.keyMap(grp); });
                // A group whose key map reads 0 sends the number to its print key's queue, and no
                // sort follows.
                if (k == 0) {
                    attempt("append to print key", [&] { AppendToKeyQueue(q_, groups_.printKey(grp), n); });
                } else {
                    attempt("append to key", [&] { AppendToKeyQueue(q_, k, n); });
                    attempt("sort", [&] {
                        if (groups_.sortAfterTransfer()) SortKeyQueue(q_, groups_, k);
                    });
                }
            } else {
                // A target in no group gets the number in its own counter queue, as it does when
                // direct transfer is off.
                attempt("append to counter", toCounter);
            }
        } else {
            attempt("append to counter", toCounter);
        }
        // The time spent at this counter is taken from the number's call time stamp.
        cq.Dur[slot] = durationSince(cq.Time[slot]);
        changed();
    }
    // E3 goes out whether or not the number was found at this counter.
    attempt("reply E3", [&] { SendE3(a); });
    bus_.setReplyFlag();
}

void CounterHandlers::OnFinishKey() {
    const quint8 a = bus_.frameAddr();
    const QByteArray n = numberOf(bus_.frame());
    attempt("finish text", [&] {
        // The display is cleared before the number is looked up, so the counter shows nothing even
        // when the number turns out to be gone.
        setCur(a, idleEmptyText());
        sendCurIfChanged(a);
    });
    // Looked up after the text's answer wait, in which other frames may have changed the queue.
    int slot = 0;
    attempt("find number", [&] { slot = FindNumberAtCounter(q_, a, n); });
    // A number not found still gets E3, but the frame is not marked answered.
    if (slot == 0) {
        attempt("reply E3", [&] { SendE3(a); });
        return;
    }
    NumQueue& cq = q_.CounterQueue[a];
    cq.Status[slot] = StatusDone;
    qCInfo(lcHandlers).noquote() << "counter" << int(a) << "finishes" << platform::escaped(n);
    cq.Dur[slot] = durationSince(cq.Time[slot]);
    changed();
    attempt("reply E3", [&] { SendE3(a); });
    bus_.setReplyFlag();
}

void CounterHandlers::OnNumberReport() {
    const quint8 a = bus_.frameAddr();
    const QByteArray frame = bus_.frame();
    const QByteArray n = numberOf(frame);
    qCInfo(lcHandlers).noquote() << "counter" << int(a) << "reports" << platform::escaped(n) << "called"
                                 << (dataChars(frame, 1, 2) == "CA" ? "and calls it again" : "");
    // A report that carries "CA" is a new call of the number: E4 confirms it and the number is
    // announced again.
    if (dataChars(frame, 1, 2) == "CA") {
        attempt("reply E4", [&] { bus_.SendCmd(a, "E4", "0000"); });
        if (n != "0000") {
            QString floor;
            // value() throws when the counter has no floor, and attempt then leaves the floor
            // empty.
            attempt("floor", [&] { floor = floors_.floorText(a).value(); });
            announce(a, n, floor, true, true);
        }
    }
    int slot = 0;
    attempt("find number", [&] { slot = FindNumberAtCounter(q_, a, n); });
    if (slot != 0) {
        // The reported number is marked called in the counter's queue whether or not it was
        // announced again.
        attempt("mark called", [&] { q_.CounterQueue[a].Status[slot] = StatusCalled; });
        changed();
    }
    bus_.setReplyFlag();
}

void CounterHandlers::OnRecallKey() {
    const quint8 a = bus_.frameAddr();
    const QByteArray n = numberOf(bus_.frame());
    qCInfo(lcHandlers).noquote() << "counter" << int(a) << "recalls" << platform::escaped(n);
    // Unlike the other handlers, this one uses no attempt, so any throwing step ends the recall
    // and setReplyFlag is never reached.
    const QString floor = floors_.floorText(a).value(); // no floor box: the recall ends here
    bus_.SendCmd(a, "F3", n);
    const QString tag = tags_.recallTag(a).value();
    // An empty tag or "0" gives the notification alone; any other tag adds the spoken call with
    // the floor.
    const bool full = !(tag.isEmpty() || tag == QStringLiteral("0"));
    announce(a, n, floor, full, false);
}

void CounterHandlers::OnAckXC() {
    unsigned check = 0;
    const QByteArray field = dataChars(bus_.frame(), 5, 4);
    // The frame is marked answered only when data characters 5 to 8 are four hexadecimal digits.
    if (field.size() != 4 || !bus::readHex(field, check)) return;
    bus_.setReplyFlag();
}

} // namespace queue
