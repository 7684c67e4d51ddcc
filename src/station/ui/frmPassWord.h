#pragma once

#include "PasswordStore.h"
#include "platform/MessageBox.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmPassWord;
}

namespace station {

// The password prompt of the guarded setup menus. OK (or Enter) checks the
// entry; a wrong one says "Incorrect Password" and asks again, without limit.
// Change opens the change dialog over it. The close box leaves PassOK false.
// The check's key derivation runs on a worker thread while the prompt waits
// with its entry and buttons disabled; closing the prompt meanwhile drops the
// check's result. A settings store that cannot be read lets no entry pass:
// the prompt says which file and why.
class frmPassWord : public QDialog {
    Q_OBJECT
public:
    explicit frmPassWord(QWidget* parent = nullptr, PasswordStore store = PasswordStore());
    ~frmPassWord() override;

    // Shows a fresh prompt modally; true when it closed after a correct entry.
    static bool ask(QWidget* parent = nullptr, PasswordStore store = PasswordStore());

    bool PassOK() const { return passOK_; }

    QLabel* Label1() const;
    QLineEdit* txtPassword() const;
    QPushButton* cmdOK() const;
    QPushButton* cmdChP() const;

    void cmdOK_Click();
    void cmdChP_Click();

    // A check is running (its key derivation on a worker thread).
    bool checking() const { return pending_ != nullptr; }

    void done(int result) override;

private:
    void setChecking(QObject* pending);
    void checked(const PasswordStore::Verdict& verdict, const QString& stored);
    void refused(const QString& message, platform::MsgIcon icon);

    std::unique_ptr<Ui::frmPassWord> ui;
    PasswordStore store_;
    bool passOK_ = false;
    QObject* pending_ = nullptr; // the running check, owned by this prompt
};

} // namespace station
