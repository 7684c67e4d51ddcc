#pragma once

#include <QString>
#include <QStringList>

namespace platform {

enum class MsgIcon { None, Information, Critical };

// The application's title, used for every message box that names no other.
QString appTitle();

// Message boxes go through this service: a real modal box in the station, a
// recorder in tests, so that no test ever blocks on a box.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows a box and waits until the operator closes it.
    virtual void show(const QString& text, const QString& title, MsgIcon icon) = 0;
    // Shows a box and returns at once; it stays up until it is closed or the program ends.
    virtual void showWithoutWaiting(const QString& text, const QString& title, MsgIcon icon) {
        show(text, title, icon);
    }
};

// Keeps every box shown, in order, for tests to read.
class RecordingMessageBoxService : public MessageBoxService {
public:
    struct Shown {
        QString text;
        QString title;
        MsgIcon icon;
        bool waited = true; // the caller waited for the operator to close it
    };
    void show(const QString& text, const QString& title, MsgIcon icon) override {
        shown.push_back({text, title, icon});
    }
    void showWithoutWaiting(const QString& text, const QString& title, MsgIcon icon) override {
        shown.push_back({text, title, icon, false});
    }
    QList<Shown> shown;
};

MessageBoxService& messageBox();
// Installs the service every box goes through; the application installs the real
// boxes at start, tests a recorder. nullptr leaves boxes only logged.
void setMessageBox(MessageBoxService* service);

// Whether a box waits for the operator (the default). While the station shuts
// down nothing may wait for someone who may not be there: boxes are then
// shown without waiting.
void setBoxesWait(bool wait);
// False while the station shuts down and inside a NoWaitingBoxes stretch.
bool boxesWait();

// Marks a stretch of code from which no box may wait: the bus dispatch, the
// clock tick, every timer's handler. A box waiting there would hold the bus
// (the handler under it never returns to the polling), and its timer would not
// tick again until the box is closed; nobody may be there to close it. Boxes
// shown inside the stretch are shown without waiting. Stretches nest.
class NoWaitingBoxes {
public:
    NoWaitingBoxes();
    ~NoWaitingBoxes();
    NoWaitingBoxes(const NoWaitingBoxes&) = delete;
    NoWaitingBoxes& operator=(const NoWaitingBoxes&) = delete;
};

// Held by a wait that serves events: the events it serves (an operator's
// click) do not belong to the stretch the wait sits in, so their boxes wait as
// anywhere else; a frame or a timer served there marks its own stretch.
class ServingEvents {
public:
    ServingEvents();
    ~ServingEvents();
    ServingEvents(const ServingEvents&) = delete;
    ServingEvents& operator=(const ServingEvents&) = delete;

private:
    int outerDepth_;
};

// Shows a box through the installed service; every box's text is logged first,
// so a station without a display still says what it showed.
void showMessage(const QString& text, const QString& title = appTitle(), MsgIcon icon = MsgIcon::None);

} // namespace platform
