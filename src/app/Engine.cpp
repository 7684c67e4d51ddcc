/*
 * Adapts the station's interfaces to the voice, ticket and queue functions, then builds the engine
 * that ties them to one station. Each small adapter class forwards to a free function or a window.
 * Engine's members are constructed in their declaration order, each after the members it takes
 * references to. The constructor then registers them with the station and with static window
 * hooks. The destructor clears every one of those registrations, so nothing can call into a
 * destroyed engine.
 */
#include "app/Engine.h"

#include "link/Frames.h"
#include "link/Link.h"
#include "platform/ui/LazyWindow.h"
#include "queue/Installation.h"
#include "queue/mTime.h"
#include "queue/ui/frmGroups.h"
#include "queue/ui/frmStair.h"
#include "queue/ui/frmTable.h"
#include "queue/ui/frmTime.h"
#include "station/Station.h"
#include "station/ui/MaintenancePanel.h"
#include "station/ui/QtStationWindows.h"
#include "station/ui/frmMain.h"
#include "station/ui/frmPassWord.h"
#include "station/ui/frmSplash.h"
#include "tickets/DailyPrintout.h"
#include "tickets/TicketText.h"
#include "tickets/ui/frmPrintP.h"
#include "tickets/ui/frmViewMonth.h"
#include "tickets/ui/frmViewNum.h"
#include "voice/SoundMain.h"
#include "voice/ui/SoundWindowSteps.h"

namespace app {

// ---------------------------------------------------------------- adapters

std::optional<QString> MainRecallTags::recallTag(int counter) const {
    // A counter outside 1..CounterPlaces, or a station without a main window, has no lamp and gets
    // no tag.
    if (counter < 1 || counter > station::frmMain::CounterPlaces || !station_.hasMainWindow())
        return std::nullopt;
    return station_.mainWindow().Check1Tag(counter);
}

bool WindowWorkHours::IsWorkTime() const {
    // A default-constructed settings object is made on each call, so the answer follows the
    // current settings and nothing is cached here.
    return queue::mTime::IsWorkTime(queue::FrmTimeSettings{});
}

void TimedSoundsOnMpl1::playFile(const QString& path) {
    voice::playOnMpl1(path);
}

void SlipOnBoard::printOnBoard(quint8 board, const QByteArray& bytes) {
    // The printout goes to the board of the ticket keypad it serves.
    const quint8 keypad = queue::ticketKeypadOf(board);
    // A zero result is taken to mean no ticket keypad, and the slip then goes to the first keypad
    // address.
    tickets::PrintDirect(bus_, keypad ? keypad : bus::KeypadAddr1, bytes);
}

// This method and the four below it forward to the voice function of the same name.
void SoundWindowVoiceSteps::LoadSoundTables() {
    voice::LoadSoundTables();
}

void SoundWindowVoiceSteps::InitSoundQueue() {
    voice::InitSoundQueue();
}

void SoundWindowVoiceSteps::Snd_init() {
    voice::Snd_init();
}

void SoundWindowVoiceSteps::closeVoicePlayer() {
    voice::closeVoicePlayer();
}

bool SoundWindowVoiceSteps::IsSoundQueueEmpty() {
    return voice::IsSoundQueueEmpty();
}

QString TickJobs::printTime() {
    return tickets::frmViewNum::printTime();
}

void TickJobs::printDailyStatistics() {
    tickets::runDailyPrintout(queues_, slips_);
}

void TickJobs::playTimedSound(int slot) {
    // The slot goes to the times window's Play handler as if its button had been clicked.
    platform::LazyWindow<queue::frmTime>::get().cmdPlay_Click(slot);
}

// ------------------------------------------------------------------ engine

Engine::Engine(station::Station& station, station::QtStationWindows& windows)
    : station_(station), windows_(windows), linkBus_(station.link),
      announcer_(voice::soundMain(), voice::soundWindowOptions()), recallTags_(station),
      printer_(titles_, lpt_, linkBus_), slips_(linkBus_), tickJobs_(station.queues, slips_),
      counters_({station.queues, groups_, floors_, announcer_, recallTags_, linkBus_}),
      tickets_(station.queues, linkBus_, printer_, hours_, station.keyLocks), handlers_(counters_, tickets_),
      tools_({station.link, station.queues, tickets_, announcer_, groups_, counters_.LastCallText,
              station.cnt, [] { voice::stopMediaPlayers(); }}),
      gate_([this] { return station::frmPassWord::ask(main_); }) {
    // A number called, finished, moved or issued is on disk at once.
    counters_.queuesChanged = [this] { station_.SaveNum(); };
    tickets_.queuesChanged = [this] { station_.SaveNum(); };
    tools_.queuesChanged = [this] { station_.SaveNum(); };
    // Ticket issue asks the clock tick to check for a new day.
    tickets_.dayCheck = [this] { station_.clockTick.checkDay(); };
    // These registrations point at the engine's members; the destructor undoes each one.
    station.setMessageHandlers(&handlers_);
    station.setVoiceSteps(&voice_);
    station.setClockTickJobs(&tickJobs_);
    queue::frmTime::setPlayer(&timedSounds_);
    tickets::frmViewNum::setQueues(&station.queues);
    tickets::frmViewNum::setSlipPrinter(&slips_);

    // Shut-down closes the loaded setup windows in this order; each writes its file.
    windows.addSetupWindowCloser([] { platform::LazyWindow<queue::frmGroups>::unload(); });
    windows.addSetupWindowCloser([] { voice::closeSoundWindow(); });
    windows.addSetupWindowCloser([] { platform::LazyWindow<queue::frmTable>::unload(); });
    windows.onMainWindowCreated([this](station::frmMain& w) {
        main_ = &w;
        // context_ is the receiver, so the connection ends with the engine and a later destroyed
        // window cannot write to a freed engine.
        QObject::connect(&w, &QObject::destroyed, &context_, [this] { main_ = nullptr; });
        station::bindMaintenanceTools(w, tools_);
        station::bindMenus(w, gate_, &context_);
    });

    using Item = station::MenuGate::Item;
    // Each menu item from 0 up to ItemCount gets an opener; the gate runs it, and the password
    // prompt it asks for is parented to main_.
    for (int i = 0; i < Item::ItemCount; ++i)
        gate_.setOpener(Item(i), [this, i] { openMenuItem(Item(i)); });
}

Engine::~Engine() {
    // The window callback is cleared first, so a main window created during tear-down no longer
    // reaches this engine.
    windows_.onMainWindowCreated({});
    station_.setMessageHandlers(nullptr);
    station_.setVoiceSteps(nullptr);
    station_.setClockTickJobs(nullptr);
    queue::frmTime::setPlayer(nullptr);
    tickets::frmViewNum::setQueues(nullptr);
    tickets::frmViewNum::setSlipPrinter(nullptr);
}

void Engine::openMenuItem(station::MenuGate::Item item) {
    using Item = station::MenuGate::Item;
    // parent is null before the main window exists or after it is destroyed.
    QWidget* parent = main_;
    switch (item) {
    case Item::SelectPort:
        station_.nSelectPort_Click();
        break;
    case Item::SetPrimaryGroup:
        platform::LazyWindow<queue::frmGroups>::get().exec();
        break;
    case Item::SetSecondGroup:
        platform::LazyWindow<queue::frmTable>::get().exec();
        break;
    case Item::SetSound:
        voice::nSetSound_Click(parent);
        break;
    case Item::SetStair:
        platform::LazyWindow<queue::frmStair>::get().exec();
        break;
    case Item::SetTitle:
        platform::LazyWindow<tickets::frmTitle>::get().exec();
        break;
    case Item::SetTime:
        queue::frmTime::showSetTimes();
        break;
    case Item::Message:
        station::frmMsg::open(msgState_, parent);
        break;
    case Item::ViewNumber:
        tickets::frmViewNum::showModal();
        break;
    case Item::ViewDay:
        tickets::frmPrintP::showModal(parent);
        break;
    case Item::ViewMonth:
        tickets::frmViewMonth::showModal(parent);
        break;
    case Item::About:
        station::frmSplash::showAbout(parent);
        break;
    // ItemCount only counts the items; it opens nothing.
    case Item::ItemCount:
        break;
    }
}

} // namespace app
