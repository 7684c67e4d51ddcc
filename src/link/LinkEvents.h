#pragma once

#include <QByteArray>

namespace bus {

// What the link shows on the main window. The main window implements it; the
// polling loop uses the same calls to switch lamps off before each poll.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    // On-line lamp Check1(n) of counter keypad n (1 to 5 from the link).
    virtual void setCounterLamp(int n, bool on) { (void)n, (void)on; }
    // On-line lamp chkMain(index) of a ticket keypad: 0 for FF, 1 for AA.
    virtual void setKeypadLamp(int index, bool on) { (void)index, (void)on; }
    // The receive log (hidden box Text3) now holds text.
    virtual void receiveLogChanged(const QByteArray& text) { (void)text; }
    // Switches the board timer trmSendWZ on or off.
    virtual void setBoardTimerEnabled(bool on) { (void)on; }
};

} // namespace bus
