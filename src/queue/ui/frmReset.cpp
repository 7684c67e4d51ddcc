#include "queue/ui/frmReset.h"

#include "queue/StartingNumber.h"
#include "ui_frmReset.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace queue {

frmReset::frmReset(QWidget* parent) : platform::StationWindow(parent), ui(std::make_unique<Ui::frmReset>()) {
    ui->setupUi(this);
    // Closing this dialog never ends the program, even before the main window shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setFixedSize(size());

    connect(ui->cmdOK, &QPushButton::clicked, this, &frmReset::cmdOK_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmReset::cmdExit_Click);
    connect(&tmrReset_, &platform::Timer::timeout, this, &frmReset::tmrReset_Timer);

    // Form_Load
    Countdown = CountdownStart;
    tmrReset_.start(1000);
}

frmReset::~frmReset() {
    tmrReset_.stop();
}

frmReset* frmReset::showReset(std::function<void(int)> apply) {
    using Window = platform::LazyWindow<frmReset>;
    if (frmReset* open = Window::instance()) {
        // One at a time: the open dialog counts on with its own callback.
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    frmReset& dialog = Window::get();
    dialog.onApply = std::move(apply);
    dialog.show();
    return &dialog;
}

frmReset* frmReset::instance() {
    return platform::LazyWindow<frmReset>::instance();
}

QLabel* frmReset::lblInput() const {
    return ui->lblInput;
}
QLineEdit* frmReset::txtInput() const {
    return ui->txtInput;
}
QPushButton* frmReset::cmdOK() const {
    return ui->cmdOK;
}
QPushButton* frmReset::cmdExit() const {
    return ui->cmdExit;
}

void frmReset::tmrReset_Timer() {
    if (isUnloaded()) return;
    Countdown -= 1;
    ui->cmdOK->setText(QStringLiteral("&OK = %1").arg(qMax(Countdown, 0), 2, 10, QLatin1Char('0')));
    if (Countdown <= 0) {
        cmdOK_Click();
        if (!isUnloaded()) close();
    }
}

void frmReset::cmdOK_Click() {
    if (isUnloaded()) return;
    const std::optional<int> value = queue::parseStartingNumber(ui->txtInput->text());
    if (!value) return;
    if (onApply) onApply(*value);
    if (!isUnloaded()) close();
}

void frmReset::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    platform::StationWindow::keyPressEvent(e);
}

void frmReset::cmdExit_Click() {
    close();
}

// Stops the countdown; the instance is forgotten as the window unloads, so
// the next reset opens a fresh dialog even while this one waits to be deleted.
void frmReset::Form_Unload() {
    tmrReset_.stop();
}

} // namespace queue
