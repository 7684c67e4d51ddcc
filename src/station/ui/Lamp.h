#pragma once

#include <QCheckBox>

namespace station {

// An on-line lamp: a check box (value 1 lit) drawn as a green or dark red dot.
// The polling loop switches lamps off and on several times a second, so a
// lamp draws from two pictures made once, over its own opaque background, and
// repaints only when its value changes.
class Lamp : public QCheckBox {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    const QPixmap& picture(bool on);

    QPixmap on_, off_;
};

} // namespace station
