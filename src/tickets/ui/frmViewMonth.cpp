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
    return qMin((row - 1) / 12, 3);
}
} // namespace

frmViewMonth::frmViewMonth(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enumeration for Month"));
    setAutoFillBackground(true);
    buildLayout();
    Form_Load();
    connect(txtDate_, &QLineEdit::textChanged, this, &frmViewMonth::txtDate_Change);
    connect(UdYear_, &platform::UpDown::Change, this, &frmViewMonth::UdYear_Change);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmViewMonth::cmdPrint_Click);
    connect(cmdOk_, &QPushButton::clicked, this, &frmViewMonth::cmdOK_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmViewMonth::cmdExit_Click);
}

frmViewMonth::~frmViewMonth() = default;

void frmViewMonth::showModal(QWidget* parent) {
    frmViewMonth view(parent);
    view.exec();
}

void frmViewMonth::buildLayout() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(16, 12, 16, 12);
    top->setSpacing(10);

    lblTitle_ = new QLabel(statsTitle(), this);
    QFont tf = lblTitle_->font();
    tf.setPointSize(14);
    tf.setBold(true);
    lblTitle_->setFont(tf);
    lblTitle_->setAlignment(Qt::AlignCenter);
    top->addWidget(lblTitle_);

    auto* dates = new QHBoxLayout;
    dates->addStretch();
    auto addDate = [&](QLabel*& label, const QString& caption, QLineEdit*& box, const QString& text,
                       platform::UpDown*& ud, int min, int max) {
        label = new QLabel(caption, this);
        label->setAttribute(Qt::WA_TranslucentBackground);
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
    addDate(lblMonth_, QStringLiteral("Tháng"), txtDate_, QStringLiteral("1"), UDDate_, 1, 12);
    addDate(lblYear_, QStringLiteral("Năm"), txtYear_, QStringLiteral("2006"), UdYear_, 2005, 2099);
    dates->addStretch();
    top->addLayout(dates);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Headers of the groups: month 0, 1, 4, 6 and year 2, 3, 5, 7.
    const int headers[4][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 7}};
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

    auto* buttons = new QHBoxLayout;
    cmdOk_ = new QPushButton(QStringLiteral("OK"), this);
    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    cmdExit_ = new QPushButton(QStringLiteral("EXIT"), this);
    buttons->addStretch();
    for (QPushButton* b : {cmdOk_, cmdPrint_, cmdExit_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    top->addLayout(buttons);
}

void frmViewMonth::Form_Load() {
    for (int i = 1; i <= RowCount; ++i) {
        lblTable_[size_t(i)]->setText(counterCaption(i));
        QFont f = lblSo_[size_t(i)]->font();
        f.setPointSize(10);
        lblSo_[size_t(i)]->setFont(f);
    }
    lblSum_[1]->hide();
    for (int i = ShownRows + 1; i <= RowCount; ++i) {
        lblTable_[size_t(i)]->hide();
        lblSo_[size_t(i)]->hide();
        // Stays empty; hidden as well so that the empty rows take no room.
        lblNam_[size_t(i)]->hide();
    }
    const QDate today = platform::clock().wallNow().date();
    {
        // Setting the boxes counts nothing by itself; the year computation follows.
        const QSignalBlocker b1(txtDate_), b2(txtYear_);
        txtDate_->setText(QString::number(today.month()));
        txtYear_->setText(QString::number(today.year()));
    }
    UDDate_->setValue(today.month());
    UdYear_->setValue(today.year());
    UdYear_Change();
}

void frmViewMonth::showMonthTotals() {
    for (int i = 1; i <= ShownRows; ++i)
        lblSo_[size_t(i)]->setText(QString::number(enum_.EnumCount[size_t(i - 1)]));
}

void frmViewMonth::txtDate_Change() {
    mEnum::clear(enum_.EnumCount);
    if (const auto month = wholeNumber(txtDate_->text())) enum_.EnumMonth(*month, txtYear_->text());
    showMonthTotals();
}

void frmViewMonth::UdYear_Change() {
    mEnum::clear(enum_.EnumCount);
    mEnum::clear(enum_.EnumYearCount);
    for (int month = 1; month <= 12; ++month) {
        enum_.EnumMonth(month, txtYear_->text());
        addCounts(enum_.EnumYearCount, enum_.EnumCount);
        mEnum::clear(enum_.EnumCount);
    }
    if (const auto month = wholeNumber(txtDate_->text())) enum_.EnumMonth(*month, txtYear_->text());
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
    setPalette(remembered);
}

void frmViewMonth::cmdOK_Click() {
    close();
}

void frmViewMonth::cmdExit_Click() {
    close();
}

} // namespace tickets
