#pragma once

#include "tickets/mEnum.h"
#include "tickets/ui/ViewParts.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tickets {

// The day view ("Enumeration for Day"): for each counter the day total, the
// total from 1 January to that day and the year total, counted from the day
// files. Two pages of 28 rows (counters 1.. and 29..); four rows are shown.
class frmPrintP : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = 28;
    static constexpr int ShownRows = 4;

    explicit frmPrintP(QWidget* parent = nullptr);
    ~frmPrintP() override;

    // Opens the view modal and destroys it when it closes.
    static void showModal(QWidget* parent = nullptr);

    // Counter of the first row of the page shown: 1 or 29.
    int FirstTable = 1;

    QLabel* lblTitle() const { return lblTitle_; }
    QLineEdit* txtDay() const { return day_.box; }
    QLineEdit* txtDate() const { return month_.box; }
    QLineEdit* txtYear() const { return year_.box; }
    platform::UpDown* UDDay() const { return day_.upDown; }
    platform::UpDown* UDDate() const { return month_.upDown; }
    platform::UpDown* UdYear() const { return year_.upDown; }
    QLabel* lblTable(int i) const { return lblTable_.at(size_t(i)); }
    QLabel* lblSo(int i) const { return lblSo_.at(size_t(i)); }
    QLabel* lblDaySum(int i) const { return lblDaySum_.at(size_t(i)); }
    QLabel* lblNam(int i) const { return lblNam_.at(size_t(i)); }
    QLabel* lblSum(int i) const { return lblSum_.at(size_t(i)); }
    QPushButton* cmdNext() const { return cmdNext_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }

    void txtDate_Change();
    void txtDay_Change();
    void cmdNext_Click();
    void cmdPrint_Click();
    void cmdOK_Click();
    void cmdExit_Click();

private:
    void buildLayout();
    void Form_Load();
    void setToday();
    void nameRows();
    void hideRows();
    void ShowYearTotals(int Offset);
    void ShowToDateTotals(int Offset);
    // The figure of counter `counter` in `counts`; 0 for counters without one.
    static QString figure(const CounterCounts& counts, int counter);

    mEnum enum_;
    QLabel* lblTitle_;
    DateField day_{};
    DateField month_{};
    DateField year_{};
    std::array<QLabel*, RowCount + 1> lblTable_{};
    std::array<QLabel*, RowCount + 1> lblSo_{};
    std::array<QLabel*, RowCount + 1> lblDaySum_{};
    std::array<QLabel*, RowCount + 1> lblNam_{};
    std::array<QLabel*, 6> lblSum_{};
    QPushButton* cmdNext_;
    QPushButton* cmdOk_;
    QPushButton* cmdExit_;
    QPushButton* cmdPrint_;
};

} // namespace tickets
