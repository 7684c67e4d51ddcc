#pragma once

#include "platform/Timer.h"

#include <QPixmap>
#include <QWidget>

namespace station {

// An on-line lamp: lit (green) or dark (dark red), drawn as a dot.
//
// The polling loop switches each lamp off before a poll and on again when the
// answer comes, several times a second. The value changes at once; the
// picture follows only once a new value has held for HoldMs, so a lamp
// switched off and on within one poll is not redrawn at all. It draws from two
// pictures made once, over its own opaque background.
class Lamp : public QWidget {
    Q_OBJECT
public:
    static constexpr int HoldMs = 300; // longer than an answer wait

    explicit Lamp(QWidget* parent = nullptr);

    bool isLit() const { return lit_; }
    void setLit(bool on);
    // The value the picture on screen shows.
    bool shownLit() const { return shown_; }

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshPicture();
    const QPixmap& picture(bool on);

    bool lit_ = false;
    bool shown_ = false;
    platform::Timer refresh_;
    QPixmap on_, off_;
};

} // namespace station
