/*
 * Builds the widgets shared by the statistics windows: bold headers and captions, centred figure
 * labels, date boxes with an up-down, the outer layout, the row grid and a centred button row.
 * Each widget is created with a parent, so that parent's object tree owns it; layouts are returned
 * for the caller to nest. The page button keeps its page in its own caption, and turnPage reads
 * that caption to decide which page comes next. printShownWindow sends a window to the window
 * printer and shows any nonzero error number to the user.
 */
#include "tickets/ui/ViewParts.h"

#include "platform/MessageBox.h"
#include "platform/ui/QtWindowPrinter.h"
#include "platform/ui/UpDown.h"
#include "tickets/Logging.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickets {

namespace {
// makeNextButton and turnPage compare against these exact strings, so changing one changes how the
// page state is read.
const QString NextCaption = QStringLiteral("&Next");
const QString BackCaption = QStringLiteral("&Back");
} // namespace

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
    // The caption starts without a number; the window fills it in through counterCaption.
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
    // Wide enough for four digit characters in the box's own font, plus 16 pixels of frame and
    // margin.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4 + 16);
    return box;
}

void setPointSize(QWidget* widget, int points) {
    QFont f = widget->font();
    f.setPointSize(points);
    widget->setFont(f);
}

QVBoxLayout* makeViewLayout(QWidget* window) {
    auto* top = new QVBoxLayout(window);
    top->setContentsMargins(16, 12, 16, 12);
    top->setSpacing(10);
    return top;
}

QLabel* makeTitle(QWidget* parent) {
    auto* title = new QLabel(statsTitle(), parent);
    QFont f = title->font();
    f.setPointSize(14);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

QGridLayout* makeRowGrid() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return grid;
}

DateField addDateField(QHBoxLayout* row, QWidget* parent, const QString& caption, const QString& text,
                       int min, int max) {
    // The box takes up to six characters. The up-down is tied to the box as its buddy and is made
    // as tall as the box.
    const DateField field{new QLabel(caption, parent), makeDateBox(parent, 6), new platform::UpDown(parent)};
    field.box->setText(text);
    field.upDown->setBuddy(field.box);
    field.upDown->setRange(min, max);
    field.upDown->setIncrement(1);
    field.upDown->setFixedHeight(field.box->sizeHint().height());
    row->addWidget(field.label);
    row->addWidget(field.box);
    row->addWidget(field.upDown);
    row->addSpacing(18);
    return field;
}

void setUpButton(QPushButton* button) {
    button->setAutoDefault(false);
    button->setMinimumWidth(88);
}

QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        setUpButton(b);
        row->addWidget(b);
    }
    row->addStretch();
    return row;
}

QPushButton* makeNextButton(QWidget* parent) {
    return new QPushButton(NextCaption, parent);
}

int turnPage(QPushButton* next) {
    // Example: the caption "&Next" becomes "&Back" and gives 29. Any other caption, including
    // "&Back", turns back to "&Next" and gives 1.
    const bool toSecond = next->text() == NextCaption;
    next->setText(toSecond ? BackCaption : NextCaption);
    return toSecond ? 29 : 1;
}

bool printShownWindow(QWidget& window, const platform::WindowPrintSettings& settings) {
    const int error = platform::windowPrinter().printWindow(window, settings);
    // Zero means it printed. Any other number is logged with the window's title and shown to the
    // user as it is.
    if (error == 0) return true;
    qCWarning(lcStats) << "printing" << window.windowTitle() << "failed with error" << error;
    platform::showMessage(QString::number(error));
    return false;
}

} // namespace tickets
