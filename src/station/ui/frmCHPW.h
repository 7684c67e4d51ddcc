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
// stored unless the confirmation and the old password are right, nor when the
// settings store cannot be read. The key derivations run on a worker thread
// while the dialog waits with its boxes and buttons disabled; closing it
// meanwhile drops their result, and nothing is stored.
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

    // The old password is being checked and the new one hashed, on a worker thread.
    bool working() const { return pending_ != nullptr; }

    void done(int result) override;

private:
    void setWorking(QObject* pending);
    void report(PasswordStore::Change change, const QString& unreadable = QString());

    std::unique_ptr<Ui::frmCHPW> ui;
    PasswordStore store_;
    QObject* pending_ = nullptr; // the running derivation, owned by this dialog
};

} // namespace station
