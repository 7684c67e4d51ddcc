/*
 * Prints a window's current image on one page, either on the system's default printer or into a
 * PDF file when a path was given. The QPrinter is built for the chosen target, the requested
 * orientation is applied, and the grabbed image is drawn at its on-screen size, shrunk to fit the
 * page when it is too large. Failures are logged and returned as the error numbers of
 * WindowPrinter.h. windowPrinter() hands out an installed printer when there is one, otherwise a
 * static QtWindowPrinter.
 */
#include "platform/ui/QtWindowPrinter.h"

#include "platform/Logging.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <memory>

namespace platform {

namespace {
// Not owned here: whoever installs a printer keeps it alive until it is replaced or reset to
// nullptr.
WindowPrinter* g_printer = nullptr;
}

int QtWindowPrinter::printWindow(QWidget& window, const WindowPrintSettings& settings) {
    std::unique_ptr<QPrinter> printer;
    if (pdfPath_.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // A null QPrinterInfo means no default printer is set up; nothing is printed and nothing
        // is opened.
        if (info.isNull()) {
            qCWarning(lcPrint) << "no default printer for" << window.windowTitle();
            return NoPrinterInstalled;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath_);
    }
    // Orientation 0, or any value other than 1 and 2, keeps whatever orientation the printer
    // already has.
    if (settings.Orientation == 1) printer->setPageOrientation(QPageLayout::Portrait);
    if (settings.Orientation == 2) printer->setPageOrientation(QPageLayout::Landscape);
    printer->setDocName(window.windowTitle());

    // The client area as it is shown now, without the frame.
    const QImage image = window.grab().toImage();

    QPainter painter;
    // begin() fails when the printer or the PDF file cannot be opened for this job.
    if (!painter.begin(printer.get())) {
        qCWarning(lcPrint) << "printer" << printer->printerName() << "refused" << window.windowTitle();
        return PrinterError;
    }
    // At the size it has on a 96-dpi screen, made smaller when the page is too small.
    const QRect page = painter.viewport();
    // Device pixels per screen pixel at 96 dpi: at 1200 dpi that is 12.5, so an 800x600 grab at
    // pixel ratio 1 becomes 10000x7500 before any fit to the page.
    const double perPixel = printer->resolution() / 96.0;
    QSizeF size(image.width() * perPixel / image.devicePixelRatio(),
                image.height() * perPixel / image.devicePixelRatio());
    // When either side is too big, scale with KeepAspectRatio shrinks both until the image fits
    // the viewport; smaller images are never enlarged.
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    // end() finishes the job, and a failure reported there also counts as a printer error.
    if (!painter.end()) {
        qCWarning(lcPrint) << "printing" << window.windowTitle() << "failed";
        return PrinterError;
    }
    return 0;
}

WindowPrinter& windowPrinter() {
    static QtWindowPrinter defaultPrinter;
    // An installed printer takes precedence; setWindowPrinter(nullptr) falls back to the static
    // default.
    return g_printer ? *g_printer : defaultPrinter;
}

void setWindowPrinter(WindowPrinter* printer) {
    g_printer = printer;
}

} // namespace platform
