#include "frmPassWord.h"

#include "frmCHPW.h"
#include "platform/MessageBox.h"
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
    passOK_ = false;
    if (!store_.check(ui->txtPassword->text())) {
        platform::showMessage(QStringLiteral("Incorrect Password"));
        ui->txtPassword->clear();
        ui->txtPassword->setFocus();
        return;
    }
    passOK_ = true;
    ui->txtPassword->clear();
    accept();
}

void frmPassWord::cmdChP_Click() {
    frmCHPW dialog(this, store_);
    dialog.exec();
}

} // namespace station
