#pragma once

#include "platform/WindowPrinter.h"

#include <QString>

class QFont;
class QLabel;
class QLineEdit;
class QWidget;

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

// Prints the window as it is shown on the window printer; a failure shows
// its error number in a message box. True when it printed.
bool printShownWindow(QWidget& window, const platform::WindowPrintSettings& settings = {});

} // namespace tickets
