#pragma once

#include "platform/Timer.h"
#include "platform/ui/LazyWindow.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmReset;
}

namespace queue {

// The starting-number dialog of a day reset. Modeless, one at a time: it
// counts 15 seconds down on its OK button and then confirms by itself. A
// valid number (1..999) goes to onApply; EXIT, the close box or an invalid
// number at the end of the countdown apply nothing.
class frmReset : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr int CountdownStart = 15;

    explicit frmReset(QWidget* parent = nullptr);
    ~frmReset() override;

    // Shows the dialog, creating it when none is open; an open one is only
    // brought forward (its countdown runs on, its apply callback stays).
    static frmReset* showReset(std::function<void(int)> apply);
    // The open dialog, or nullptr.
    static frmReset* instance();
    static bool isLoaded() { return instance() != nullptr; }

    // Receives the starting number when it is applied.
    std::function<void(int)> onApply;
    // Seconds left before the automatic OK.
    int Countdown = CountdownStart;

    QLabel* lblInput() const;
    QLineEdit* txtInput() const;
    QPushButton* cmdOK() const;
    QPushButton* cmdExit() const;
    platform::Timer& tmrReset() { return tmrReset_; }

    void tmrReset_Timer();
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    void Form_Unload() override;
    // Esc does not close the dialog: OK, EXIT, the close box and the countdown are its ways out.
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<Ui::frmReset> ui;
    platform::Timer tmrReset_;
};

} // namespace queue
