/*
 * Runs the change-password dialog. On OK it checks the confirmation and reads the store on the
 * window thread. It then hands the old-password check and the new hash to a worker through
 * runOffThread, and stores and reports the result back on the window thread. pending_ holds the
 * running job: while it is set, the entry boxes and OK are disabled and a second OK does nothing.
 * done() deletes the job, so a dialog closed early stores nothing.
 */
#include "frmCHPW.h"

#include "OffThread.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "ui_frmCHPW.h"

namespace station {

frmCHPW::frmCHPW(QWidget* parent, PasswordStore store)
    : QDialog(parent), ui(std::make_unique<Ui::frmCHPW>()), store_(store) {
    ui->setupUi(this);
    setModal(true);
    // The dialog keeps the size its form was laid out with.
    setFixedSize(size());
    for (QLineEdit* box : {ui->txtOld, ui->txtNew, ui->txtConfirm})
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // Return moves from the old box to the new box to the confirm box, and Return in the confirm
    // box acts as OK.
    connect(ui->txtOld, &QLineEdit::returnPressed, ui->txtNew, [this] { ui->txtNew->setFocus(); });
    connect(ui->txtNew, &QLineEdit::returnPressed, ui->txtConfirm, [this] { ui->txtConfirm->setFocus(); });
    connect(ui->txtConfirm, &QLineEdit::returnPressed, this, &frmCHPW::cmdOK_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmCHPW::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmCHPW::cmdCancel_Click);
}

frmCHPW::~frmCHPW() = default;

QLineEdit* frmCHPW::txtOld() const {
    return ui->txtOld;
}
QLineEdit* frmCHPW::txtNew() const {
    return ui->txtNew;
}
QLineEdit* frmCHPW::txtConfirm() const {
    return ui->txtConfirm;
}
QPushButton* frmCHPW::cmdOK() const {
    return ui->cmdOK;
}
QPushButton* frmCHPW::cmdCancel() const {
    return ui->cmdCancel;
}

void frmCHPW::cmdOK_Click() {
    if (working()) return;
    const QString oldText = ui->txtOld->text();
    const QString newText = ui->txtNew->text();
    // A mismatch is reported before the store is read or any key is derived.
    if (newText != ui->txtConfirm->text()) {
        report(PasswordStore::Change::ConfirmMismatch);
        return;
    }
    const PasswordStore::Stored stored = PasswordStore::read();
    if (stored.unreadable()) {
        report(PasswordStore::Change::Unreadable, PasswordStore::unreadableMessage(stored));
        return;
    }
    setWorking(runOffThread(
        this,
        [store = store_, oldText, newText, value = stored.value] {
            // The worker works on copies of the store, both entries and the stored text, so it
            // touches no dialog member and no settings store.
            return store.deriveChange(oldText, newText, value);
        },
        [this](const PasswordStore::ChangeWork& work) {
            // Cleared before report(), whose accept() reaches done(), which deletes pending_; this
            // way done() has no finished job left to delete.
            setWorking(nullptr);
            report(store_.finishChange(work));
        }));
}

void frmCHPW::report(PasswordStore::Change change, const QString& unreadable) {
    using platform::MsgIcon;
    switch (change) {
    case PasswordStore::Change::ConfirmMismatch:
        platform::showMessage(QStringLiteral("New password in confirm incorrect"), platform::appTitle(),
                              MsgIcon::Critical);
        break;
    case PasswordStore::Change::OldIncorrect:
        platform::showMessage(QStringLiteral("New password in invalid"), platform::appTitle(),
                              MsgIcon::Critical);
        break;
    case PasswordStore::Change::Stored:
        platform::showMessage(QStringLiteral("New Password OK"), platform::appTitle(), MsgIcon::Information);
        break;
    case PasswordStore::Change::NotWritten:
        platform::showMessage(
            QStringLiteral("Can't write the new password to %1").arg(platform::settingsFilePath()),
            platform::appTitle(), MsgIcon::Critical);
        break;
    case PasswordStore::Change::Unreadable:
        platform::showMessage(unreadable, platform::appTitle(), MsgIcon::Critical);
        break;
    }
    // Every outcome, success or failure, clears the three boxes and closes the dialog with accept.
    for (QLineEdit* box : {ui->txtOld, ui->txtNew, ui->txtConfirm})
        box->clear();
    accept();
}

void frmCHPW::setWorking(QObject* pending) {
    pending_ = pending;
    // Cancel stays enabled, so the dialog can still be closed while a job runs.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->txtOld, ui->txtNew, ui->txtConfirm, ui->cmdOK})
        w->setEnabled(!pending);
}

void frmCHPW::done(int result) {
    // Closed while the derivations run: their result is dropped, nothing is stored.
    delete pending_;
    // Clears pending_ and re-enables the boxes, so working() is false if the dialog is shown
    // again.
    setWorking(nullptr);
    QDialog::done(result);
}

void frmCHPW::cmdCancel_Click() {
    reject();
}

} // namespace station
