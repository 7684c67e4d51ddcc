#pragma once

#include "platform/ui/LazyWindow.h"
#include "queue/TimeFile.h"
#include "queue/TimeSettings.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace queue {

// "Set Time ": working hours, the spare time and the four timed sounds. Its
// controls are the settings: the time boxes and, as the tool-tip of each Play
// button, the sound path of a slot. Created hidden by the first reader, it
// loads "time.tmr"; OK saves and closes, Apply saves and loads again, Cancel
// and the close box close without saving. Opened modally by "Set Times".
class frmTime : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr int Rows = TimeSettings::Rows;
    static constexpr int Slots = TimeSettings::Slots;

    explicit frmTime(QWidget* parent = nullptr);
    ~frmTime() override;

    // The player of the Play buttons and the timed sounds (the voice layer's media player).
    static void setPlayer(TimedSoundPlayer* player);
    static TimedSoundPlayer* player();
    // Where Browse asks for a file; by default the open-file dialog. Returns the
    // chosen path, empty when cancelled.
    using FileAsker = QString (*)(QWidget* parent);
    static void setFileAsker(FileAsker asker);

    // Shows the one instance modally, centred, with its current values ("Set Times").
    static void showSetTimes();

    QLabel* Label3(int i) const { return Label3_[i]; }
    QLabel* lblModeTime(int i) const { return lblModeTime_[i]; }
    QLabel* Label1(int i) const { return Label1_[i]; }
    QLabel* Label2(int i) const { return Label2_[i]; }
    QLineEdit* txtBeginTime(int i) const { return txtBeginTime_[i]; }
    QLineEdit* txtEndTime(int i) const { return txtEndTime_[i]; }
    QPushButton* cmdPlay(int i) const { return cmdPlay_[i]; }
    QPushButton* cmdSound(int i) const { return cmdSound_[i]; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QPushButton* cmdApply() const { return cmdApply_; }

    void cmdPlay_Click(int Index);
    void cmdSound_Click(int Index);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdApply_Click();

    void loadSettings() override { Form_Load(); }

    // The 12 values in file order, and putting them back.
    TimeFileData values() const;
    void setValues(const TimeFileData& values);

protected:
    void Form_Unload() override {}

private:
    void Form_Load();
    void LoadTime();
    void SaveTime();
    void build();

    std::array<QLabel*, 2> Label3_{};
    std::array<QLabel*, 3> lblModeTime_{};
    std::array<QLabel*, Rows> Label1_{};
    std::array<QLabel*, Rows> Label2_{};
    std::array<QLineEdit*, Rows> txtBeginTime_{};
    std::array<QLineEdit*, Rows> txtEndTime_{};
    std::array<QPushButton*, Slots> cmdPlay_{};
    std::array<QPushButton*, Slots> cmdSound_{};
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
};

// The working-hours settings as the engine reads them: straight from the one
// frmTime, which the first read creates hidden (and loads).
class FrmTimeSettings : public TimeSettings {
public:
    QString beginTime(int row) const override;
    QString endTime(int row) const override;
    QString soundPath(int slot) const override;
};

} // namespace queue
