#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace bus {
class Link;
}
namespace queue {
class Announcer;
class GroupSettings;
class TicketIssue;
struct Queues;
} // namespace queue

namespace station {

// The main window's maintenance tools: each drives one piece of the
// installation by hand (a poll of any address, a raw keypad text, test
// tickets, a call on the display boards, a spoken call with a transfer into a
// key queue, a stop of the media players). None asks for a password or a
// confirmation and none shows a message; a box that does not hold what a tool
// reads makes that tool do nothing. The tools keep no state of their own.
//
// The boxes Text5 (test number or bus address) and Text7 (test key) are passed
// in as they read at the click.
class MaintenanceTools {
public:
    struct Wiring {
        bus::Link& link; // its Comm and BoardText too
        queue::Queues& queues;
        queue::TicketIssue& issue;
        queue::Announcer& announcer;
        const queue::GroupSettings& groups;
        QByteArray& LastCallText;               // the last displayed call, as the counter handlers keep it
        qint16& cnt;                            // the main window's board-test counter (5 at each activation)
        std::function<void()> stopMediaPlayers; // Mpl1, then Mpl2 of the sound window
    };
    explicit MaintenanceTools(Wiring wiring);

    // Told after "Test" has put a number into a key queue, so the day file can be written at once.
    std::function<void()> queuesChanged;

    // "ASK CPU": polls the bus address in Text5 (0 to 255; empty is 0; any other
    // text keeps the address polled last), clearing the send and receive logs first.
    // FrameAddr is 12 afterwards.
    void cmdAskCPU_Click(const QString& Text5);
    // "Emergy": the keypad text of code 26 and "234" to counter keypad 1, one
    // character at a time, without an answer wait.
    void cmdPrint1_Click();
    // "Test &Printer": one ticket of the key in Text7 as if asked at ticket keypad
    // FF, then one as if asked at AA.
    void cmdSelectCom_Click(const QString& Text7);
    // "New So IN": one ticket of the key in Text7 for the keypad in FrameAddr.
    void Command2_Click(const QString& Text7);
    // "Test WZ": counts cnt on and shows it as a call at counter cnt mod 22 on the boards.
    void cmdTestWZ_Click();
    // "Test": announces the number in Text5 at the counter of its last two
    // characters, then appends it to the key named by the first transfer group's key box.
    void Command1_Click(const QString& Text5);
    // "S&top Sound": stops the two media players; announcements go on.
    void cmdStopSnd_Click();

    // The code and data of the poll "ASK CPU" sends.
    static constexpr const char* AskCode = "EE";
    static constexpr const char* AskData = "1234";
    // What FrameAddr holds after "ASK CPU".
    static constexpr quint8 AskFrameAddr = 12;
    // The bytes "Emergy" writes.
    static QByteArray emergyText();
    // The counters "Test WZ" cycles through: cnt mod 22.
    static constexpr int BoardTestCounters = 22;

private:
    // The key Text7 names when it has a queue.
    static int testKey(const QString& Text7);

    Wiring p_;
};

} // namespace station
