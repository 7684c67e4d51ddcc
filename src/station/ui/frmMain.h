#pragma once

#include "station/MainView.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace Ui {
class frmMain;
}
namespace queue {
class KeyLocks;
}

namespace station {

class Lamp;

// The main window: live counts per counter and per ticket key, the lamps of
// the keypads, the Start/Stop/Exit row, the menus and the hidden maintenance
// panel. It is a view (MainView): the station shows counts, lamps and logs
// through its methods and hears the operator through MainCommands; the key
// lock boxes show and edit a queue::KeyLocks.
//
// The controls stay reachable by their index for the window's own tools and
// tests; an index outside an array's range returns nullptr.
class frmMain : public QMainWindow, public MainView {
    Q_OBJECT
public:
    static constexpr int CounterPlaces = 49; // lblTable, Check1, lblDone: 1..49
    static constexpr int KeyPlaces = 18;     // lblRemain, chkLock: 1..18
    static constexpr int Twips = 15;         // twips per pixel

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Connects the buttons, the menu item "Select Port", activation and
    // closing to `commands`, and the lock boxes to `locks`.
    void bind(MainCommands& commands, queue::KeyLocks& locks);

    // MainView
    void showWindow() override;
    bool isShown() const override { return isVisible(); }
    void closeWindow() override { close(); }
    void showLoadState() override;
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void showKeyWaiting(int k, int waiting) override;
    void showCounterDone(int c, int finished) override;
    void showTotal(int total) override;
    void setCounterLamp(int n, bool on) override;
    void setKeypadLamp(int i, bool on) override;
    void setTestPrinterEnabled(bool on) override;
    void clearSendLog() override;
    void showSendLog(const QByteArray& text) override;
    void showReceiveLog(const QByteArray& text) override;

    // Counter rows, n = 1..49.
    QLabel* lblTable(int n) const;           // counter name ("BÀN n")
    Lamp* Check1(int n) const;               // on-line lamp of counter keypad n
    QString Check1Tag(int n) const override; // "1" for 1..7, "0" for 9, empty otherwise
    QLabel* lblDone(int n) const;            // finished numbers of counter n

    // Key rows, k = 1..18.
    QLabel* lblRemain(int k) const;  // waiting numbers of ticket key k ("PHÍM k : c")
    QCheckBox* chkLock(int k) const; // value 1: ticket key k locked

    // Ticket keypads, i = 0 (FF) and 1 (AA).
    QLabel* lblMain(int i) const;
    Lamp* chkMain(int i) const;

    // Headers: Label6(0), (1), (4), (5) over the finished-number columns,
    // Label6(2) over chkLock; Label5(0) over lblRemain.
    QLabel* Label6(int i) const;
    QLabel* Label5(int i) const;

    QCheckBox* optLock() const; // "Set / Reset"
    QLabel* lblTotal() const;
    QLabel* lblSum() const;

    // Button row, left to right.
    QPushButton* cmdExit() const;
    QPushButton* cmdStop() const;
    QPushButton* Command4() const; // "Start"
    QPushButton* cmdReset() const;
    QPushButton* cmdSelectCom() const; // "Test &Printer"
    QPushButton* cmdStopSnd() const;

    QLabel* imgTitle() const;
    QLabel* Image1() const;
    QLabel* Label1() const; // contact line; clicks emit label1Clicked()
    QLabel* Label2() const; // "." maintenance toggle, disabled
    QFrame* Line1() const;
    QFrame* Line3() const;

    // Maintenance panel (hidden at load).
    QLineEdit* Text1() const; // send log
    QLineEdit* Text3() const; // receive log
    QLineEdit* Text5() const; // test number / bus address
    QLineEdit* Text7() const; // test key
    QPushButton* cmdAskCPU() const;
    QPushButton* Command1() const;
    QPushButton* Command2() const;
    QPushButton* cmdPrint1() const;
    QPushButton* cmdTestWZ() const;

    // Menus: the top-level entries return their menu's action.
    QAction* nSetGroup() const;
    QAction* nSetPrimaryGroup() const;
    QAction* nSetSecondGroup() const;
    QAction* nSound() const;
    QAction* nSetSound() const;
    QAction* nView() const;
    QAction* nViewNumber() const;
    QAction* nViewDay() const;
    QAction* nViewMonth() const;
    QAction* nMes() const;
    QAction* nMessage() const;
    QAction* nSetTitle() const;
    QAction* nPortConfig() const;
    QAction* nSetStair() const;
    QAction* nSetTime() const;
    QAction* nSelectPort() const;
    QAction* nHelp() const;
    QAction* nAbout() const;

    // Loads a picture file into imgTitle; a missing or unreadable file leaves
    // the picture shown and returns false.
    bool setTitlePicture(const QString& path) override;

    bool isMinimizedNow() const override;
    // Outer left and top edge of the window, in twips.
    int leftTwips() const override;
    int topTwips() const override;

    // The pictures the layout holds before anything is loaded.
    static QPixmap defaultTitlePicture(const QSize& size);
    static QPixmap defaultLogoPicture(const QSize& size);

signals:
    // The window became the active window of the program after another of
    // its windows (a dialog closing); not when focus comes back from another
    // program.
    void activated();
    // The window is closing (close box, Exit, end of session); closing is never refused.
    void closing();
    void label1Clicked();
    void image1Clicked();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildCounterRows();
    void buildKeyRows();
    void buildHeaders();
    void buildPictures();
    void showKeyLock(int k);
    // A dialog of the program has closed; `activeBefore` was the active window then.
    void dialogClosed(const QPointer<QWidget>& activeBefore);

    // The generated form, held here so that users of this header need not see it.
    std::unique_ptr<Ui::frmMain> ui;
    std::array<QLabel*, CounterPlaces + 1> lblTable_{};
    std::array<Lamp*, CounterPlaces + 1> check1_{};
    std::array<QLabel*, CounterPlaces + 1> lblDone_{};
    std::array<QLabel*, KeyPlaces + 1> lblRemain_{};
    std::array<QCheckBox*, KeyPlaces + 1> chkLock_{};
    std::array<QLabel*, 6> label6_{};
    QPointer<queue::KeyLocks> locks_;
    // The window of the program that was active last (tracked through the
    // program's activation events), so an activation can tell where it came from.
    QPointer<QWidget> lastActive_;
};

} // namespace station
