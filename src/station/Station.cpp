#include "Station.h"

#include "queue/DayFile.h"
#include "station/Logging.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace station {

namespace {
constexpr qint32 MaxPortIndex = 255;
const QString DayNotSavedCaption = QStringLiteral(" - THE DAY IS NOT BEING SAVED");
} // namespace

Station::Station(StationWindows& windows)
    : link(comm, board), poller(link, queues, Running), clockTick(queues, [this] { dayChanged(); }),
      windows_(windows) {
    link.setEvents(this);
    link.setHandlers(&idleHandlers_);
    comm.setSendLog(this);
    // The caption follows every open and close of the port, also a port that
    // goes away while open.
    comm.setPortChanged([this] { SetCommStatu(); });
    connect(&comm.port(), &platform::SerialPort::lost, this, &Station::SetCommStatu);
    connect(&tmrACK, &platform::Timer::timeout, this, &Station::tmrACK_Timer);
    connect(&tmrTime, &platform::Timer::timeout, this, &Station::tmrTime_Timer);
    connect(&tmrStart, &platform::Timer::timeout, this, &Station::tmrStart_Timer);
    connect(&tmrReSet, &platform::Timer::timeout, this, &Station::tmrReset_Timer);
    // The board timer's tick does nothing; the board update only switches it.
    trmSendWZ.setInterval(4000);
}

Station::~Station() {
    poller.setView(nullptr);
    main_.reset();
    windows_.closeAll();
}

// ------------------------------------------------------------------ start-up

void Station::Main() {
    Started = false;
    // Copies left by a save that a kill cut short, in the program folder and beside the settings.
    platform::removeLeftoverTemporaries(platform::programFile(QString()));
    platform::removeLeftoverSettingsCopies();
    LoadSettings();
    mainWindow();
    if (ended_) return;
    comm.OpenPort(); // a port that cannot be opened stays closed; start-up goes on
    link.InitLink();
    main_->showWindow();
    // A day reset during the load has shown the starting-number dialog first;
    // it stays in front of the main window.
    if (windows_.startingNumberOpen()) bringResetForward();
    Form_Activate(); // the first show; later activations come from the window
    platform::clock().waitUntil([] { return std::numeric_limits<double>::infinity(); },
                                [this] { return Started || ended_; });
    if (ended_ || platform::clock().ending()) return;
    Command4_Click();
}

void Station::LoadSettings() {
    auto s = platform::settingsStore();
    s->beginGroup(QStringLiteral("STARTUP"));
    // A port index beyond any port list would overflow the COM number (ComPort + 1).
    comm.ComPort =
        std::min(platform::readNumber(s->value(QStringLiteral("COMPORT"), QStringLiteral("1")).toString()),
                 MaxPortIndex);
    comm.PortSpeed =
        platform::readNumber(s->value(QStringLiteral("PORTSPEED"), QStringLiteral("1")).toString());
    PosX = platform::readNumber(s->value(QStringLiteral("POSX"), QStringLiteral("0")).toString());
    PosY = platform::readNumber(s->value(QStringLiteral("POSY"), QStringLiteral("0")).toString());
}

void Station::SaveSettings() {
    if (main_ && !main_->isMinimizedNow()) {
        PosX = main_->leftTwips();
        PosY = main_->topTwips();
    }
    {
        auto s = platform::settingsStore();
        s->beginGroup(QStringLiteral("STARTUP"));
        s->setValue(QStringLiteral("COMPORT"), QString::number(comm.ComPort));
        s->setValue(QStringLiteral("PORTSPEED"), QString::number(comm.PortSpeed));
        s->setValue(QStringLiteral("POSX"), QString::number(PosX));
        s->setValue(QStringLiteral("POSY"), QString::number(PosY));
        s->endGroup();
        s->sync();
        if (s->status() != QSettings::NoError)
            qCWarning(lcStation, "cannot write the settings %s", qPrintable(s->fileName()));
    }
    comm.ClosePort();
}

MainView& Station::mainWindow() {
    if (!main_) {
        main_ = windows_.createMainWindow(*this, keyLocks);
        poller.setView(main_.get());
        loading_ = true;
        Form_Load();
        loading_ = false;
    }
    return *main_;
}

void Station::nSelectPort_Click() {
    if (main_) windows_.runPortDialog(comm, *main_, [this] { SetCommStatu(); });
}

void Station::Form_Load() {
    MainView& w = *main_;
    w.setTitlePicture(platform::programFile(QStringLiteral("title.jpg")));
    InitDefault();
    queues.TicketCount = 1;
    QString tableError;
    if (!board.LoadVniCode(&tableError)) {
        qCCritical(lcStation, "cannot read the board character table %s: %s",
                   qPrintable(platform::programFile(QStringLiteral("VNICode.mdx"))), qPrintable(tableError));
        platform::showMessage(QStringLiteral("Can't load VNI code table!"), QStringLiteral("Vare zozi re"),
                              platform::MsgIcon::Information);
        finish(1);
        return;
    }
    LoadNum();
    if (ended_) return;
    dayLoaded_ = true;
    LoadSoundTables();
    InitSoundQueue();
    Snd_init();
    w.showLoadState();
    // The timers start once the day and the setup files are in memory: a box
    // of the load (the board table, an unreadable day file) runs events while
    // it waits, and a clock tick then would reset a day that was never loaded.
    tmrStart.setSingleShot(true);
    tmrStart.start(5000);
    tmrReSet.start(50000);
    tmrACK.start(2000);
    tmrTime.start(5000);
    clockTick.clearDay();
}

void Station::Form_Activate() {
    if (!main_ || keyLocks.optLock() == 1) return;
    keyLocks.clearKeys();
    cnt = 5;
}

void Station::tmrStart_Timer() {
    Started = true;
    tmrStart.setInterval(0);
    tmrStart.stop();
}

// ------------------------------------------------------------ Start and Stop

void Station::Command4_Click() {
    // Started by hand: the automatic start is no longer pending, so it can
    // never restart a loop the operator stops later.
    tmrStart.setInterval(0);
    tmrStart.stop();
    Running = true;
    // The loop under way goes on (a Stop it has not noticed yet is undone);
    // never a second loop inside it. A port lost under it is opened again.
    if (!(polling_ && comm.isOpen()) && !comm.reopenDirect()) {
        platform::showMessage(QStringLiteral("ComPort can not open! Please select comport and press Start"),
                              platform::appTitle(), platform::MsgIcon::Information);
        return;
    }
    if (main_) main_->setTestPrinterEnabled(false);
    if (polling_) return;
    polling_ = true;
    poller.RunMain();
    polling_ = false;
}

void Station::cmdStop_Click() {
    tmrStart.setInterval(0);
    tmrStart.stop();
    Running = false;
    if (main_) main_->setTestPrinterEnabled(true);
}

void Station::cmdExit_Click() {
    cmdStop_Click();
    if (main_) main_->closeWindow();
}

void Station::SetCommStatu() {
    if (!main_) return;
    const int n = comm.ComPort + 1;
    main_->setCaption((comm.isOpen() ? QStringLiteral("Quintaro- Connected to COM%1").arg(n)
                                     : QStringLiteral("Quintaro - Disconnected COM%1").arg(n)) +
                      (dayNotSaved_ ? DayNotSavedCaption : QString()));
}

// ------------------------------------------------------------ day file, reset

void Station::InitDefault() {
    queues.InitDefault();
}

void Station::SaveNum() {
    // The numbers go to the file of the day they belong to, also when the
    // clock has passed midnight and the day reset has not run yet.
    const QDate day = queues.Day;
    if (!day.isValid()) return; // no day loaded: nothing of ours to write
    const QString path = queue::dayFilePath(day);
    // A failed write leaves the previous file and memory as they were; the next save tries again.
    QString error;
    const bool saved = queue::saveDayFile(path, queues, day, keyLocks.line(), &error);
    daySaveResult(saved, path, error);
}

// The operator is told when the day stops being saved (a message, and the
// caption until a save succeeds again); each change is logged once, not
// every 50 s.
void Station::daySaveResult(bool saved, const QString& path, const QString& error) {
    if (saved != dayNotSaved_) return;
    dayNotSaved_ = !saved;
    SetCommStatu();
    if (saved) {
        qCInfo(lcStation, "the day file %s is saved again", qPrintable(path));
        return;
    }
    qCWarning(lcStation, "cannot write the day file %s: %s; the day is not being saved", qPrintable(path),
              qPrintable(error));
    platform::showMessage(
        QStringLiteral("Cannot write the day file %1 (%2).\nThe day's numbers are not being "
                       "saved: numbers printed now could be issued again after a restart.")
            .arg(path, error),
        platform::appTitle(), platform::MsgIcon::Critical);
}

void Station::LoadNum() {
    const QDate today = platform::clock().wallNow().date();
    queues.Day = today;
    queue::LockLine locks = keyLocks.line();
    const QString path = queue::dayFilePath(today);
    QString error;
    const auto result = queue::loadDayFile(path, today, queues, locks, &error);
    if (result == queue::LoadResult::Unreadable) {
        // Not a missing file: a fresh day would replace the day's numbers and
        // issue printed numbers again. Nothing is written; the station ends.
        qCCritical(lcStation, "cannot read the day file %s: %s", qPrintable(path), qPrintable(error));
        platform::showMessage(
            QStringLiteral("Cannot read the day file \"%1\": %2.\nThe station ends without changing it.")
                .arg(path, error),
            platform::appTitle(), platform::MsgIcon::Critical);
        finish(1);
        return;
    }
    if (result == queue::LoadResult::NoFile) {
        cmdReset_Click();
        return;
    }
    if (result == queue::LoadResult::OtherDay) {
        // Today's name without today's key: the file is damaged. The fresh day
        // will be saved under its name, so keep the old one beside it.
        const QString aside = queue::moveDamagedAside(path, platform::clock().wallNow());
        if (aside.isEmpty())
            qCWarning(lcStation, "cannot move the damaged day file %s aside", qPrintable(path));
        else
            qCWarning(lcStation, "day file %s is damaged; kept as %s", qPrintable(path), qPrintable(aside));
        cmdReset_Click();
    }
    keyLocks.setLine(locks);
}

void Station::cmdReset_Click() {
    qCInfo(lcStation, "day reset: the queues start empty");
    queues.resetDay();
    queues.Day = platform::clock().wallNow().date();
    clockTick.clearDay();
    windows_.showStartingNumber([this](int n) { queues.applyStartingNumber(n); });
    if (main_ && main_->isShown()) bringResetForward();
    board.clearLines();
    emit dayReset();
}

// The day before is saved in its own file; the new day starts as at start-up:
// its file when there is one, else the day reset.
void Station::dayChanged() {
    SaveNum();
    InitDefault();
    LoadNum();
    clockTick.clearDay();
}

void Station::bringResetForward() {
    if (main_) windows_.bringStartingNumberForward(*main_);
}

// --------------------------------------------------------------------- timers

void Station::tmrACK_Timer() {
    tmrACK.setEnabled(false);
    poller.tmrACK_Timer();
    if (voice_) voice_->IsSoundQueueEmpty();
    if (!ended_) tmrACK.setEnabled(true);
}

void Station::tmrTime_Timer() {
    // Off for the length of the tick: a tick that waits (a printout) is never entered twice.
    tmrTime.setEnabled(false);
    clockTick.tick();
    if (!ended_) tmrTime.setEnabled(true);
}

void Station::tmrReset_Timer() {
    for (int c = 1; c <= queue::CounterCount; ++c)
        if (link.NoAnswer[c] >= 2) link.NoAnswer[c] = 0;
    SaveNum();
}

// ------------------------------------------------------------------ shut-down

void Station::mainClosing() {
    if (shuttingDown_ || ended_) return;
    shuttingDown_ = true;
    // Nobody may be there to answer a box (the end of a session, an unattended
    // station): a file that cannot be written is reported without waiting, so
    // the day file and the settings are still written and the program ends.
    platform::setBoxesWait(false);
    if (!dayLoaded_) {
        // The day's queues were never loaded (start-up has not got that far,
        // or it is ending on an error): there is nothing to save, and saving
        // would replace today's file with empty queues.
        finish(loading_ ? 1 : exitStatus_);
        return;
    }
    Form_QueryUnload();
    Form_Unload();
}

void Station::endSession() {
    if (main_)
        main_->closeWindow();
    else
        finish(exitStatus_);
}

void Station::Form_QueryUnload() {
    tmrReSet.setInterval(0);
    tmrReSet.stop();
    windows_.closeSetupWindows();
}

void Station::Form_Unload() {
    tmrStart.setInterval(0);
    tmrStart.stop();
    closeVoicePlayer();
    SaveNum();
    comm.ClosePort();
    SaveSettings();
    finish();
}

void Station::finish(int status) {
    if (ended_) return;
    ended_ = true;
    exitStatus_ = status;
    Running = false;
    stopTimers(); // no further event runs
    platform::clock().requestEnd();
    if (end_) end_->endProgram(status);
}

void Station::stopTimers() {
    for (platform::Timer* t : {&tmrACK, &tmrTime, &tmrStart, &tmrReSet, &trmSendWZ})
        t->stop();
}

// ------------------------------------------------------------- lamps and logs

void Station::setCounterLamp(int n, bool on) {
    if (main_) main_->setCounterLamp(n, on);
}

void Station::setKeypadLamp(int index, bool on) {
    if (main_) main_->setKeypadLamp(index, on);
}

void Station::receiveLogChanged(const QByteArray& text) {
    if (main_) main_->showReceiveLog(text);
}

void Station::clearSendLog() {
    sendLog_.clear();
    if (main_) main_->clearSendLog();
}

void Station::appendSendLog(const QByteArray& text) {
    sendLog_ += text;
    if (main_) main_->showSendLog(sendLog_);
}

void Station::setBoardTimerEnabled(bool on) {
    trmSendWZ.setEnabled(on);
}

} // namespace station
