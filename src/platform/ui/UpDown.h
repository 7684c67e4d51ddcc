#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace platform {

// Two arrow buttons bound to a text box, which stays the home of the value:
// each step reads the box's number (its own last value when the box holds
// none), moves it by the increment within the range and writes it back into
// the box as text. Change is emitted after every step, so its readers work
// from what the box shows even when the box was typed over in between.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy) { buddy_ = buddy; }
    QLineEdit* buddy() const { return buddy_; }
    void setRange(int min, int max);
    int min() const { return min_; }
    int max() const { return max_; }
    void setIncrement(int increment) { increment_ = increment; }
    int value() const { return value_; }
    void setValue(int value);

    void stepUp() { stepBy(increment_); }
    void stepDown() { stepBy(-increment_); }

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void Change();

private:
    void stepBy(int delta);

    QToolButton* up_;
    QToolButton* down_;
    QPointer<QLineEdit> buddy_;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    int value_ = 0;
};

} // namespace platform
