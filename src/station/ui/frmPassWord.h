#pragma once

#include "PasswordStore.h"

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

private:
    std::unique_ptr<Ui::frmPassWord> ui;
    PasswordStore store_;
    bool passOK_ = false;
};

} // namespace station
