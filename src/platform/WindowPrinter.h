#pragma once

class QWidget;

namespace platform {

// Error numbers a window printout reports, as the operator is shown them.
constexpr int PrinterError = 482;       // the printer refused the job or failed during it
constexpr int NoPrinterInstalled = 484; // no default printer is set up

struct WindowPrintSettings {
    // 0: the printer's own orientation; 1: portrait; 2: landscape.
    int Orientation = 0;
};

// Prints a window's client area, as it is shown, on one page of the printer.
class WindowPrinter {
public:
    virtual ~WindowPrinter() = default;
    // 0 when the page was printed, else one of the error numbers above.
    virtual int printWindow(QWidget& window, const WindowPrintSettings& settings) = 0;
};

} // namespace platform
