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
constexpr int RowsPerColumn = 14;
const QString NextCaption = QStringLiteral("&Next");
const QString BackCaption = QStringLiteral("&Back");

QFont sized(QFont f, int points) {
    f.setPointSize(points);
    return f;
}
} // namespace

frmPrintP::frmPrintP(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enumeration for Day"));
    buildLayout();
    Form_Load();
    connect(txtDate_, &QLineEdit::textChanged, this, &frmPrintP::txtDate_Change);
    connect(txtDay_, &QLineEdit::textChanged, this, &frmPrintP::txtDay_Change);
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
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(16, 12, 16, 12);
    top->setSpacing(10);

    lblTitle_ = new QLabel(statsTitle(), this);
    lblTitle_->setFont(sized(lblTitle_->font(), 14));
    QFont tf = lblTitle_->font();
    tf.setBold(true);
    lblTitle_->setFont(tf);
    lblTitle_->setAlignment(Qt::AlignCenter);
    top->addWidget(lblTitle_);

    auto* dates = new QHBoxLayout;
    dates->addStretch();
    auto addDate = [&](QLabel*& label, const QString& caption, QLineEdit*& box, const QString& text,
                       platform::UpDown*& ud, int min, int max) {
        label = new QLabel(caption, this);
        box = makeDateBox(this, 6);
        box->setText(text);
        ud = new platform::UpDown(this);
        ud->setBuddy(box);
        ud->setRange(min, max);
        ud->setIncrement(1);
        ud->setFixedHeight(box->sizeHint().height());
        dates->addWidget(label);
        dates->addWidget(box);
        dates->addWidget(ud);
        dates->addSpacing(18);
    };
    addDate(lblDay_, QStringLiteral("Ngày"), txtDay_, QStringLiteral("01"), UDDay_, 1, 31);
    addDate(lblMonth_, QStringLiteral("Tháng"), txtDate_, QStringLiteral("1"), UDDate_, 1, 12);
    addDate(lblYear_, QStringLiteral("Năm"), txtYear_, QStringLiteral("2006"), UdYear_, 2005, 2099);
    dates->addStretch();
    top->addLayout(dates);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const QStringList sums = {QStringLiteral("TỔNG NGÀY"),      QStringLiteral("TỔNG NGÀY"),
                              QStringLiteral("TỔNG THEO NĂM"),  QStringLiteral("TỔNG THEO NĂM"),
                              QStringLiteral(" TỔNG ĐẾN NGÀY"), QStringLiteral("TỔNG ĐẾN NGÀY")};
    for (int i = 0; i < 6; ++i)
        lblSum_[size_t(i)] = makeHeader(sums[i], this);
    // Left group: day 0, to date 4, year 2; right group: day 1, to date 5, year 3.
    const int headers[2][3] = {{0, 4, 2}, {1, 5, 3}};
    for (int g = 0; g < 2; ++g) {
        const int col = g * 5;
        for (int k = 0; k < 3; ++k)
            grid->addWidget(lblSum_[size_t(headers[g][k])], 0, col + 1 + k);
    }
    grid->setColumnMinimumWidth(4, 24);
    for (int i = 1; i <= RowCount; ++i) {
        const int col = i <= RowsPerColumn ? 0 : 5;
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

    auto* buttons = new QHBoxLayout;
    cmdNext_ = new QPushButton(NextCaption, this);
    cmdOk_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    cmdExit_ = new QPushButton(QStringLiteral("&EXIT"), this);
    buttons->addStretch();
    for (QPushButton* b : {cmdNext_, cmdOk_, cmdPrint_, cmdExit_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    top->addLayout(buttons);
}

void frmPrintP::Form_Load() {
    FirstTable = 1;
    nameRows();
    setToday();
    lblSum_[1]->hide();
    hideRows();
    for (int i = 1; i <= RowCount; ++i) {
        lblSo_[size_t(i)]->setFont(sized(lblSo_[size_t(i)]->font(), 10));
        lblDaySum_[size_t(i)]->setFont(sized(lblDaySum_[size_t(i)]->font(), 10));
    }
    ShowYearTotals(0);
}

void frmPrintP::setToday() {
    // Setting the boxes counts nothing by itself; the caller computes once.
    const QDate today = platform::clock().wallNow().date();
    const QSignalBlocker b1(txtDay_), b2(txtDate_), b3(txtYear_);
    txtDay_->setText(QString::number(today.day()));
    txtDate_->setText(QString::number(today.month()));
    txtYear_->setText(QString::number(today.year()));
    UDDay_->setValue(today.day());
    UDDate_->setValue(today.month());
    UdYear_->setValue(today.year());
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
    if (counter < 1 || counter > int(counts.size())) return QStringLiteral("0");
    return QString::number(counts[size_t(counter - 1)]);
}

void frmPrintP::txtDate_Change() {
    mEnum::clear(enum_.EnumCount);
    enum_.EnumDay(enumFilePath(txtYear_->text(), txtDate_->text(), txtDay_->text()));
    for (int i = 1; i <= ShownRows; ++i)
        lblSo_[size_t(i)]->setText(figure(enum_.EnumCount, FirstTable + i - 1));
    ShowToDateTotals(FirstTable - 1);
}

void frmPrintP::txtDay_Change() {
    txtDate_Change();
}

void frmPrintP::ShowYearTotals(int Offset) {
    // One pass over the year's files gives the year and to-date columns.
    const YearScan year(txtYear_->text());
    enum_.EnumYearCount = year.year();
    for (int i = 1; i <= ShownRows; ++i)
        lblNam_[size_t(i)]->setText(figure(enum_.EnumYearCount, Offset + i));

    mEnum::clear(enum_.EnumCount);
    enum_.EnumDay(enumFilePath(txtYear_->text(), txtDate_->text(), txtDay_->text()));
    for (int i = 1; i <= ShownRows; ++i)
        lblSo_[size_t(i)]->setText(figure(enum_.EnumCount, Offset + i));

    for (int i = 1; i <= RowCount; ++i)
        lblDaySum_[size_t(i)]->setText(QStringLiteral("0"));
    mEnum::clear(enum_.EnumToDateCount);
    const auto month = wholeNumber(txtDate_->text());
    const auto day = wholeNumber(txtDay_->text());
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
    const auto month = wholeNumber(txtDate_->text());
    const auto day = wholeNumber(txtDay_->text());
    if (!month || !day) return;
    countToDate(enum_, txtYear_->text(), *month, *day);
    for (int i = 1; i <= RowCount; ++i)
        if (Offset + i <= int(enum_.EnumToDateCount.size()))
            lblDaySum_[size_t(i)]->setText(figure(enum_.EnumToDateCount, Offset + i));
}

void frmPrintP::cmdNext_Click() {
    if (cmdNext_->text() == NextCaption) {
        FirstTable = 29;
        cmdNext_->setText(BackCaption);
    } else {
        FirstTable = 1;
        cmdNext_->setText(NextCaption);
    }
    nameRows();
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
