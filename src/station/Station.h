#pragma once

#include "MainView.h"
#include "Poller.h"
#include "ProgramEnd.h"
#include "StationWindows.h"
#include "VoiceSteps.h"

#include "link/BoardText.h"
#include "link/Comm.h"
#include "link/Link.h"
#include "link/LinkEvents.h"
#include "link/MessageHandlers.h"
#include "queue/ClockTick.h"
#include "queue/Installation.h"
#include "queue/KeyLocks.h"
#include "queue/Queues.h"

#include "platform/Timer.h"

#include <QObject>

#include <memory>

namespace station {

// The spine of the station: start-up (Main), the main window's load,
// activation and timers, Start, Stop, Exit, the day reset, and the shut-down
// that writes the day file and the port settings. It opens its windows
// through StationWindows and sees the main window as a MainView.
class Station : public QObject, public MainCommands, private bus::LinkEvents, private bus::SendLog {
    Q_OBJECT
public:
    explicit Station(StationWindows& windows);
    ~Station() override;

    // Module data.
    bool Started = false;      // the automatic start may begin
    bool Running = false;      // the polling loop keeps cycling
    qint32 PosX = 0, PosY = 0; // last window position, twips
    qint16 cnt = 0;

    bus::Comm comm;
    bus::BoardText board;
    bus::Link link;
    queue::Queues queues;
    queue::KeyLocks keyLocks;
    Poller poller;
    // The work of tmrTime: the day change, the daily printout, the timed
    // sounds (with the day's flags DayPrinted and TimeSoundFlag).
    queue::ClockTick clockTick;

    // The start-up sequence; returns when the automatic Start returns, or at
    // once when the program ends during start-up.
    void Main();

    void LoadSettings();
    void SaveSettings();

    // The main window, created and loaded (Form_Load) on first use.
    MainView& mainWindow();
    bool hasMainWindow() const { return main_ != nullptr; }

    // MainCommands
    void Command4_Click() override; // Start
    void cmdStop_Click() override;
    void cmdExit_Click() override;
    void cmdReset_Click() override; // the day reset
    void Form_Activate() override;
    void mainClosing() override;

    // The port dialog; the menu item reaches it through the password gate.
    void nSelectPort_Click();

    void SetCommStatu();

    // The end of the session (SIGTERM, SIGINT, SIGHUP): the shut-down runs as when the
    // main window closes; before the day's queues are loaded nothing is written.
    void endSession();

    void InitDefault();
    void SaveNum();
    // The last save of the day file failed (the caption says so).
    bool dayNotSaved() const { return dayNotSaved_; }
    void LoadNum();

    void tmrTime_Timer();
    void tmrReset_Timer();
    void tmrStart_Timer();
    void tmrACK_Timer();

    bool polling() const { return polling_; }
    // The program has ended (shut-down done or start-up failed).
    bool ended() const { return ended_; }
    // The exit status: 0, or 1 when start-up ended on an error.
    int exitStatus() const { return exitStatus_; }

    platform::Timer tmrACK, tmrTime, tmrStart, tmrReSet, trmSendWZ;

    // How the program ends once the shut-down has written everything; unset,
    // the program only stops its timers and waits (tests read ended()).
    void setProgramEnd(ProgramEnd* end) { end_ = end; }
    // The statistics and timed-sound jobs of the clock tick; unset, the tick
    // prints nothing and plays nothing.
    void setClockTickJobs(queue::ClockTickJobs* jobs) { clockTick.setJobs(jobs); }
    // The voice's start-up and shut-down steps; unset, the station is silent.
    void setVoiceSteps(VoiceSteps* voice) { voice_ = voice; }
    // The engine's handlers of accepted frames; unset, frames are accepted and dropped.
    void setMessageHandlers(bus::MessageHandlers* handlers) {
        link.setHandlers(handlers ? handlers : &idleHandlers_);
    }

signals:
    void dayReset();

private:
    void Form_Load();
    void Form_QueryUnload();
    void Form_Unload();
    void finish(int status = 0);

    // Steps that belong to the voice; nothing without a voice.
    void LoadSoundTables() {
        if (voice_) voice_->LoadSoundTables();
    }
    void InitSoundQueue() {
        if (voice_) voice_->InitSoundQueue();
    }
    void Snd_init() {
        if (voice_) voice_->Snd_init();
    }
    void closeVoicePlayer() {
        if (voice_) voice_->closeVoicePlayer();
    }

    // The clock's date is no longer the day of the queues in memory.
    void dayChanged();
    // Tells the operator when the day file stops (or starts again) being saved.
    void daySaveResult(bool saved, const QString& path, const QString& error);
    // Keeps the starting-number dialog in front of the main window.
    void bringResetForward();
    void stopTimers();

    // LinkEvents: the lamps and logs on the main window.
    void setCounterLamp(int n, bool on) override;
    void setKeypadLamp(int index, bool on) override;
    void receiveLogChanged(const QByteArray& text) override;
    void setBoardTimerEnabled(bool on) override;
    // SendLog
    void clearSendLog() override;
    void appendSendLog(const QByteArray& text) override;

    StationWindows& windows_;
    std::unique_ptr<MainView> main_;
    ProgramEnd* end_ = nullptr;
    VoiceSteps* voice_ = nullptr;
    bus::MessageHandlers idleHandlers_;
    QByteArray sendLog_;
    bool polling_ = false;
    bool ended_ = false;
    bool shuttingDown_ = false;
    bool loading_ = false;     // Form_Load runs
    bool dayLoaded_ = false;   // LoadNum has put the day's queues in memory
    bool dayNotSaved_ = false; // the last save of the day file failed
    int exitStatus_ = 0;
};

} // namespace station
