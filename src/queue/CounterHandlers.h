#pragma once

#include "queue/Announcer.h"
#include "queue/Floors.h"
#include "queue/GroupSettings.h"
#include "queue/KeypadBus.h"
#include "queue/OneBased.h"
#include "queue/Queues.h"

#include <QByteArray>

#include <functional>

namespace queue {

// What a counter keypad's frames do: "00" idle, "01" number report, "02" next,
// "03" transfer, "04" finish, "CA" recall, "XC" acknowledgement. Each handler
// reads the frame and its sender from the bus, changes the queues through the
// routing, replies to the sender, keeps the keypads' display texts, updates the
// display boards and hands call texts to the voice.
//
// "00" to "04" go on past a step that fails; "CA" and "XC" end at one (the
// exception reaches the dispatcher, which drops it).
class CounterHandlers {
public:
    struct Parts {
        Queues& queues;
        const GroupSettings& groups;
        const Floors& floors;
        Announcer& announcer;
        const RecallTags& recallTags;
        KeypadBus& bus;
    };
    explicit CounterHandlers(Parts parts);

    // Called as soon as a handler has changed a queue, so the day file can be
    // written at once.
    std::function<void()> queuesChanged;

    // Display texts of counter keypads 1 to 4: the one wanted and the one last sent.
    struct DisplayText {
        QByteArray Cur;
        QByteArray Sent;
    };
    OneBased<DisplayText, CounterCount> DispText;
    // Calls counted towards the display step, across all counter keypads.
    qint16 NextPressCount = 0;
    // The last displayed call: the number's last three characters and the counter in two.
    QByteArray LastCallText;

    void OnKeypadReady();  // "00"
    void OnNumberReport(); // "01"
    void OnNextKey();      // "02"
    void OnTransferKey();  // "03"
    void OnFinishKey();    // "04"
    void OnRecallKey();    // "CA"
    void OnAckXC();        // "XC"
    void OnIgnoredCode() {}

    // "E3" with "0000" to addr.
    void SendE3(quint8 addr);

    // Display texts.
    static QByteArray idleWaitingText(); // code 26 and three spaces: something waits
    static QByteArray idleEmptyText();   // code 27 and three spaces: nothing waits, or finished

private:
    void setCur(int counter, const QByteArray& text);
    void sendCurIfChanged(int counter);
    void announce(quint8 addr, const QByteArray& number, const QString& floor, bool full, bool resume);
    void changed();

    Queues& q_;
    const GroupSettings& groups_;
    const Floors& floors_;
    Announcer& voice_;
    const RecallTags& tags_;
    KeypadBus& bus_;
};

} // namespace queue
