#pragma once

#include "platform/ui/LazyWindow.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class frmOptions;
}

namespace bus {
class Comm;
}

namespace station {

using bus::Comm;

// The port dialog: choose the COM port and the speed, connect or disconnect,
// check and apply. The lists write Comm::ComPort and Comm::PortSpeed at once;
// whenever the dialog closes the pair last applied here (or the pair it was
// opened with) is put back. Made through open() and shown modally with exec().
//
// A stored index outside a list (a port index of 20 or more, a negative
// index) shows no selection in that list; the index itself is kept.
class frmOptions : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr int PortCount = 20;
    static constexpr int SpeedCount = 8;

    // setCommStatu refreshes the main window's caption from the port state.
    frmOptions(Comm& comm, std::function<void()> setCommStatu, QWidget* parent = nullptr);
    ~frmOptions() override;

    // The one dialog: created and loaded (from `comm`) when none is open, else
    // the open one. Show it with exec(); it deletes itself once it has closed.
    static frmOptions& open(Comm& comm, std::function<void()> setCommStatu, QWidget* parent = nullptr);
    // The dialog open now, or nullptr; unloadOpen() closes it (as its close box would).
    static frmOptions* instance();
    static void unloadOpen();

    QGroupBox* fraComm() const;
    QLabel* Label1() const;
    QComboBox* cboPortNum() const;
    QLabel* Label2() const;
    QComboBox* cboSpeed() const;
    QPushButton* cmdCoDisConnect() const;
    QPushButton* cmdCheckCummunication() const;
    QPushButton* cmdCommApply() const;
    QPushButton* OKButton() const;
    QPushButton* CancelButton() const;

    int mOldPort() const { return mOldPort_; }
    int mOldSpeed() const { return mOldSpeed_; }

    void cboPortNum_Click();
    void cboSpeed_Click();
    void cmdCoDisConnect_Click();
    void cmdCheckCummunication_Click();
    void cmdCommApply_Click();
    void OKButton_Click();
    void CancelButton_Click();

    void loadSettings() override { Form_Load(); }

protected:
    void Form_Unload() override;

private:
    void Form_Load();
    void restoreOldPair();
    void keepLastAppliedPair();
    void showCoDisConnectState();
    static void selectItem(QComboBox* list, int index);

    std::unique_ptr<Ui::frmOptions> ui;
    Comm& comm_;
    std::function<void()> SetCommStatu;
    int mOldPort_ = 0;
    int mOldSpeed_ = 0;
};

} // namespace station
