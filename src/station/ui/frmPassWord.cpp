/*
 * Runs the password check: OK or Enter reads the stored value, hands it and the entry to
 * runOffThread, and the verdict comes back to checked(). While the returned object sits in
 * pending_, setChecking keeps the entry and both buttons disabled, and both click handlers return
 * at once. A match is kept through the store and accepts the dialog. A mismatch or an unreadable
 * store shows a message, clears the entry and refocuses it. done() deletes a check still pending
 * when the dialog closes.
 */
#include "frmPassWord.h"

#include "OffThread.h"
#include "frmCHPW.h"
#include "ui_frmPassWord.h"

namespace station {

namespace {
// Every password box shows one "*" per character, whatever the style's habit.
const char PasswordStyle[] = "QLineEdit { lineedit-password-character: 42; }";
} // namespace

frmPassWord::frmPassWord(QWidget* parent, PasswordStore store)
    : QDialog(parent), ui(std::make_unique<Ui::frmPassWord>()), store_(store) {
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
    ui->txtPassword->setStyleSheet(QString::fromLatin1(PasswordStyle));
    connect(ui->txtPassword, &QLineEdit::returnPressed, this, &frmPassWord::cmdOK_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmPassWord::cmdOK_Click);
    connect(ui->cmdChP, &QPushButton::clicked, this, &frmPassWord::cmdChP_Click);
    passOK_ = false;
}

frmPassWord::~frmPassWord() = default;

// Returns false for the close box too, since only checked() sets passOK_ to true.
bool frmPassWord::ask(QWidget* parent, PasswordStore store) {
    frmPassWord prompt(parent, store);
    prompt.exec();
    return prompt.PassOK();
}

QLabel* frmPassWord::Label1() const {
    return ui->Label1;
}
QLineEdit* frmPassWord::txtPassword() const {
    return ui->txtPassword;
}
QPushButton* frmPassWord::cmdOK() const {
    return ui->cmdOK;
}
QPushButton* frmPassWord::cmdChP() const {
    return ui->cmdChP;
}

void frmPassWord::cmdOK_Click() {
    if (checking()) return;
    passOK_ = false;
    const PasswordStore::Stored stored = PasswordStore::read();
    if (stored.unreadable()) {
        refused(PasswordStore::unreadableMessage(stored), platform::MsgIcon::Critical);
        return;
    }
    const QString entry = ui->txtPassword->text();
    const QString value = stored.value;
    // The worker gets copies of the store, the entry and the stored value, never the widgets; the
    // verdict comes back to checked() with that same stored value.
    setChecking(runOffThread(
        this, [store = store_, entry, value] { return store.verify(entry, value); },
        [this, value](const PasswordStore::Verdict& verdict) { checked(verdict, value); }));
}

void frmPassWord::checked(const PasswordStore::Verdict& verdict, const QString& stored) {
    // Cleared before accept() so that done(), which accept() reaches, finds no pending check to
    // delete.
    setChecking(nullptr);
    if (!verdict.matches) {
        refused(QStringLiteral("Incorrect Password"), platform::MsgIcon::None);
        return;
    }
    store_.keep(verdict, stored);
    passOK_ = true;
    ui->txtPassword->clear();
    accept();
}

void frmPassWord::refused(const QString& message, platform::MsgIcon icon) {
    platform::showMessage(message, platform::appTitle(), icon);
    ui->txtPassword->clear();
    ui->txtPassword->setFocus();
}

void frmPassWord::setChecking(QObject* pending) {
    pending_ = pending;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->txtPassword, ui->cmdOK, ui->cmdChP})
        w->setEnabled(!pending);
}

void frmPassWord::done(int result) {
    // Closed while a check runs: its result is dropped with it.
    delete pending_;
    // Re-enables the controls and forgets the deleted check, so checking() is false afterwards.
    setChecking(nullptr);
    QDialog::done(result);
}

void frmPassWord::cmdChP_Click() {
    if (checking()) return;
    frmCHPW dialog(this, store_);
    dialog.exec();
}

} // namespace station
