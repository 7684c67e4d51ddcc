/*
 * Shows the served numbers of each counter in drop-down lists, read from the queues handed in at
 * start-up through static setters into file-scope pointers shared by every instance. A single
 * window is kept through LazyWindow; showModal and printTime both go through Window::get, so
 * reading the print time can create the window. Form_Load and cmdNext_Click fill only the first
 * ShownRows rows, for counters FirstTable onwards. Print sends the byte items of the shown rows to
 * the slip printer; OK saves the print time, while closing any other way keeps the stored one.
 */
#include "tickets/ui/frmViewNum.h"

#include "queue/Queues.h"
#include "tickets/DailyPrintout.h"
#include "tickets/Logging.h"
#include "tickets/PrintTime.h"
#include "tickets/ServedList.h"
#include "tickets/ui/ViewParts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tickets {

namespace {
// Rows 1..14 go in the left column set, 15..28 in the right one starting at grid column 4.
constexpr int RowsPerColumn = 14;

// Null until the setters run; Fill then yields empty lists and PrintNumber only logs.
const queue::Queues* g_queues = nullptr;
StatSlipPrinter* g_printer = nullptr;

using Window = platform::LazyWindow<frmViewNum>;
} // namespace

frmViewNum::frmViewNum(QWidget* parent) : platform::StationWindow(parent) {
    setWindowTitle(QStringLiteral("Enumeration"));
    buildLayout();
    Form_Load();
    connect(cmdOK_, &QPushButton::clicked, this, &frmViewNum::cmdOK_Click);
    connect(cmdNext_, &QPushButton::clicked, this, &frmViewNum::cmdNext_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmViewNum::cmdPrint_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmViewNum::cmdExit_Click);
}

frmViewNum::~frmViewNum() = default;

void frmViewNum::setQueues(const queue::Queues* queues) {
    g_queues = queues;
}

void frmViewNum::setSlipPrinter(StatSlipPrinter* printer) {
    g_printer = printer;
}

void frmViewNum::showModal() {
    // No refill here: the lists are as Form_Load or the last page turn built them.
    Window::get().exec();
}

QString frmViewNum::printTime() {
    // Holds the stored time after Form_Load, or an edit not yet saved with OK.
    return Window::get().txtPrint()->text();
}

void frmViewNum::buildLayout() {
    auto* top = makeViewLayout(this);
    lblTitle_ = makeTitle(this);
    top->addWidget(lblTitle_);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Wide enough for 33 digits of the fixed font plus 40 pixels, so a whole item line fits.
    const int comboWidth = QFontMetrics(fixed).horizontalAdvance(QString(33, QLatin1Char('0'))) + 40;

    auto* grid = makeRowGrid();
    for (int side = 0; side < 2; ++side) {
        // Each side uses columns col..col+2; column 3 is the 24-pixel gap between the sides.
        const int col = side * 4;
        // Over the list: the numbers, the times and dates, the seconds.
        auto* heads = new QHBoxLayout;
        heads->setContentsMargins(4, 0, 24, 0);
        lblSovao_[size_t(side)] = makeHeader(QStringLiteral("Số Vào"), this);
        lblNgay_[size_t(side)] = makeHeader(QStringLiteral("Giờ - Ngày"), this);
        lblSecond_[size_t(side)] = makeHeader(QStringLiteral("Số Giây"), this);
        heads->addWidget(lblSovao_[size_t(side)]);
        heads->addStretch(1);
        heads->addWidget(lblNgay_[size_t(side)]);
        heads->addStretch(1);
        heads->addWidget(lblSecond_[size_t(side)]);
        grid->addLayout(heads, 0, col + 1);
        lblSum_[size_t(side)] = makeHeader(QStringLiteral("TỔNG SỐ"), this);
        grid->addWidget(lblSum_[size_t(side)], 0, col + 2);
    }
    grid->setColumnMinimumWidth(3, 24);
    for (int i = 1; i <= RowCount; ++i) {
        // Row 14 lands at grid row 14, column 0; row 15 at grid row 1+14%14 = 1, column 4.
        const int col = i <= RowsPerColumn ? 0 : 4;
        const int row = 1 + (i - 1) % RowsPerColumn;
        lblTable_[size_t(i)] = makeCaption(this);
        auto* list = new QComboBox(this);
        list->setFont(fixed);
        list->setMinimumWidth(comboWidth);
        list->setMaxVisibleItems(20);
        cboNum_[size_t(i)] = list;
        lblSo_[size_t(i)] = makeFigure(this);
        grid->addWidget(lblTable_[size_t(i)], row, col);
        grid->addWidget(list, row, col + 1);
        grid->addWidget(lblSo_[size_t(i)], row, col + 2);
    }
    top->addLayout(grid);
    top->addStretch();

    auto* bottom = new QHBoxLayout;
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdNext_ = makeNextButton(this);
    lblPrint_ = new QLabel(QStringLiteral(" Print time"), this);
    // Stays "00:00" when no stored print time is found.
    txtPrint_ = new QLineEdit(QStringLiteral("00:00"), this);
    txtPrint_->setMaxLength(64);
    txtPrint_->setFixedWidth(72);
    txtPrint_->setAlignment(Qt::AlignCenter);
    // The file keeps the time between double quotes.
    txtPrint_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"]*")), txtPrint_));
    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    cmdExit_ = new QPushButton(QStringLiteral("EXIT"), this);
    for (QPushButton* b : {cmdOK_, cmdNext_, cmdPrint_, cmdExit_})
        setUpButton(b);
    bottom->addWidget(cmdOK_);
    bottom->addWidget(cmdNext_);
    bottom->addStretch();
    bottom->addWidget(lblPrint_);
    bottom->addWidget(txtPrint_);
    bottom->addWidget(cmdPrint_);
    bottom->addStretch();
    bottom->addWidget(cmdExit_);
    top->addLayout(bottom);
}

void frmViewNum::resetRows() {
    for (int i = 1; i <= RowCount; ++i) {
        // Captions follow the page: with FirstTable 29, row 1 is captioned as counter 29.
        cboNum_[size_t(i)]->setCurrentIndex(-1);
        lblTable_[size_t(i)]->setText(counterCaption(FirstTable + i - 1));
        setPointSize(lblSo_[size_t(i)], 10);
    }
}

void frmViewNum::hideRows() {
    // Only rows 1..ShownRows stay visible, all in the left column, so the right side's headers are
    // hidden too.
    for (int i = ShownRows + 1; i <= RowCount; ++i) {
        cboNum_[size_t(i)]->hide();
        lblTable_[size_t(i)]->hide();
        lblSo_[size_t(i)]->hide();
    }
    lblSovao_[1]->hide();
    lblNgay_[1]->hide();
    lblSecond_[1]->hide();
}

void frmViewNum::Form_Load() {
    // Loading always starts on the first page.
    FirstTable = 1;
    resetRows();
    for (int i = 1; i <= ShownRows; ++i)
        cboNum_[size_t(i)]->clear();
    lblSum_[1]->hide();
    hideRows();
    for (int i = 1; i <= ShownRows; ++i)
        Fill(i, i);
    LoadPrintTime();
}

void frmViewNum::Fill(int row, int counter) {
    QComboBox* list = cboNum_[size_t(row)];
    list->clear();
    QList<QByteArray> items;
    // No queues, or a counter outside 1..queue::CounterCount, gives an empty list and a count of
    // 0.
    if (g_queues && counter >= 1 && counter <= queue::CounterCount)
        items = servedItems(g_queues->CounterQueue[counter]);
    for (const QByteArray& item : items)
        list->addItem(QString::fromLatin1(item), item);
    // Selects the first item, or nothing when the list is empty.
    list->setCurrentIndex(items.isEmpty() ? -1 : 0);
    lblSo_[size_t(row)]->setText(QString::number(items.size()));
}

QList<QByteArray> frmViewNum::rowItems(int i) const {
    QList<QByteArray> items;
    const QComboBox* list = cboNum_.at(size_t(i));
    for (int k = 0; k < list->count(); ++k)
        items.append(list->itemData(k).toByteArray());
    return items;
}

void frmViewNum::LoadPrintTime() {
    // The field changes only when a stored time is found.
    if (const auto value = tickets::LoadPrintTime()) txtPrint_->setText(*value);
}

void frmViewNum::cmdNext_Click() {
    // turnPage on the button gives the counter of the new page's first row.
    FirstTable = turnPage(cmdNext_);
    resetRows();
    // All RowCount lists are cleared here, whereas Form_Load clears only the shown rows.
    for (int i = 1; i <= RowCount; ++i)
        cboNum_[size_t(i)]->clear();
    hideRows();
    for (int i = 1; i <= ShownRows; ++i)
        Fill(i, FirstTable + i - 1);
    // Reloading replaces any unsaved edit of the print time field.
    LoadPrintTime();
}

void frmViewNum::cmdPrint_Click() {
    PrintNumber();
}

void frmViewNum::PrintNumber() {
    if (!g_printer) {
        qCWarning(lcStats) << "no printer board connected for the statistics printout";
        return;
    }
    QList<QList<QByteArray>> rows;
    // The shown rows in order, each item byte for byte as stored in the list data.
    for (int i = 1; i <= ShownRows; ++i)
        rows.append(rowItems(i));
    tickets::PrintNumber(rows, *g_printer);
}

void frmViewNum::cmdOK_Click() {
    // Only this path saves; Form_Unload is empty, so EXIT and the close box keep the stored time.
    SavePrintTime(txtPrint_->text());
    close();
}

void frmViewNum::cmdExit_Click() {
    close();
}

} // namespace tickets
