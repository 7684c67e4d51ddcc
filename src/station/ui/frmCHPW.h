#pragma once

#include "PasswordStore.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class frmCHPW;
}

namespace station {

// The change-password dialog: old password, new password and its
// confirmation. OK says what happened and closes in every case; nothing is
// stored unless the confirmation and the old password are right.
class frmCHPW : public QDialog {
    Q_OBJECT
public:
    explicit frmCHPW(QWidget* parent = nullptr, PasswordStore store = PasswordStore());
    ~frmCHPW() override;

    QLineEdit* txtOld() const;
    QLineEdit* txtNew() const;
    QLineEdit* txtConfirm() const;
    QPushButton* cmdOK() const;
    QPushButton* cmdCancel() const;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    std::unique_ptr<Ui::frmCHPW> ui;
    PasswordStore store_;
};

} // namespace station
