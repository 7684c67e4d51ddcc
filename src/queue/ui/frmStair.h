#pragma once

#include "platform/ui/LazyWindow.h"
#include "queue/StairFile.h"
#include "queue/ui/WindowParts.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace queue {

// The floors window ("Floor"): the floor of each counter, at most two
// characters, which the spoken call names. Boxes exist for counters 1..44;
// only 1..4 are shown. Loads "stair.txt" when created and writes it whenever
// it closes.
class frmStair : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr const char* FileName = "stair.txt";

    explicit frmStair(QWidget* parent = nullptr);

    void loadSettings() override { Form_Load(); }
    void saveSettings() override;

    FloorTexts floors() const;

    QLabel* lblTitle() const { return lblTitle_; }
    // Counter c = 1..44.
    QLineEdit* txtStair(int c) const { return txtStair_.at(std::size_t(c - 1)); }
    QLabel* lblQuay(int c) const { return lblQuay_.at(std::size_t(c - 1)); }
    QLabel* lblFloor(int i) const { return lblFloor_.at(i); }
    QPushButton* cmdOK() const { return close_.ok; }
    QPushButton* cmdExit() const { return close_.exit; }

    void Form_Load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lblTitle_ = nullptr;
    std::array<QLineEdit*, FloorBoxCount> txtStair_{};
    std::array<QLabel*, FloorBoxCount> lblQuay_{};
    std::array<QLabel*, 4> lblFloor_{};
    CloseButtons close_{};
};

} // namespace queue
