/*
 * Shows three figures for each counter, counted from the day files: its used slots on the date in
 * the day, month and year boxes, from 1 January to that date, and over the whole year. On load the
 * boxes get today's date, and every column is computed from one pass over the year's files. A
 * later edit of the day or month box recounts the day column, then recounts the to-date column
 * file by file through countToDate. The page button switches the row captions between counters 1..
 * and 29.., resets the date to today and recomputes. Only the first ShownRows rows are visible,
 * and a counter the count arrays do not cover shows 0.
 */
#include "tickets/ui/frmPrintP.h"

#include "platform/Clock.h"
#include "platform/ui/UpDown.h"
#include "tickets/ui/ViewParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickets {

namespace {
// Rows 1..14 go in the left column group and rows 15..28 in the right one, which starts five grid
// columns further on.
constexpr int RowsPerColumn = 14;
} // namespace

frmPrintP::frmPrintP(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enumeration for Day"));
    buildLayout();
    // Form_Load runs before the signals are connected, so filling the boxes at load does not also
    // fire the change handlers.
    Form_Load();
    connect(month_.box, &QLineEdit::textChanged, this, &frmPrintP::txtDate_Change);
    connect(day_.box, &QLineEdit::textChanged, this, &frmPrintP::txtDay_Change);
    connect(cmdNext_, &QPushButton::clicked, this, &frmPrintP::cmdNext_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmPrintP::cmdPrint_Click);
    connect(cmdOk_, &QPushButton::clicked, this, &frmPrintP::cmdOK_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmPrintP::cmdExit_Click);
}

frmPrintP::~frmPrintP() = default;

void frmPrintP::showModal(QWidget* parent) {
    frmPrintP view(parent);
    view.exec();
}

void frmPrintP::buildLayout() {
    auto* top = makeViewLayout(this);
    lblTitle_ = makeTitle(this);
    top->addWidget(lblTitle_);

    auto* dates = new QHBoxLayout;
    dates->addStretch();
    day_ = addDateField(dates, this, QStringLiteral("Ngày"), QStringLiteral("01"), 1, 31);
    month_ = addDateField(dates, this, QStringLiteral("Tháng"), QStringLiteral("1"), 1, 12);
    year_ = addDateField(dates, this, QStringLiteral("Năm"), QStringLiteral("2006"), 2005, 2099);
    dates->addStretch();
    top->addLayout(dates);

    auto* grid = makeRowGrid();
    const QStringList sums = {QStringLiteral("TỔNG NGÀY"),      QStringLiteral("TỔNG NGÀY"),
                              QStringLiteral("TỔNG THEO NĂM"),  QStringLiteral("TỔNG THEO NĂM"),
                              QStringLiteral(" TỔNG ĐẾN NGÀY"), QStringLiteral("TỔNG ĐẾN NGÀY")};
    for (int i = 0; i < 6; ++i)
        lblSum_[size_t(i)] = makeHeader(sums[i], this);
    // Left group: day 0, to date 4, year 2; right group: day 1, to date 5, year 3.
    const int headers[2][3] = {{0, 4, 2}, {1, 5, 3}};
    // Group g starts at grid column 0 or 5. Its captions sit in that column and its three figures
    // in the next three, while column 4 is kept as a gap by the minimum width below.
    for (int g = 0; g < 2; ++g) {
        const int col = g * 5;
        for (int k = 0; k < 3; ++k)
            grid->addWidget(lblSum_[size_t(headers[g][k])], 0, col + 1 + k);
    }
    grid->setColumnMinimumWidth(4, 24);
    for (int i = 1; i <= RowCount; ++i) {
        const int col = i <= RowsPerColumn ? 0 : 5;
        // Example: row 15 goes to grid row 1 of the right group (column 5), and row 3 goes to grid
        // row 3 of the left group.
        const int row = 1 + (i - 1) % RowsPerColumn;
        lblTable_[size_t(i)] = makeCaption(this);
        lblSo_[size_t(i)] = makeFigure(this);
        lblDaySum_[size_t(i)] = makeFigure(this);
        lblNam_[size_t(i)] = makeFigure(this);
        grid->addWidget(lblTable_[size_t(i)], row, col);
        grid->addWidget(lblSo_[size_t(i)], row, col + 1);
        grid->addWidget(lblDaySum_[size_t(i)], row, col + 2);
        grid->addWidget(lblNam_[size_t(i)], row, col + 3);
    }
    top->addLayout(grid);
    top->addStretch();

    cmdNext_ = makeNextButton(this);
    cmdOk_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    cmdExit_ = new QPushButton(QStringLiteral("&EXIT"), this);
    top->addLayout(makeButtonRow({cmdNext_, cmdOk_, cmdPrint_, cmdExit_}));
}

void frmPrintP::Form_Load() {
    FirstTable = 1;
    nameRows();
    setToday();
    // Hides the right group's day header, which is index 1 in the headers table above.
    lblSum_[1]->hide();
    // Rows past ShownRows are hidden here and stay hidden. The day and year loops fill only rows
    // 1..ShownRows, while the to-date loops write to all rows.
    hideRows();
    for (int i = 1; i <= RowCount; ++i) {
        setPointSize(lblSo_[size_t(i)], 10);
        setPointSize(lblDaySum_[size_t(i)], 10);
    }
    ShowYearTotals(0);
}

void frmPrintP::setToday() {
    // Setting the boxes counts nothing by itself; the caller computes once.
    const QDate today = platform::clock().wallNow().date();
    // Blocks textChanged on the three boxes until the function returns, so setting them does not
    // run txtDate_Change once per box.
    const QSignalBlocker b1(day_.box), b2(month_.box), b3(year_.box);
    day_.box->setText(QString::number(today.day()));
    month_.box->setText(QString::number(today.month()));
    year_.box->setText(QString::number(today.year()));
    day_.upDown->setValue(today.day());
    month_.upDown->setValue(today.month());
    year_.upDown->setValue(today.year());
}

void frmPrintP::nameRows() {
    for (int i = 1; i <= RowCount; ++i)
        lblTable_[size_t(i)]->setText(counterCaption(FirstTable - 1 + i));
}

void frmPrintP::hideRows() {
    for (int i = ShownRows + 1; i <= RowCount; ++i)
        for (QLabel* l : {lblTable_[size_t(i)], lblSo_[size_t(i)], lblDaySum_[size_t(i)], lblNam_[size_t(i)]})
            l->hide();
}

QString frmPrintP::figure(const CounterCounts& counts, int counter) {
    // A counter outside the array, such as 29 and up on the second page, shows "0" rather than
    // reading past its end.
    if (counter < 1 || counter > int(counts.size())) return QStringLiteral("0");
    return QString::number(counts[size_t(counter - 1)]);
}

void frmPrintP::txtDate_Change() {
    mEnum::clear(enum_.EnumCount);
    // The box texts go through enumFilePath as typed. A non-number or out-of-range day only names
    // a file that is not there, so the day column shows 0.
    enum_.EnumDay(enumFilePath(year_.box->text(), month_.box->text(), day_.box->text()));
    for (int i = 1; i <= ShownRows; ++i)
        lblSo_[size_t(i)]->setText(figure(enum_.EnumCount, FirstTable + i - 1));
    // ShowToDateTotals clears EnumCount again, so the day figures must be written to the labels
    // before this call.
    ShowToDateTotals(FirstTable - 1);
}

void frmPrintP::txtDay_Change() {
    txtDate_Change();
}

void frmPrintP::ShowYearTotals(int Offset) {
    // One pass over the year's files gives the year and to-date columns.
    const YearScan year(year_.box->text());
    enum_.EnumYearCount = year.year();
    for (int i = 1; i <= ShownRows; ++i)
        lblNam_[size_t(i)]->setText(figure(enum_.EnumYearCount, Offset + i));

    mEnum::clear(enum_.EnumCount);
    enum_.EnumDay(enumFilePath(year_.box->text(), month_.box->text(), day_.box->text()));
    for (int i = 1; i <= ShownRows; ++i)
        lblSo_[size_t(i)]->setText(figure(enum_.EnumCount, Offset + i));

    // The to-date column is reset first, so that when the month or day box is not a whole number
    // every row stays at "0".
    for (int i = 1; i <= RowCount; ++i)
        lblDaySum_[size_t(i)]->setText(QStringLiteral("0"));
    mEnum::clear(enum_.EnumToDateCount);
    const auto month = wholeNumber(month_.box->text());
    const auto day = wholeNumber(day_.box->text());
    if (!month || !day) return;
    enum_.EnumToDateCount = year.toDate(*month, *day);
    for (int i = 1; i <= RowCount; ++i)
        if (Offset + i <= int(enum_.EnumToDateCount.size()))
            lblDaySum_[size_t(i)]->setText(figure(enum_.EnumToDateCount, Offset + i));
}

void frmPrintP::ShowToDateTotals(int Offset) {
    mEnum::clear(enum_.EnumCount);
    mEnum::clear(enum_.EnumToDateCount);
    for (int i = 1; i <= RowCount; ++i)
        lblDaySum_[size_t(i)]->setText(QStringLiteral("0"));
    const auto month = wholeNumber(month_.box->text());
    const auto day = wholeNumber(day_.box->text());
    if (!month || !day) return;
    // Example: month 3, day 5 counts every day of January and February, then 1 to 5 March, reading
    // each file again.
    countToDate(enum_, year_.box->text(), *month, *day);
    for (int i = 1; i <= RowCount; ++i)
        if (Offset + i <= int(enum_.EnumToDateCount.size()))
            lblDaySum_[size_t(i)]->setText(figure(enum_.EnumToDateCount, Offset + i));
}

void frmPrintP::cmdNext_Click() {
    FirstTable = turnPage(cmdNext_);
    nameRows();
    // Turning the page also puts today's date back in the boxes before everything is recounted
    // with the new first counter.
    setToday();
    hideRows();
    ShowYearTotals(FirstTable - 1);
}

void frmPrintP::cmdPrint_Click() {
    printShownWindow(*this);
}

void frmPrintP::cmdOK_Click() {
    close();
}

void frmPrintP::cmdExit_Click() {
    close();
}

} // namespace tickets
