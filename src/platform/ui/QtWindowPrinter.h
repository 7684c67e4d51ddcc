#pragma once

#include "platform/WindowPrinter.h"

#include <QString>

namespace platform {

// Window printouts through QPrinter: on the default printer (CUPS), or into
// a PDF file when one is named (tests and the window grabber).
class QtWindowPrinter : public WindowPrinter {
public:
    QtWindowPrinter() = default;
    explicit QtWindowPrinter(const QString& pdfPath) : pdfPath_(pdfPath) {}

    int printWindow(QWidget& window, const WindowPrintSettings& settings) override;

private:
    QString pdfPath_;
};

// The printer every window printout goes to: the default printer unless a
// test installs another. nullptr restores the default.
WindowPrinter& windowPrinter();
void setWindowPrinter(WindowPrinter* printer);

} // namespace platform
