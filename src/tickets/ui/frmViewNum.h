#pragma once

#include "platform/ui/LazyWindow.h"

#include <QByteArray>
#include <QList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace queue {
struct Queues;
}

namespace tickets {

class StatSlipPrinter;

// The served-number list ("Enumeration"): every number of today's counter
// queues with its call time and service seconds, built when the window loads
// and when its page changes; the statistics printout of the four rows shown;
// and the daily print time, kept in "time1.tmr".
//
// One instance, created hidden by the first read of the print time and
// created again after it closes (platform::LazyWindow<frmViewNum>).
class frmViewNum : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr int RowCount = 28;
    static constexpr int ShownRows = 4;

    explicit frmViewNum(QWidget* parent = nullptr);
    ~frmViewNum() override;

    // Where the lists come from and where the printouts go; set once at start-up.
    static void setQueues(const queue::Queues* queues);
    static void setSlipPrinter(StatSlipPrinter* printer);

    // "View Number": shows the window modal, with the lists as last built.
    static void showModal();
    // The print time as the clock reads it (loads the window when needed).
    static QString printTime();

    // Counter of the first row of the page shown: 1 or 29.
    int FirstTable = 1;

    QLabel* lblTitle() const { return lblTitle_; }
    QLabel* lblTable(int i) const { return lblTable_.at(size_t(i)); }
    QComboBox* cboNum(int i) const { return cboNum_.at(size_t(i)); }
    QLabel* lblSo(int i) const { return lblSo_.at(size_t(i)); }
    QLabel* lblSovao(int i) const { return lblSovao_.at(size_t(i)); }
    QLabel* lblNgay(int i) const { return lblNgay_.at(size_t(i)); }
    QLabel* lblSecond(int i) const { return lblSecond_.at(size_t(i)); }
    QLabel* lblSum(int i) const { return lblSum_.at(size_t(i)); }
    QLabel* lblPrint() const { return lblPrint_; }
    QLineEdit* txtPrint() const { return txtPrint_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdNext() const { return cmdNext_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }
    QPushButton* cmdExit() const { return cmdExit_; }

    // The items of row i's list, byte for byte.
    QList<QByteArray> rowItems(int i) const;

    void cmdPrint_Click();
    void PrintNumber();
    void cmdNext_Click();
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    // Closing saves nothing; only OK saves the print time.
    void Form_Unload() override {}

private:
    void buildLayout();
    void Form_Load();
    void resetRows();
    void hideRows();
    void Fill(int row, int counter);
    void LoadPrintTime();

    QLabel* lblTitle_;
    std::array<QLabel*, RowCount + 1> lblTable_{};
    std::array<QComboBox*, RowCount + 1> cboNum_{};
    std::array<QLabel*, RowCount + 1> lblSo_{};
    std::array<QLabel*, 2> lblSovao_{};
    std::array<QLabel*, 2> lblNgay_{};
    std::array<QLabel*, 2> lblSecond_{};
    std::array<QLabel*, 2> lblSum_{};
    QLabel* lblPrint_;
    QLineEdit* txtPrint_;
    QPushButton* cmdOK_;
    QPushButton* cmdNext_;
    QPushButton* cmdPrint_;
    QPushButton* cmdExit_;
};

} // namespace tickets
