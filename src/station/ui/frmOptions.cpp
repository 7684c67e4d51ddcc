/*
 * Runs the modal port dialog. The port and speed lists write Comm's indexes as soon as they
 * change, while mOldPort_ and mOldSpeed_ hold the pair last applied (at first, the pair at load)
 * as the rollback target. Form_Load fills the lists quietly, then connects their handlers, so the
 * first selection passes through them. Connect, Check and Apply try to open the port; a failure
 * shows a message and rolls back with keepLastAppliedPair. Form_Unload restores the old pair
 * however the dialog closes.
 */
#include "station/ui/frmOptions.h"

#include "link/Comm.h"
#include "platform/MessageBox.h"
#include "ui_frmOptions.h"

#include <QCloseEvent>

namespace station {

namespace {

// ComPort is zero-based and shown one-based, matching the list text: ComPort 0 reads "COM: 1".
QString cantOpenText(const Comm& comm) {
    return QStringLiteral("Can't open COM: %1").arg(comm.ComPort + 1);
}

} // namespace

frmOptions::frmOptions(Comm& comm, std::function<void()> setCommStatu, QWidget* parent)
    : platform::StationWindow(parent), ui(std::make_unique<Ui::frmOptions>()), comm_(comm),
      SetCommStatu(std::move(setCommStatu)) {
    ui->setupUi(this);
    setModal(true);
    // Fixes the window at the size the form gave it. The lists are connected later, in Form_Load.
    setFixedSize(size());

    connect(ui->cmdCoDisConnect, &QPushButton::clicked, this, &frmOptions::cmdCoDisConnect_Click);
    connect(ui->cmdCheckCummunication, &QPushButton::clicked, this, &frmOptions::cmdCheckCummunication_Click);
    connect(ui->cmdCommApply, &QPushButton::clicked, this, &frmOptions::cmdCommApply_Click);
    connect(ui->OKButton, &QPushButton::clicked, this, &frmOptions::OKButton_Click);
    connect(ui->CancelButton, &QPushButton::clicked, this, &frmOptions::CancelButton_Click);
}

frmOptions::~frmOptions() {
    unloadOnce();
}

frmOptions& frmOptions::open(Comm& comm, std::function<void()> setCommStatu, QWidget* parent) {
    return platform::LazyWindow<frmOptions>::get(comm, std::move(setCommStatu), parent);
}

frmOptions* frmOptions::instance() {
    return platform::LazyWindow<frmOptions>::instance();
}

void frmOptions::unloadOpen() {
    // Closes the dialog as rejected, as its close box would; does nothing when none is open.
    if (frmOptions* dialog = instance()) dialog->done(QDialog::Rejected);
}

QGroupBox* frmOptions::fraComm() const {
    return ui->fraComm;
}
QLabel* frmOptions::Label1() const {
    return ui->Label1;
}
QComboBox* frmOptions::cboPortNum() const {
    return ui->cboPortNum;
}
QLabel* frmOptions::Label2() const {
    return ui->Label2;
}
QComboBox* frmOptions::cboSpeed() const {
    return ui->cboSpeed;
}
QPushButton* frmOptions::cmdCoDisConnect() const {
    return ui->cmdCoDisConnect;
}
QPushButton* frmOptions::cmdCheckCummunication() const {
    return ui->cmdCheckCummunication;
}
QPushButton* frmOptions::cmdCommApply() const {
    return ui->cmdCommApply;
}
QPushButton* frmOptions::OKButton() const {
    return ui->OKButton;
}
QPushButton* frmOptions::CancelButton() const {
    return ui->CancelButton;
}

void frmOptions::Form_Load() {
    // Taken before any list changes, so the rollback target starts as the pair the dialog opened
    // with.
    mOldPort_ = comm_.ComPort;
    mOldSpeed_ = comm_.PortSpeed;
    ui->cmdCoDisConnect->setText(comm_.PortOpened ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));

    // Fill the lists quietly; selecting the items afterwards runs the list handlers.
    {
        const QSignalBlocker blockPorts(ui->cboPortNum);
        const QSignalBlocker blockSpeeds(ui->cboSpeed);
        ui->cboPortNum->clear();
        for (int i = 1; i <= PortCount; ++i)
            ui->cboPortNum->addItem(QStringLiteral("COM %1").arg(i));
        ui->cboSpeed->clear();
        for (int i = 0; i < SpeedCount; ++i)
            ui->cboSpeed->addItem(QString::number(Comm::baudForIndex(i)));
        // With no current item, selecting the stored index below is always a change. Had item 0
        // stayed current, selecting index 0 would emit nothing.
        ui->cboPortNum->setCurrentIndex(-1);
        ui->cboSpeed->setCurrentIndex(-1);
    }
    connect(ui->cboPortNum, &QComboBox::currentIndexChanged, this, &frmOptions::cboPortNum_Click);
    connect(ui->cboSpeed, &QComboBox::currentIndexChanged, this, &frmOptions::cboSpeed_Click);

    // These selections run the handlers, which write the same indexes back and enable Apply. The
    // line after them disables Apply again, so Apply starts off.
    selectItem(ui->cboPortNum, comm_.ComPort);
    selectItem(ui->cboSpeed, comm_.PortSpeed);
    ui->cmdCommApply->setEnabled(false);
}

// Selects item `index`, or nothing when the index lies outside the list.
void frmOptions::selectItem(QComboBox* list, int index) {
    // For example, ComPort 25 against 20 items selects nothing. The handler then returns on -1 and
    // leaves 25 in comm_.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void frmOptions::cboPortNum_Click() {
    const int index = ui->cboPortNum->currentIndex();
    // -1, an empty selection, is ignored. Otherwise the index is the port: "COM 3" is index 2, so
    // ComPort becomes 2.
    if (index < 0) return;
    comm_.ComPort = index;
    ui->cmdCommApply->setEnabled(true);
}

void frmOptions::cboSpeed_Click() {
    const int index = ui->cboSpeed->currentIndex();
    if (index < 0) return;
    comm_.PortSpeed = index;
    ui->cmdCommApply->setEnabled(true);
}

void frmOptions::cmdCoDisConnect_Click() {
    // If closing fails, the button keeps its text. SetCommStatu runs on every path, so the caption
    // follows the result.
    if (comm_.PortOpened) {
        if (comm_.ClosePort()) ui->cmdCoDisConnect->setText(QStringLiteral("Connect"));
    } else if (comm_.OpenPort()) {
        ui->cmdCoDisConnect->setText(QStringLiteral("Disconnect"));
    } else {
        platform::showMessage(cantOpenText(comm_), QStringLiteral("Vare zozi re"),
                              platform::MsgIcon::Critical);
        keepLastAppliedPair();
    }
    if (SetCommStatu) SetCommStatu();
}

void frmOptions::cmdCheckCummunication_Click() {
    // A port that is already open counts as working; otherwise it is opened here. The button text
    // is refreshed because opening changes the port state.
    if (!comm_.PortOpened && !comm_.OpenPort()) {
        platform::showMessage(cantOpenText(comm_));
        keepLastAppliedPair();
    }
    showCoDisConnectState();
}

void frmOptions::cmdCommApply_Click() {
    // Opens the port with the pair now in comm_. On success that pair becomes the rollback target,
    // and Apply stays off until a list changes.
    if (comm_.OpenPort()) {
        mOldPort_ = comm_.ComPort;
        mOldSpeed_ = comm_.PortSpeed;
        ui->cmdCommApply->setEnabled(false);
    } else {
        platform::showMessage(cantOpenText(comm_));
        keepLastAppliedPair();
    }
    if (SetCommStatu) SetCommStatu();
}

void frmOptions::OKButton_Click() {
    // Accepts even when applying failed; in that case the pair has already been rolled back.
    cmdCommApply_Click();
    accept();
}

void frmOptions::CancelButton_Click() {
    // Form_Unload restores the same pair again, which changes nothing.
    restoreOldPair();
    reject();
}

// Whichever way the dialog closes, the pair last applied here stays.
void frmOptions::Form_Unload() {
    restoreOldPair();
}

// A pair that failed to open is not kept: the lists, Start and the caption
// go back to the pair last applied here (or the one the dialog opened with).
void frmOptions::keepLastAppliedPair() {
    // Restores the old pair before comm_.keepAppliedPair(). Selecting the items again runs the
    // list handlers, which write the same indexes back and enable Apply.
    restoreOldPair();
    comm_.keepAppliedPair();
    selectItem(ui->cboPortNum, comm_.ComPort);
    selectItem(ui->cboSpeed, comm_.PortSpeed);
}

void frmOptions::restoreOldPair() {
    comm_.ComPort = mOldPort_;
    comm_.PortSpeed = mOldSpeed_;
}

void frmOptions::showCoDisConnectState() {
    ui->cmdCoDisConnect->setText(comm_.PortOpened ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
}

} // namespace station
