#pragma once

#include "link/BoardText.h"
#include "link/Comm.h"
#include "link/Link.h"
#include "link/LinkEvents.h"
#include "link/MessageHandlers.h"
#include "Poller.h"
#include "queue/Queues.h"

#include "platform/Timer.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace station {

class frmMain;

// The spine of the station: start-up (Main), the main window's load,
// activation and timers, Start, Stop, Exit, the day reset, and the shut-down
// that writes the day file and the port settings.
class Station : public QObject, private LinkEvents {
    Q_OBJECT
public:
    Station();
    ~Station() override;

    // Module data.
    bool Started = false;      // the automatic start may begin
    bool Running = false;      // the polling loop keeps cycling
    qint32 PosX = 0, PosY = 0; // last window position, twips
    bool MidnightArmed = true; // the midnight reset may fire
    bool DayPrinted = false;   // the daily statistics printout has run today
    std::array<bool, 4> TimeSoundFlag{};
    qint16 cnt = 0;

    Comm comm;
    BoardText board;
    Link link;
    queue::Queues queues;
    Poller poller;

    // The start-up sequence; returns when the automatic Start returns, or at
    // once when the program ends during start-up.
    void Main();

    void LoadSettings();
    void SaveSettings();

    // The main window, created and loaded (Form_Load) on first use.
    frmMain& mainWindow();
    bool hasMainWindow() const { return main_ != nullptr; }

    void Command4_Click(); // Start
    void cmdStop_Click();
    void cmdExit_Click();
    void cmdReset_Click(); // the day reset
    void SetCommStatu();
    void nSelectPort_Click(); // the port dialog

    void InitDefault();
    void SaveNum();
    void LoadNum();

    void tmrTime_Timer();
    void tmrReset_Timer();
    void tmrStart_Timer();
    void tmrACK_Timer();

    bool polling() const { return polling_; }
    // The program has ended (shut-down done or start-up failed).
    bool ended() const { return ended_; }

    platform::Timer tmrACK, tmrTime, tmrStart, tmrReSet, trmSendWZ;

    // How the program ends once the shut-down has written everything. The
    // station process leaves at once; tests replace it.
    std::function<void()> endProgram;

    // Closers of the setup windows, run in order when the main window closes;
    // each leaves a window that is not open alone and saves one that is.
    std::vector<std::function<void()>> setupWindowClosers;

    // What the clock tick reads from and runs in the statistics and
    // timed-sound windows. Unset, the tick prints nothing and plays nothing.
    // A hook that throws has failed: the tick's work ends at that step.
    std::function<QString()> readPrintTime;                    // the daily print time "hh:mm"
    std::function<void()> printDailyStatistics;                // the daily statistics printout
    std::function<bool(int slot, bool played)> checkTimeSound; // one timed-sound slot; its new played flag

signals:
    void dayReset();

private:
    void Form_Load();
    void Form_Activate();
    void Form_QueryUnload();
    void Form_Unload();
    void onMainClosing();
    void finish();
    void connectWindow();

    // Steps that belong to the voice windows.
    void LoadSoundTables() {}
    void InitSoundQueue() {}
    void Snd_init() {}
    void closeVoicePlayer() {}

    // The steps of the clock tick; a printout step that fails ends the tick's work.
    void midnightReset();
    bool dailyPrintout();
    void checkTimedSounds();
    // Keeps the starting-number dialog in front of the main window.
    void bringResetForward();
    void stopTimers();

    // LinkEvents: the lamps and logs on the main window.
    void setCounterLamp(int n, bool on) override;
    void setKeypadLamp(int index, bool on) override;
    void receiveLogChanged(const QByteArray& text) override;
    void setBoardTimerEnabled(bool on) override;

    std::unique_ptr<frmMain> main_;
    MessageHandlers idleHandlers_;
    QByteArray sendLog_;
    bool polling_ = false;
    bool ended_ = false;
    bool shuttingDown_ = false;
};

} // namespace station
