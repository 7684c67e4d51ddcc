#include "Station.h"

#include "frmMain.h"
#include "frmOptions.h"
#include "queue/ui/frmReset.h"
#include "queue/DayFile.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <cstdio>
#include <limits>
#include <optional>
#include <unistd.h>

namespace station {

namespace {
constexpr int ShownCounters = 4;
constexpr int ShownKeys = 2;

int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return 2;
    }
}

void setCheckValue(QCheckBox* box, int v) {
    box->setCheckState(v == 0 ? Qt::Unchecked : v == 2 ? Qt::PartiallyChecked : Qt::Checked);
}

// A time of day typed as "h:m" or "h:m:s" (one or two digits each); nothing
// for any other text.
std::optional<QTime> timeOfDay(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 2) return std::nullopt;
        for (const QChar ch : p)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
        v[i] = p.toInt();
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
    return QTime(v[0], v[1], v[2]);
}
} // namespace

Station::Station() : link(comm, board), poller(link, queues) {
    link.setEvents(this);
    link.setHandlers(&idleHandlers_);
    poller.running = [this] { return Running; };
    comm.clearSendLog = [this] {
        sendLog_.clear();
        if (main_) main_->Text1()->clear();
    };
    comm.appendSendLog = [this](const QByteArray& s) {
        sendLog_ += s;
        if (main_ && main_->Text1()->isVisible()) main_->Text1()->setText(QString::fromLatin1(sendLog_));
    };
    endProgram = [] {
        // Everything is written: leave at once, as the station always has.
        std::fflush(nullptr);
        ::_exit(0);
    };
    connect(&tmrACK, &platform::Timer::timeout, this, &Station::tmrACK_Timer);
    connect(&tmrTime, &platform::Timer::timeout, this, &Station::tmrTime_Timer);
    connect(&tmrStart, &platform::Timer::timeout, this, &Station::tmrStart_Timer);
    connect(&tmrReSet, &platform::Timer::timeout, this, &Station::tmrReset_Timer);
    setupWindowClosers.push_back([] { frmOptions::unloadOpen(); });
    // The board timer's tick does nothing; the board update only switches it.
    trmSendWZ.setInterval(4000);
}

Station::~Station() {
    if (frmReset* r = frmReset::instance()) delete r;
}

// ------------------------------------------------------------------ start-up

void Station::Main() {
    Started = false;
    LoadSettings();
    mainWindow();
    if (ended_) return;
    comm.OpenPort(); // a port that cannot be opened stays closed; start-up goes on
    link.InitLink();
    main_->show();
    // A day reset during the load has shown the starting-number dialog first;
    // it stays in front of the main window.
    if (frmReset::isLoaded())
        bringResetForward();
    else
        main_->activateWindow();
    Form_Activate();
    platform::clock().waitUntil([] { return std::numeric_limits<double>::infinity(); },
                                [this] { return Started || ended_; });
    if (ended_ || platform::clock().ending()) return;
    Command4_Click();
}

void Station::LoadSettings() {
    auto s = platform::settingsStore();
    s->beginGroup(QStringLiteral("STARTUP"));
    comm.ComPort = platform::readNumber(s->value(QStringLiteral("COMPORT"), QStringLiteral("1")).toString());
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
    }
    comm.ClosePort();
}

frmMain& Station::mainWindow() {
    if (!main_) {
        main_ = std::make_unique<frmMain>();
        connectWindow();
        // The count and clock timers tick from the moment the window exists.
        tmrACK.start(2000);
        tmrTime.start(5000);
        Form_Load();
    }
    return *main_;
}

void Station::connectWindow() {
    frmMain* w = main_.get();
    poller.setWindow(w);
    connect(w->Command4(), &QPushButton::clicked, this, &Station::Command4_Click);
    connect(w->cmdStop(), &QPushButton::clicked, this, &Station::cmdStop_Click);
    connect(w->cmdExit(), &QPushButton::clicked, this, &Station::cmdExit_Click);
    connect(w->cmdReset(), &QPushButton::clicked, this, &Station::cmdReset_Click);
    connect(w, &frmMain::activated, this, &Station::Form_Activate);
    connect(w, &frmMain::closing, this, &Station::onMainClosing);
    connect(w->nSelectPort(), &QAction::triggered, this, &Station::nSelectPort_Click);
}

void Station::nSelectPort_Click() {
    frmOptions dlg(
        comm, [this] { SetCommStatu(); }, main_.get());
    dlg.exec();
}

void Station::Form_Load() {
    frmMain& w = *main_;
    w.setTitlePicture(platform::programFile(QStringLiteral("title.jpg")));
    MidnightArmed = true;
    InitDefault();
    queues.TicketCount = 1;
    if (!board.LoadVniCode()) {
        platform::showMessage(QStringLiteral("Can't load VNI code table!"), QStringLiteral("Vare zozi re"),
                              platform::MsgIcon::Information);
        finish();
        return;
    }
    LoadNum();
    LoadSoundTables();
    InitSoundQueue();
    Snd_init();
    for (int n = 1; n <= ShownCounters; ++n) {
        w.lblTable(n)->setText(QStringLiteral("BÀN %1").arg(n));
        w.lblTable(n)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        w.Check1(n)->setCheckState(Qt::Unchecked);
        w.lblDone(n)->clear();
    }
    w.lblMain(0)->setText(QStringLiteral("BÀN PHÍM 1"));
    w.lblMain(1)->setText(QStringLiteral("BÀN PHÍM 2"));
    for (int i = 0; i < 2; ++i) {
        w.lblMain(i)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w.chkMain(i)->setCheckState(Qt::Unchecked);
    }
    for (int n = ShownCounters + 1; n <= frmMain::CounterPlaces; ++n) {
        w.lblTable(n)->hide();
        w.lblDone(n)->hide();
        w.Check1(n)->hide();
    }
    for (int k = 1; k <= ShownKeys; ++k)
        w.lblRemain(k)->clear();
    for (int k = ShownKeys + 1; k <= frmMain::KeyPlaces; ++k) {
        w.lblRemain(k)->hide();
        w.chkLock(k)->hide();
    }
    w.lblSum()->setText(QStringLiteral("0"));
    w.lblTotal()->setText(QStringLiteral("TỔNG CỘNG : "));
    tmrStart.setSingleShot(true);
    tmrStart.start(5000);
    tmrReSet.start(50000);
    tmrTime.start();
    DayPrinted = false;
    TimeSoundFlag.fill(false);
}

void Station::Form_Activate() {
    if (!main_ || checkValue(main_->optLock()) == 1) return;
    for (int k = 1; k <= frmMain::KeyPlaces; ++k)
        main_->chkLock(k)->setCheckState(Qt::Unchecked);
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
    if (polling_) {
        // The loop under way goes on (a Stop it has not noticed yet is undone);
        // never a second loop inside it.
        if (main_) main_->cmdSelectCom()->setEnabled(false);
        return;
    }
    if (!comm.reopenDirect()) {
        platform::showMessage(QStringLiteral("ComPort can not open! Please select comport and press Start"),
                              platform::appTitle(), platform::MsgIcon::Information);
        return;
    }
    if (main_) main_->cmdSelectCom()->setEnabled(false);
    polling_ = true;
    poller.RunMain();
    polling_ = false;
}

void Station::cmdStop_Click() {
    tmrStart.setInterval(0);
    tmrStart.stop();
    Running = false;
    if (main_) main_->cmdSelectCom()->setEnabled(true);
}

void Station::cmdExit_Click() {
    cmdStop_Click();
    if (main_) main_->close();
}

void Station::SetCommStatu() {
    if (!main_) return;
    const int n = comm.ComPort + 1;
    main_->setWindowTitle(comm.isOpen() ? QStringLiteral("Quintaro- Connected to COM%1").arg(n)
                                        : QStringLiteral("Quintaro - Disconnected COM%1").arg(n));
}

// ------------------------------------------------------------ day file, reset

void Station::InitDefault() {
    queues.InitDefault();
}

void Station::SaveNum() {
    queue::LockLine locks;
    if (main_) {
        for (int i = 1; i <= queue::LockLine::KeyLockCount; ++i)
            locks.chkLock[i] = checkValue(main_->chkLock(i));
        locks.optLock = checkValue(main_->optLock());
    }
    const QDate today = platform::clock().wallNow().date();
    // A failed write leaves the previous file and memory as they were; the next save tries again.
    queue::saveDayFile(queue::dayFilePath(today), queues, today, locks);
}

void Station::LoadNum() {
    const QDate today = platform::clock().wallNow().date();
    queue::LockLine locks;
    if (main_) {
        for (int i = 1; i <= queue::LockLine::KeyLockCount; ++i)
            locks.chkLock[i] = checkValue(main_->chkLock(i));
        locks.optLock = checkValue(main_->optLock());
    }
    const auto result = queue::loadDayFile(queue::dayFilePath(today), today, queues, locks);
    if (result == queue::LoadResult::NoFile) {
        cmdReset_Click();
        return;
    }
    if (result == queue::LoadResult::OtherDay) cmdReset_Click();
    if (main_) {
        for (int i = 1; i <= queue::LockLine::KeyLockCount; ++i)
            setCheckValue(main_->chkLock(i), locks.chkLock[i]);
        setCheckValue(main_->optLock(), locks.optLock);
    }
}

void Station::cmdReset_Click() {
    queues.resetDay();
    DayPrinted = false;
    TimeSoundFlag.fill(false);
    frmReset::showReset([this](int n) { queues.applyStartingNumber(n); });
    if (main_ && main_->isVisible()) bringResetForward();
    board.clearLines();
    emit dayReset();
}

void Station::bringResetForward() {
    frmReset* dialog = frmReset::instance();
    if (!dialog || !main_) return;
    // A window manager keeps a transient window above the window it belongs to.
    if (dialog->windowHandle() && main_->windowHandle())
        dialog->windowHandle()->setTransientParent(main_->windowHandle());
    dialog->raise();
    dialog->activateWindow();
}

// --------------------------------------------------------------------- timers

void Station::tmrACK_Timer() {
    tmrACK.setEnabled(false);
    poller.tmrACK_Timer();
    if (!ended_) tmrACK.setEnabled(true);
}

void Station::tmrTime_Timer() {
    // Off for the length of the tick: a tick that waits (a printout) is never entered twice.
    tmrTime.setEnabled(false);
    try {
        midnightReset();
        if (dailyPrintout()) checkTimedSounds();
    } catch (...) {
        // A failed step ends the tick's work there; the next tick starts afresh.
    }
    if (!ended_) tmrTime.setEnabled(true);
}

// The day reset runs once a night, at the first tick of 00:00.
void Station::midnightReset() {
    const QTime now = platform::clock().wallNow().time();
    if (now.hour() == 0 && now.minute() == 0) {
        if (MidnightArmed) {
            MidnightArmed = false;
            cmdReset_Click();
        }
    } else {
        MidnightArmed = true;
    }
}

// The daily statistics printout, once, at the print time; "00:00" means none.
// A print time that is not a time of day fails the step.
bool Station::dailyPrintout() {
    if (!readPrintTime) return true;
    const std::optional<QTime> at = timeOfDay(readPrintTime());
    if (!at) return false;
    const QTime now = platform::clock().wallNow().time();
    const bool none = at->hour() == 0 && at->minute() == 0;
    if (!none && at->hour() == now.hour() && at->minute() == now.minute() && !DayPrinted) {
        if (printDailyStatistics) printDailyStatistics();
        DayPrinted = true;
    }
    return true;
}

// Each slot's played flag is fed back into its next check.
void Station::checkTimedSounds() {
    if (!checkTimeSound) return;
    // Spare window begin, On Time, Off Time, then spare window end.
    for (const int slot : {0, 2, 3, 1})
        TimeSoundFlag[size_t(slot)] = checkTimeSound(slot, TimeSoundFlag[size_t(slot)]);
}

void Station::tmrReset_Timer() {
    for (int c = 1; c <= 4; ++c)
        if (link.NoAnswer[c] >= 2) link.NoAnswer[c] = 0;
    SaveNum();
}

// ------------------------------------------------------------------ shut-down

void Station::onMainClosing() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    Form_QueryUnload();
    Form_Unload();
}

void Station::Form_QueryUnload() {
    tmrReSet.setInterval(0);
    tmrReSet.stop();
    for (auto& close : setupWindowClosers)
        close();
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

void Station::finish() {
    ended_ = true;
    Running = false;
    stopTimers(); // no further event runs
    platform::clock().requestEnd();
    if (endProgram) endProgram();
}

void Station::stopTimers() {
    for (platform::Timer* t : {&tmrACK, &tmrTime, &tmrStart, &tmrReSet, &trmSendWZ})
        t->stop();
}

// ------------------------------------------------------------- lamps and logs

void Station::setCounterLamp(int n, bool on) {
    if (main_ && main_->Check1(n)) main_->Check1(n)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void Station::setKeypadLamp(int index, bool on) {
    if (main_ && main_->chkMain(index))
        main_->chkMain(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void Station::receiveLogChanged(const QByteArray& text) {
    if (main_ && main_->Text3()->isVisible()) main_->Text3()->setText(QString::fromLatin1(text));
}

void Station::setBoardTimerEnabled(bool on) {
    trmSendWZ.setEnabled(on);
}

} // namespace station
