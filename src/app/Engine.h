#pragma once

#include "link/MessageHandlers.h"
#include "platform/LinePrinter.h"
#include "queue/Announcer.h"
#include "queue/ClockTick.h"
#include "queue/CounterHandlers.h"
#include "queue/KeyLocks.h"
#include "queue/TicketIssue.h"
#include "queue/TimeSettings.h"
#include "queue/WorkHours.h"
#include "queue/ui/SettingsWindows.h"
#include "queue/ui/frmTime.h"
#include "station/MaintenanceTools.h"
#include "station/VoiceSteps.h"
#include "station/ui/MenuGate.h"
#include "station/ui/frmMsg.h"
#include "tickets/LinkBus.h"
#include "tickets/StatSlipPrinter.h"
#include "tickets/TicketPrinter.h"
#include "tickets/ui/frmTitle.h"
#include "voice/CallAnnouncer.h"

#include <QObject>

namespace station {
class Station;
class QtStationWindows;
class frmMain;
} // namespace station

namespace app {

// The recall tags of the main window's lamps.
class MainRecallTags : public queue::RecallTags {
public:
    explicit MainRecallTags(station::Station& station) : station_(station) {}
    std::optional<QString> recallTag(int counter) const override;

private:
    station::Station& station_;
};

// Working hours as the working-hours window holds them now.
class WindowWorkHours : public queue::WorkHours {
public:
    bool IsWorkTime() const override;
};

// Timed sounds play on the sound window's first media player.
class TimedSoundsOnMpl1 : public queue::TimedSoundPlayer {
public:
    void playFile(const QString& path) override;
};

// Statistics slips go through the controller to a printer board in "F2" chunks.
class SlipOnBoard : public tickets::StatSlipPrinter {
public:
    explicit SlipOnBoard(tickets::PrinterBus& bus) : bus_(bus) {}
    void printOnBoard(quint8 board, const QByteArray& bytes) override;

private:
    tickets::PrinterBus& bus_;
};

// The voice's start-up and shut-down steps, through the sound setup window.
class SoundWindowVoiceSteps : public station::VoiceSteps {
public:
    void LoadSoundTables() override;
    void InitSoundQueue() override;
    void Snd_init() override;
    void closeVoicePlayer() override;
    bool IsSoundQueueEmpty() override;
};

// The clock tick's statistics printout and timed sounds: the print time of the
// served-number window, the time boxes and Play buttons of the times window.
class TickJobs : public queue::ClockTickJobs {
public:
    TickJobs(const queue::Queues& queues, tickets::StatSlipPrinter& slips) : queues_(queues), slips_(slips) {}
    QString printTime() override;
    void printDailyStatistics() override;
    const queue::TimeSettings& timeSettings() override { return times_; }
    void playTimedSound(int slot) override;

private:
    const queue::Queues& queues_;
    tickets::StatSlipPrinter& slips_;
    queue::FrmTimeSettings times_;
};

// The dispatch targets of accepted frames: the counter keypad handlers and ticket issue.
class EngineHandlers : public bus::MessageHandlers {
public:
    EngineHandlers(queue::CounterHandlers& counters, queue::TicketIssue& tickets)
        : counters_(counters), tickets_(tickets) {}
    void OnKeypadReady() override { counters_.OnKeypadReady(); }
    void OnNumberReport() override { counters_.OnNumberReport(); }
    void OnNextKey() override { counters_.OnNextKey(); }
    void OnTransferKey() override { counters_.OnTransferKey(); }
    void OnFinishKey() override { counters_.OnFinishKey(); }
    void OnTicketKeys() override { tickets_.OnTicketKeys(); }
    void OnRecallKey() override { counters_.OnRecallKey(); }
    void OnAckXC() override { counters_.OnAckXC(); }
    void OnIgnoredCode() override { counters_.OnIgnoredCode(); }

private:
    queue::CounterHandlers& counters_;
    queue::TicketIssue& tickets_;
};

// Everything of the queue engine, the tickets and the voice that the station
// drives, built once over the station's link, queues and key locks, and the
// main window's menus connected to the windows they open.
class Engine {
public:
    Engine(station::Station& station, station::QtStationWindows& windows);
    ~Engine();

    queue::CounterHandlers& counters() { return counters_; }
    queue::TicketIssue& tickets() { return tickets_; }
    station::MenuGate& menus() { return gate_; }

private:
    void openMenuItem(station::MenuGate::Item item);

    station::Station& station_;
    station::QtStationWindows& windows_;
    // The context of the main window's connections: they end with the engine.
    QObject context_;
    // Readers of the settings windows.
    queue::WindowGroupSettings groups_;
    queue::WindowFloors floors_;
    WindowWorkHours hours_;
    tickets::FormTitleReader titles_;
    // The link as the engine sees it.
    tickets::LinkBus linkBus_;
    voice::CallAnnouncer announcer_;
    MainRecallTags recallTags_;
    platform::DeviceLinePrinter lpt_;
    tickets::TicketPrinter printer_;
    SlipOnBoard slips_;
    TimedSoundsOnMpl1 timedSounds_;
    SoundWindowVoiceSteps voice_;
    TickJobs tickJobs_;
    queue::CounterHandlers counters_;
    queue::TicketIssue tickets_;
    EngineHandlers handlers_;
    station::MaintenanceTools tools_;
    station::MenuGate gate_;
    station::frmMsgState msgState_;
    station::frmMain* main_ = nullptr;
};

} // namespace app
