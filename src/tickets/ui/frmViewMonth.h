#pragma once

#include "tickets/mEnum.h"
#include "tickets/ui/ViewParts.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tickets {

// The month view ("Enumeration for Month"): for each counter the month total
// and the year total, counted from the day files. 49 rows in four column
// groups; the rows of counters 1..4 are shown.
class frmViewMonth : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = 49;
    static constexpr int ShownRows = 4;

    explicit frmViewMonth(QWidget* parent = nullptr);
    ~frmViewMonth() override;

    // Opens the view modal and destroys it when it closes.
    static void showModal(QWidget* parent = nullptr);

    QLabel* lblTitle() const { return lblTitle_; }
    QLineEdit* txtDate() const { return month_.box; }
    QLineEdit* txtYear() const { return year_.box; }
    platform::UpDown* UDDate() const { return month_.upDown; }
    platform::UpDown* UdYear() const { return year_.upDown; }
    QLabel* lblTable(int i) const { return lblTable_.at(size_t(i)); }
    QLabel* lblSo(int i) const { return lblSo_.at(size_t(i)); }
    QLabel* lblNam(int i) const { return lblNam_.at(size_t(i)); }
    QLabel* lblSum(int i) const { return lblSum_.at(size_t(i)); }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }

    void txtDate_Change();
    void UdYear_Change();
    void cmdPrint_Click();
    void cmdOK_Click();
    void cmdExit_Click();

private:
    void buildLayout();
    void Form_Load();
    void showMonthTotals();

    mEnum enum_;
    QLabel* lblTitle_;
    DateField month_{};
    DateField year_{};
    std::array<QLabel*, RowCount + 1> lblTable_{};
    std::array<QLabel*, RowCount + 1> lblSo_{};
    std::array<QLabel*, RowCount + 1> lblNam_{};
    std::array<QLabel*, 8> lblSum_{};
    QPushButton* cmdOk_;
    QPushButton* cmdExit_;
    QPushButton* cmdPrint_;
};

} // namespace tickets
