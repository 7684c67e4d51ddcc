#include "app/Engine.h"

#include "link/Frames.h"
#include "link/Link.h"
#include "platform/ui/LazyWindow.h"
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
#include "voice/ui/Voice.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace app {

// ---------------------------------------------------------------- adapters

QByteArray LinkKeypadBus::frame() const {
    return link_.rx.RxBuf;
}

quint8 LinkKeypadBus::frameAddr() const {
    return link_.rx.FrameAddr;
}

void LinkKeypadBus::SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data) {
    link_.SendCmd(addr, code, data);
}

void LinkKeypadBus::SendText(quint8 addr, const QByteArray& code, const QByteArray& text) {
    link_.SendText(addr, code, text);
}

void LinkKeypadBus::PushMsg(const QByteArray& text) {
    link_.board().PushMsg(text);
}

void LinkKeypadBus::SendBoardLines(int nLines) {
    link_.SendBoardLines(nLines);
}

void LinkKeypadBus::setReplyFlag() {
    link_.ReplyFlag = true;
}

bool VoiceAnnouncer::languageChecked(int box) const {
    return voice::Announcer().languageChecked(box);
}

bool VoiceAnnouncer::versionTwo() const {
    return voice::Announcer().versionTwo();
}

void VoiceAnnouncer::PlayFormatNewNotify(const QString& formats, quint8 Language) {
    voice::Announcer().PlayFormatNewNotify(formats, Language);
}

void VoiceAnnouncer::PlayCallNewModify(const QString& formats, quint8 Language) {
    voice::Announcer().PlayCallNewModify(formats, Language);
}

std::optional<QString> MainRecallTags::recallTag(int counter) const {
    if (counter < 1 || counter > station::frmMain::CounterPlaces || !station_.hasMainWindow())
        return std::nullopt;
    return station_.mainWindow().Check1Tag(counter);
}

bool WindowWorkHours::IsWorkTime() const {
    return queue::mTime::IsWorkTime(queue::FrmTimeSettings{});
}

void TimedSoundsOnMpl1::playFile(const QString& path) {
    voice::playOnMpl1(path);
}

void SlipOnBoard::printOnBoard(quint8 board, const QByteArray& bytes) {
    // The printout goes to the board of the ticket keypad it serves.
    const quint8 keypad = board == bus::PrinterAddr2 ? bus::KeypadAddr2 : bus::KeypadAddr1;
    tickets::PrintDirect(bus_, keypad, bytes);
}

void Voice::LoadSoundTables() {
    voice::LoadSoundTables();
}

void Voice::InitSoundQueue() {
    voice::InitSoundQueue();
}

void Voice::Snd_init() {
    voice::Snd_init();
}

void Voice::closeVoicePlayer() {
    voice::closeVoicePlayer();
}

bool Voice::IsSoundQueueEmpty() {
    return voice::IsSoundQueueEmpty();
}

QString TickJobs::printTime() {
    return tickets::frmViewNum::printTime();
}

void TickJobs::printDailyStatistics() {
    tickets::runDailyPrintout(queues_, slips_);
}

void TickJobs::playTimedSound(int slot) {
    platform::LazyWindow<queue::frmTime>::get().cmdPlay_Click(slot);
}

// ------------------------------------------------------------------ engine

Engine::Engine(station::Station& station, station::QtStationWindows& windows)
    : station_(station), windows_(windows), keypadBus_(station.link), linkBus_(station.link),
      recallTags_(station), keyLocks_(station.keyLocks), printer_(titles_, lpt_, linkBus_), slips_(linkBus_),
      tickJobs_(station.queues, slips_),
      counters_({station.queues, groups_, floors_, announcer_, recallTags_, keypadBus_}),
      tickets_(station.queues, linkBus_, printer_, hours_, keyLocks_), handlers_(counters_, tickets_),
      tools_({station.link, station.queues, tickets_, announcer_, groups_, counters_.LastCallText,
              station.cnt, [] { voice::stopMediaPlayers(); }}),
      gate_([this] { return station::frmPassWord::ask(main_); }) {
    // A number called, finished, moved or issued is on disk at once.
    counters_.queuesChanged = [this] { station_.SaveNum(); };
    tickets_.queuesChanged = [this] { station_.SaveNum(); };
    tools_.queuesChanged = [this] { station_.SaveNum(); };
    tickets_.dayCheck = [this] { station_.clockTick.checkDay(); };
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
    windows.onMainWindowCreated([this](station::frmMain& w) { connectMainWindow(w); });

    using Item = station::MenuGate::Item;
    for (int i = 0; i < Item::ItemCount; ++i)
        gate_.setOpener(Item(i), [this, i] { openMenuItem(Item(i)); });
}

Engine::~Engine() {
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
    case Item::ItemCount:
        break;
    }
}

void Engine::connectMainWindow(station::frmMain& w) {
    main_ = &w;
    station::bindMaintenanceTools(w, tools_);
    QObject::connect(&w, &QObject::destroyed, &context_, [this] { main_ = nullptr; });
    // "Select Port" asks for the password first.
    QObject::disconnect(w.nSelectPort(), &QAction::triggered, nullptr, nullptr);
    struct Route {
        QAction* action;
        void (station::MenuGate::*click)();
    };
    const Route routes[] = {
        {w.nSelectPort(), &station::MenuGate::nSelectPort_Click},
        {w.nSetPrimaryGroup(), &station::MenuGate::nSetPrimaryGroup_Click},
        {w.nSetSecondGroup(), &station::MenuGate::nSetSecondGroup_Click},
        {w.nSetSound(), &station::MenuGate::nSetSound_Click},
        {w.nSetStair(), &station::MenuGate::nSetStair_Click},
        {w.nSetTitle(), &station::MenuGate::nSetTitle_Click},
        {w.nSetTime(), &station::MenuGate::nSetTime_Click},
        {w.nMessage(), &station::MenuGate::nMessage_Click},
        {w.nViewNumber(), &station::MenuGate::nViewNumber_Click},
        {w.nViewDay(), &station::MenuGate::nViewDay_Click},
        {w.nViewMonth(), &station::MenuGate::nViewMonth_Click},
        {w.nAbout(), &station::MenuGate::nAbout_Click},
    };
    for (const Route& r : routes)
        QObject::connect(r.action, &QAction::triggered, &context_,
                         [this, click = r.click] { (gate_.*click)(); });
    QObject::connect(&w, &station::frmMain::image1Clicked, &context_, [this] { gate_.Image1_Click(); });
    QObject::connect(&w, &station::frmMain::label1Clicked, &context_, [this] { gate_.Label1_Click(); });
    gate_.setMaintenanceToggle([&w] {
        station::toggleShown({w.Command1(), w.cmdAskCPU(), w.Command2(), w.cmdPrint1(), w.Text1(), w.Text3(),
                              w.Text5(), w.Text7(), w.cmdTestWZ()});
    });
}

} // namespace app
