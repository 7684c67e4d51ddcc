/*
 * Builds a grid of counter rows with month and year totals, sets the month and year boxes to
 * today's date, and counts the totals through the mEnum member. A year change recounts all twelve
 * months into EnumYearCount and then the chosen month into EnumCount; a month text change recounts
 * only EnumCount. The constructor connects the handlers only after Form_Load, which makes its
 * single explicit UdYear_Change call the one initial count. Printing paints the window background
 * white for the printout and puts the palette back afterwards.
 */
#include "tickets/ui/frmViewMonth.h"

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
// Rows 1..12, 13..24, 25..36 and 37..49 form the four column groups.
int groupOf(int row) {
    // Row 13 gives 12/12 = 1; row 49 gives 48/12 = 4, clamped to 3, so the last group holds 13
    // rows.
    return qMin((row - 1) / 12, 3);
}
} // namespace

frmViewMonth::frmViewMonth(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enumeration for Month"));
    setAutoFillBackground(true);
    buildLayout();
    Form_Load();
    connect(month_.box, &QLineEdit::textChanged, this, &frmViewMonth::txtDate_Change);
    connect(year_.upDown, &platform::UpDown::Change, this, &frmViewMonth::UdYear_Change);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmViewMonth::cmdPrint_Click);
    connect(cmdOk_, &QPushButton::clicked, this, &frmViewMonth::cmdOK_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmViewMonth::cmdExit_Click);
}

frmViewMonth::~frmViewMonth() = default;

// The view lives on the stack, so it is destroyed as soon as exec returns after the dialog closes.
void frmViewMonth::showModal(QWidget* parent) {
    frmViewMonth view(parent);
    view.exec();
}

void frmViewMonth::buildLayout() {
    auto* top = makeViewLayout(this);
    lblTitle_ = makeTitle(this);
    top->addWidget(lblTitle_);

    auto* dates = new QHBoxLayout;
    dates->addStretch();
    month_ = addDateField(dates, this, QStringLiteral("Tháng"), QStringLiteral("1"), 1, 12);
    year_ = addDateField(dates, this, QStringLiteral("Năm"), QStringLiteral("2006"), 2005, 2099);
    dates->addStretch();
    top->addLayout(dates);
    for (QLabel* l : {month_.label, year_.label})
        l->setAttribute(Qt::WA_TranslucentBackground);

    auto* grid = makeRowGrid();
    // Headers of the groups: month 0, 1, 4, 6 and year 2, 3, 5, 7.
    const int headers[4][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 7}};
    // Each group takes four grid columns: caption at g*4, month figure at g*4+1, year figure at
    // g*4+2, and g*4+3 as a 16-pixel gap that the last group does not get.
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 2; ++k) {
            const int index = headers[g][k];
            lblSum_[size_t(index)] =
                makeHeader(k == 0 ? QStringLiteral("TỔNG/THÁNG") : QStringLiteral("TỔNG/ NĂM"), this);
            grid->addWidget(lblSum_[size_t(index)], 0, g * 4 + 1 + k);
        }
        if (g < 3) grid->setColumnMinimumWidth(g * 4 + 3, 16);
    }
    for (int i = 1; i <= RowCount; ++i) {
        const int g = groupOf(i);
        // The grid row within the group, under the header row: row 25 (group 2) gives 1+24-24 = 1;
        // row 49 (group 3) gives 1+48-36 = 13.
        const int row = 1 + (i - 1) - g * 12;
        lblTable_[size_t(i)] = makeCaption(this);
        lblSo_[size_t(i)] = makeFigure(this);
        lblNam_[size_t(i)] = makeFigure(this);
        grid->addWidget(lblTable_[size_t(i)], row, g * 4);
        grid->addWidget(lblSo_[size_t(i)], row, g * 4 + 1);
        grid->addWidget(lblNam_[size_t(i)], row, g * 4 + 2);
    }
    top->addLayout(grid);
    top->addStretch();

    cmdOk_ = new QPushButton(QStringLiteral("OK"), this);
    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    cmdExit_ = new QPushButton(QStringLiteral("EXIT"), this);
    top->addLayout(makeButtonRow({cmdOk_, cmdPrint_, cmdExit_}));
}

void frmViewMonth::Form_Load() {
    for (int i = 1; i <= RowCount; ++i) {
        lblTable_[size_t(i)]->setText(counterCaption(i));
        setPointSize(lblSo_[size_t(i)], 10);
    }
    // Index 1 is the month header of the second group (see the headers table).
    lblSum_[1]->hide();
    // Only rows 1..ShownRows stay visible; the others keep their widgets but take no space.
    for (int i = ShownRows + 1; i <= RowCount; ++i) {
        lblTable_[size_t(i)]->hide();
        lblSo_[size_t(i)]->hide();
        // Stays empty; hidden as well so that the empty rows take no room.
        lblNam_[size_t(i)]->hide();
    }
    const QDate today = platform::clock().wallNow().date();
    {
        // Setting the boxes counts nothing by itself; the year computation follows.
        const QSignalBlocker b1(month_.box), b2(year_.box);
        month_.box->setText(QString::number(today.month()));
        year_.box->setText(QString::number(today.year()));
    }
    // The spin controls are set after the boxes so both show today's month and year.
    month_.upDown->setValue(today.month());
    year_.upDown->setValue(today.year());
    // This one call fills both columns: year totals, then the month totals of the box's month.
    UdYear_Change();
}

void frmViewMonth::showMonthTotals() {
    for (int i = 1; i <= ShownRows; ++i)
        lblSo_[size_t(i)]->setText(QString::number(enum_.EnumCount[size_t(i - 1)]));
}

void frmViewMonth::txtDate_Change() {
    // EnumCount is cleared before counting, as the year loop also does, so the figures are of this
    // month alone.
    mEnum::clear(enum_.EnumCount);
    // A month text that is not a whole number counts nothing, and the cleared counts show as
    // zeros.
    if (const auto month = wholeNumber(month_.box->text())) enum_.EnumMonth(*month, year_.box->text());
    showMonthTotals();
}

void frmViewMonth::UdYear_Change() {
    mEnum::clear(enum_.EnumCount);
    mEnum::clear(enum_.EnumYearCount);
    // Each month is counted into EnumCount, added into EnumYearCount, then cleared so the next
    // month starts from zero.
    for (int month = 1; month <= 12; ++month) {
        enum_.EnumMonth(month, year_.box->text());
        addCounts(enum_.EnumYearCount, enum_.EnumCount);
        mEnum::clear(enum_.EnumCount);
    }
    // After the loop EnumCount is empty, so the chosen month is counted once more for the month
    // column.
    if (const auto month = wholeNumber(month_.box->text())) enum_.EnumMonth(*month, year_.box->text());
    showMonthTotals();
    for (int i = 1; i <= ShownRows; ++i)
        lblNam_[size_t(i)]->setText(QString::number(enum_.EnumYearCount[size_t(i - 1)]));
}

void frmViewMonth::cmdPrint_Click() {
    const QPalette remembered = palette();
    QPalette white = remembered;
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(white);
    platform::WindowPrintSettings settings;
    settings.Orientation = 1;
    printShownWindow(*this, settings);
    // Restores the palette taken before printing so the window looks as it did.
    setPalette(remembered);
}

void frmViewMonth::cmdOK_Click() {
    close();
}

void frmViewMonth::cmdExit_Click() {
    close();
}

} // namespace tickets
