/*
 * Draws the lamp from two cached pictures and delays its redraws. setLit changes the value at once
 * and arms a single-shot hold timer. When the timer fires, the lamp repaints only if the value
 * still differs from what paintEvent last drew. A resize or palette change drops the cached
 * pictures, so the next paint rebuilds them.
 */
#include "station/ui/Lamp.h"

#include <QEvent>
#include <QPainter>

namespace station {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    refresh_.setSingleShot(true);
    connect(&refresh_, &platform::Timer::timeout, this, &Lamp::refreshPicture);
}

void Lamp::setLit(bool on) {
    if (on == lit_) return;
    lit_ = on;
    // Back to the value on screen before the hold ended: nothing to draw, and
    // no wake-up either.
    if (lit_ == shown_)
        refresh_.stop();
    else
        refresh_.start(HoldMs);
}

void Lamp::refreshPicture() {
    if (lit_ != shown_) update();
}

const QPixmap& Lamp::picture(bool on) {
    QPixmap& p = on ? on_ : off_;
    const qreal dpr = devicePixelRatioF();
    const QSize px = size() * dpr;
    if (p.size() == px) return p;
    // Cached at the widget's size times the device pixel ratio; a matching size reuses the picture
    // as it is.
    p = QPixmap(px);
    p.setDevicePixelRatio(dpr);
    p.fill(palette().color(backgroundRole()));
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    const int d = 12;
    const QRectF dot((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    painter.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 1));
    painter.setBrush(on ? QColor(0x22, 0xc2, 0x3a) : QColor(0x7d, 0x2a, 0x2a));
    painter.drawEllipse(dot);
    return p;
}

void Lamp::paintEvent(QPaintEvent*) {
    // Any paint, an expose included, shows the current value and records it, so a pending refresh
    // then finds nothing to do.
    shown_ = lit_;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture(shown_));
}

void Lamp::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) on_ = off_ = QPixmap();
    QWidget::changeEvent(e);
}

void Lamp::resizeEvent(QResizeEvent* e) {
    on_ = off_ = QPixmap();
    QWidget::resizeEvent(e);
}

} // namespace station
