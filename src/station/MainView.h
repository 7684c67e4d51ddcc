#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// What the operator does on the main window; the station implements it.
class MainCommands {
public:
    virtual ~MainCommands() = default;
    virtual void Command4_Click() = 0; // Start
    virtual void cmdStop_Click() = 0;
    virtual void cmdExit_Click() = 0;
    virtual void cmdReset_Click() = 0; // the day reset
    // The main window became the active window of the program: at its first
    // show, or when another window of the program (a dialog) gave way to it.
    // Focus coming back from another program is not an activation.
    virtual void Form_Activate() = 0;
    // The window is closing (close box, Exit, end of session); closing is never refused.
    virtual void mainClosing() = 0;
};

// The main window as the station sees it: it shows counts, lamps, logs and
// the caption, and reports the operator's commands to MainCommands. The key
// locks live in queue::KeyLocks, which the window shows and edits.
class MainView {
public:
    virtual ~MainView() = default;

    // Shows the window, modeless, and makes it the active window.
    virtual void showWindow() = 0;
    virtual bool isShown() const = 0;
    // Closes the window; the shut-down runs through MainCommands::mainClosing.
    virtual void closeWindow() = 0;

    // Loads a picture file into the title banner; a missing or unreadable file
    // leaves the picture shown and returns false.
    virtual bool setTitlePicture(const QString& path) = 0;
    // The load state of the rows, names, lamps and totals.
    virtual void showLoadState() = 0;
    virtual void setCaption(const QString& caption) = 0;

    // Live counts: waiting numbers of key k, finished numbers of counter c, the total.
    virtual void showKeyWaiting(int k, int waiting) = 0;
    virtual void showCounterDone(int c, int finished) = 0;
    virtual void showTotal(int total) = 0;

    // On-line lamp Check1(n) of counter keypad n; of ticket keypad i (0 FF, 1 AA).
    virtual void setCounterLamp(int n, bool on) = 0;
    virtual void setKeypadLamp(int i, bool on) = 0;
    // The recall tag of counter n's lamp: "1" for 1..7, "0" for 9, empty otherwise.
    virtual QString Check1Tag(int n) const = 0;

    // "Test &Printer": disabled while polling.
    virtual void setTestPrinterEnabled(bool on) = 0;

    // The maintenance logs of sent and received characters (shown only while visible).
    virtual void clearSendLog() = 0;
    virtual void showSendLog(const QByteArray& text) = 0;
    virtual void showReceiveLog(const QByteArray& text) = 0;

    virtual bool isMinimizedNow() const = 0;
    // Outer left and top edge of the window, in twips.
    virtual int leftTwips() const = 0;
    virtual int topTwips() const = 0;
};

} // namespace station
