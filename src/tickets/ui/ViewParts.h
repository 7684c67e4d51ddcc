#pragma once

#include "platform/WindowPrinter.h"

#include <QString>

#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace platform {
class UpDown;
}

namespace tickets {

// The common title of the statistics windows.
QString statsTitle();
// "BÀN " followed by the counter number.
QString counterCaption(int counter);

// A label of the statistics windows: a column header, a row caption or a figure.
QLabel* makeHeader(const QString& text, QWidget* parent);
QLabel* makeCaption(QWidget* parent);
QLabel* makeFigure(QWidget* parent);
QLineEdit* makeDateBox(QWidget* parent, int maxChars);
void setPointSize(QWidget* widget, int points);

// The window's outer layout and the title that heads it.
QVBoxLayout* makeViewLayout(QWidget* window);
QLabel* makeTitle(QWidget* parent);
// The grid of the counter rows.
QGridLayout* makeRowGrid();

// A date part: its caption, its box holding `text`, and the up-down over the
// box counting from `min` to `max`, added to `row`.
struct DateField {
    QLabel* label;
    QLineEdit* box;
    platform::UpDown* upDown;
};
DateField addDateField(QHBoxLayout* row, QWidget* parent, const QString& caption, const QString& text,
                       int min, int max);

// A button of the windows' bottom row; a row of them, centred.
void setUpButton(QPushButton* button);
QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons);

// The page button: "&Next" turns to the second page (counters from 29 on),
// "&Back" to the first. turnPage flips it and gives the first counter shown.
QPushButton* makeNextButton(QWidget* parent);
int turnPage(QPushButton* next);

// Prints the window as it is shown on the window printer; a failure shows
// its error number in a message box. True when it printed.
bool printShownWindow(QWidget& window, const platform::WindowPrintSettings& settings = {});

} // namespace tickets
