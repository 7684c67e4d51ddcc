#pragma once

#include <QDialog>

#include <memory>

class QFrame;
class QLabel;

namespace Ui {
class frmSplash;
}

namespace station {

// The About box: a click anywhere on it closes it.
class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // Shows the box modally.
    static void showAbout(QWidget* parent = nullptr);

    QFrame* Shape1() const;
    QLabel* Label3() const;
    QLabel* Label4() const;
    QLabel* Label5() const;

    void Form_Click() { close(); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::frmSplash> ui;
};

} // namespace station
