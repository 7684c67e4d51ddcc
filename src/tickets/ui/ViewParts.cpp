#include "tickets/ui/ViewParts.h"

#include "platform/MessageBox.h"
#include "platform/ui/QtWindowPrinter.h"
#include "tickets/StatsLog.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>

namespace tickets {

QString statsTitle() {
    return QStringLiteral("THỐNG KÊ SỐ ĐÃ VÀO TỪNG BÀN GIAO DỊCH");
}

QString counterCaption(int counter) {
    return QStringLiteral("BÀN ") + QString::number(counter);
}

QLabel* makeHeader(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel* makeCaption(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("BÀN "), parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setMinimumWidth(64);
    return l;
}

QLabel* makeFigure(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(72);
    l->setAutoFillBackground(false);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QLineEdit* makeDateBox(QWidget* parent, int maxChars) {
    auto* box = new QLineEdit(parent);
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(maxChars);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4 + 16);
    return box;
}

bool printShownWindow(QWidget& window, const platform::WindowPrintSettings& settings) {
    const int error = platform::windowPrinter().printWindow(window, settings);
    if (error == 0) return true;
    qCWarning(lcStats) << "printing" << window.windowTitle() << "failed with error" << error;
    platform::showMessage(QString::number(error));
    return false;
}

} // namespace tickets
