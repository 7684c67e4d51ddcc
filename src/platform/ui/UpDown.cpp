#include "platform/ui/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(18);
        box->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setRange(int min, int max) {
    min_ = min;
    max_ = qMax(min, max);
    value_ = qBound(min_, value_, max_);
}

void UpDown::setValue(int value) {
    value_ = qBound(min_, value, max_);
}

void UpDown::stepBy(int delta) {
    int base = value_;
    if (buddy_) {
        bool ok = false;
        const int typed = buddy_->text().trimmed().toInt(&ok);
        if (ok) base = qBound(min_, typed, max_);
    }
    const int next = qBound(min_, base + delta, max_);
    value_ = next;
    if (buddy_) {
        const QString text = QString::number(next);
        if (buddy_->text() != text) buddy_->setText(text);
    }
    // Emitted on every step, even one that lands on the value the control last
    // set itself: the box may have been typed over since, and what it shows now
    // is what a reader of Change must use.
    emit Change();
}

} // namespace platform
