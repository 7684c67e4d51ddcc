/*
 * Shows the About box modally at its form size. A left-button release over the dialog, or over the
 * frame and the three labels it watches, closes the box.
 */
#include "frmSplash.h"

#include "ui_frmSplash.h"

#include <QMouseEvent>

namespace station {

frmSplash::frmSplash(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSplash>()) {
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Shape1, ui->Label3, ui->Label4, ui->Label5})
        w->installEventFilter(this);
}

frmSplash::~frmSplash() = default;

void frmSplash::showAbout(QWidget* parent) {
    frmSplash box(parent);
    box.exec();
}

QFrame* frmSplash::Shape1() const {
    return ui->Shape1;
}
QLabel* frmSplash::Label3() const {
    return ui->Label3;
}
QLabel* frmSplash::Label4() const {
    return ui->Label4;
}
QLabel* frmSplash::Label5() const {
    return ui->Label5;
}

void frmSplash::mouseReleaseEvent(QMouseEvent* e) {
    // Other buttons only reach the base handler.
    if (e->button() == Qt::LeftButton) Form_Click();
    QDialog::mouseReleaseEvent(e);
}

// A left release on a watched child closes the box and is marked handled; other events go to
// QDialog's filter.
bool frmSplash::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Form_Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace station
