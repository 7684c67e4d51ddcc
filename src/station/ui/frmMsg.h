#pragma once

#include "MessageText.h"
#include "platform/ui/LazyWindow.h"

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace station {

// What the message editor keeps for the whole run, open or not.
struct frmMsgState {
    bool bChanged = false; // a box changed during this run; never cleared
    int Sel = 0;           // the box whose selection changed last
};

// The board message editor "Message": five boxes of coloured text kept in the
// files "rtfText0" to "rtfText4", a colour chooser (Red, Green, Yellow) that
// shows and sets the colour of the selection, F5 to step the colour round.
// Modeless; one instance. Closing saves all five files once anything changed
// during the run. Loading a box from its file is not a change.
class frmMsg : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr int BoxCount = 5;
    static constexpr qint32 Red = 255, Green = 65280, Yellow = 65535, White = 16777215;

    explicit frmMsg(frmMsgState& state, QWidget* parent = nullptr);
    ~frmMsg() override;

    // Shows the editor without waiting, loading it first when it is not open.
    static frmMsg* open(frmMsgState& state, QWidget* parent = nullptr);
    // The editor when it is open, else nullptr.
    static frmMsg* instance();

    // The file of box i in the program folder ("rtfText" and the index).
    static QString fileName(int i);

    QLabel* lblTitle() const { return lblTitle_; }
    QTextEdit* rtfText(int i) const { return boxes_.at(i); }
    QLabel* lblEdit(int i) const { return labels_.at(i); }
    QComboBox* icbColor() const { return icbColor_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdExit() const { return cmdExit_; }

    // The colour of box i's selection, or of its insertion point when nothing is
    // selected; nullopt when the selection holds several colours.
    std::optional<qint32> SelColor(int i) const;
    // Colours the selection of box i, or what is typed next when nothing is selected.
    void setSelColor(int i, qint32 colour);

    // The text of box i in coloured runs, and back.
    QList<ColourRun> runs(int i) const;
    void setRuns(int i, const QList<ColourRun>& runs);

    void rtfText_Change(int i);
    void rtfText_SelChange(int i);
    void rtfText_KeyDown(int i, int keyCode);
    void icbColor_Click();
    void cmdOK_Click() { close(); }
    void cmdExit_Click() { close(); }

protected:
    void loadSettings() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildLayout();
    int boxIndex(QObject* o) const;
    void chooseKey(const QString& key);

    frmMsgState& state_;
    bool loading_ = false;
    QLabel* lblTitle_ = nullptr;
    std::array<QTextEdit*, BoxCount> boxes_{};
    std::array<QLabel*, BoxCount> labels_{};
    QComboBox* icbColor_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
};

} // namespace station
