/*
 * Exercises the day, month and served-number statistics windows and their printing against a
 * fixture year of day files, with today fixed at 13 December 2026 by TestEnv. frmPrintP and
 * frmViewMonth count each counter's figures from the day files that writeYear writes. frmViewNum
 * lists served numbers from the queues given to setQueues and sends slips through setSlipPrinter.
 * Window printing goes through platform::setWindowPrinter, set here to a recorder or to a
 * QtWindowPrinter writing a PDF. cleanup resets these statics after every test. The last test
 * drives ClockTick with jobs that read the window's print time and run the daily printout.
 */
#include "StatFixtures.h"
#include "support/TestEnv.h"

#include "platform/ui/QtWindowPrinter.h"
#include "platform/ui/UpDown.h"
#include "queue/ClockTick.h"
#include "tickets/DailyPrintout.h"
#include "tickets/StatSlip.h"
#include "tickets/StatSlipPrinter.h"
#include "tickets/ui/frmPrintP.h"
#include "tickets/ui/frmViewMonth.h"
#include "tickets/ui/frmViewNum.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tickets;
using statfix::dayWith;
using statfix::writeDay;

namespace {

// Today is 13 December 2026 (TestEnv). Counter figures of the fixture year:
//   2026-01-05: c1 3          2026-12-13: c1 2, c2 1
//   2026-12-20: c3 4          2025-12-13: c1 9 (another year)
void writeYear() {
    writeDay(QDate(2026, 1, 5), dayWith({{1, 3}}));
    writeDay(QDate(2026, 12, 13), dayWith({{1, 2}, {2, 1}}));
    writeDay(QDate(2026, 12, 20), dayWith({{3, 4}}));
    writeDay(QDate(2025, 12, 13), dayWith({{1, 9}}));
}

// Collects the texts of labels 1..4 from whichever column accessor the lambda calls, ready to
// compare with figures.
QStringList column(const std::function<QLabel*(int)>& label) {
    QStringList out;
    for (int i = 1; i <= 4; ++i)
        out << label(i)->text();
    return out;
}

QStringList figures(const char* a, const char* b, const char* c, const char* d) {
    return {QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c), QString::fromLatin1(d)};
}

// Records what each print would produce instead of printing: the window's background colour and
// the orientation at that moment, and a grab of the window. It returns result, so a test can fake
// a failure by setting it.
struct RecordingWindowPrinter : platform::WindowPrinter {
    int result = 0;
    QList<QColor> backgrounds;
    QList<int> orientations;
    QList<QImage> pages;
    int printWindow(QWidget& w, const platform::WindowPrintSettings& s) override {
        backgrounds.append(w.palette().color(QPalette::Window));
        orientations.append(s.Orientation);
        pages.append(w.grab().toImage());
        return result;
    }
};

struct RecordingSlips : StatSlipPrinter {
    QList<std::pair<quint8, QByteArray>> printed;
    void printOnBoard(quint8 board, const QByteArray& bytes) override { printed.append({board, bytes}); }
};

// Counts page objects: each "/Type /Page" (11 characters) counts unless the 12 characters there
// read "/Type /Pages", the page tree. A one-page file holds one of each and gives 1.
int pdfPages(const QByteArray& pdf) {
    int n = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at, 12) != "/Type /Pages") ++n;
    return n;
}

} // namespace

class TestStatViews : public QObject {
    Q_OBJECT

private slots:
    // After every test the window printer, queues and slip printer are set back to nullptr and the
    // lazily made frmViewNum is discarded. Without this, a test could reach the recorders or the
    // window of an earlier test after its locals are gone.
    void cleanup() {
        platform::setWindowPrinter(nullptr);
        frmViewNum::setQueues(nullptr);
        frmViewNum::setSlipPrinter(nullptr);
        platform::LazyWindow<frmViewNum>::discard();
    }

    // ---- day view ----

    void dayViewOpensOnToday() {
        TestEnv env;
        writeYear();
        frmPrintP v;
        QCOMPARE(v.windowTitle(), QStringLiteral("Enumeration for Day"));
        QCOMPARE(v.txtDay()->text(), QStringLiteral("13"));
        QCOMPARE(v.txtDate()->text(), QStringLiteral("12"));
        QCOMPARE(v.txtYear()->text(), QStringLiteral("2026"));
        QCOMPARE(column([&](int i) { return v.lblTable(i); }),
                 QStringList({"BÀN 1", "BÀN 2", "BÀN 3", "BÀN 4"}));
        // The day column comes from 13 Dec: c1 2, c2 1. To date adds 5 Jan's 3 to c1, giving 5.
        // The year column also takes 20 Dec's 4 for c3, which to date leaves out as later than
        // today. The 2025 figures never count.
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("2", "1", "0", "0"));
        QCOMPARE(column([&](int i) { return v.lblDaySum(i); }), figures("5", "1", "0", "0"));
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("5", "1", "4", "0"));
        // Only table columns 1..4 are visible. Of the sum labels, 0 is shown and 1 is hidden, and
        // lblNam(28) exists but is hidden.
        QVERIFY(v.lblSum(1)->isHidden() && !v.lblSum(0)->isHidden());
        QCOMPARE(v.lblSum(4)->text(), QStringLiteral(" TỔNG ĐẾN NGÀY"));
        QVERIFY(v.lblTable(4)->isVisibleTo(&v) && v.lblTable(5)->isHidden() && v.lblNam(28)->isHidden());
        QCOMPARE(v.lblSo(1)->font().pointSize(), 10);
    }

    // A date change recounts the day and to-date columns; the year column stays.
    void dayViewDateChanges_data() {
        // 31 April is no date, so the day column is empty, yet to date still counts 5 January's 3.
        // Month 13 counts the whole year up to today's day. A month that is no number, or an empty
        // day, gives zeros in both columns.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QStringList>("dayColumn");
        QTest::addColumn<QStringList>("toDate");
        QTest::newRow("20 December") << "20"
                                     << "12" << figures("0", "0", "4", "0") << figures("5", "1", "4", "0");
        QTest::newRow("5 January") << "5"
                                   << "1" << figures("3", "0", "0", "0") << figures("3", "0", "0", "0");
        QTest::newRow("1 January: to date equals day")
            << "1"
            << "1" << figures("0", "0", "0", "0") << figures("0", "0", "0", "0");
        QTest::newRow("31 April") << "31"
                                  << "4" << figures("0", "0", "0", "0") << figures("3", "0", "0", "0");
        QTest::newRow("month 13: every month")
            << "13"
            << "13" << figures("0", "0", "0", "0") << figures("5", "1", "4", "0");
        QTest::newRow("month not a number")
            << "13"
            << "x" << figures("0", "0", "0", "0") << figures("0", "0", "0", "0");
        QTest::newRow("day empty") << ""
                                   << "12" << figures("0", "0", "0", "0") << figures("0", "0", "0", "0");
    }
    void dayViewDateChanges() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QStringList, dayColumn);
        QFETCH(QStringList, toDate);
        TestEnv env;
        writeYear();
        frmPrintP v;
        // The month is set before the day, so the last recount sees both new values.
        v.txtDate()->setText(month);
        v.txtDay()->setText(day);
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), dayColumn);
        QCOMPARE(column([&](int i) { return v.lblDaySum(i); }), toDate);
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("5", "1", "4", "0"));
        QVERIFY(v.cmdNext()->isEnabled());
    }

    void dayViewUpDownsWriteTheirBoxes() {
        TestEnv env;
        writeYear();
        frmPrintP v;
        // Seven clicks from 13 reach 20, the day that holds c3's 4.
        for (int i = 0; i < 7; ++i)
            QTest::mouseClick(v.UDDay()->upButton(), Qt::LeftButton);
        QCOMPARE(v.txtDay()->text(), QStringLiteral("20"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("0", "0", "4", "0"));
        // Fifteen more would reach 35, but the box stops at 31.
        for (int i = 0; i < 15; ++i)
            QTest::mouseClick(v.UDDay()->upButton(), Qt::LeftButton);
        QCOMPARE(v.txtDay()->text(), QStringLiteral("31"));
        v.txtDate()->setText(QStringLiteral("abc"));
        QTest::mouseClick(v.UDDate()->downButton(), Qt::LeftButton); // from its last value, 12
        QCOMPARE(v.txtDate()->text(), QStringLiteral("11"));
    }

    void dayViewPages() {
        TestEnv env;
        writeYear();
        frmPrintP v;
        // Day 1 is set before paging, so the test can check that Next puts the date back to today,
        // 13.
        v.txtDay()->setText(QStringLiteral("1"));
        QTest::mouseClick(v.cmdNext(), Qt::LeftButton);
        // Tables 29..32 hold nothing in the fixture, so their columns are zero, also after a move
        // to 20 December.
        QCOMPARE(v.FirstTable, 29);
        QCOMPARE(v.cmdNext()->text(), QStringLiteral("&Back"));
        QCOMPARE(column([&](int i) { return v.lblTable(i); }),
                 QStringList({"BÀN 29", "BÀN 30", "BÀN 31", "BÀN 32"}));
        QCOMPARE(v.txtDay()->text(), QStringLiteral("13"));
        QCOMPARE(column([&](int i) { return v.lblDaySum(i); }), figures("0", "0", "0", "0"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("0", "0", "0", "0"));
        v.txtDay()->setText(QStringLiteral("20"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("0", "0", "0", "0"));
        QTest::mouseClick(v.cmdNext(), Qt::LeftButton);
        // Back returns to table 1 and shows today's figures for it again.
        QCOMPARE(v.FirstTable, 1);
        QCOMPARE(v.cmdNext()->text(), QStringLiteral("&Next"));
        QCOMPARE(v.lblTable(1)->text(), QStringLiteral("BÀN 1"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("2", "1", "0", "0"));
    }

    // ---- month view ----

    void monthViewOpensOnThisMonth() {
        TestEnv env;
        writeYear();
        frmViewMonth v;
        QCOMPARE(v.windowTitle(), QStringLiteral("Enumeration for Month"));
        QCOMPARE(v.txtDate()->text(), QStringLiteral("12"));
        QCOMPARE(v.txtYear()->text(), QStringLiteral("2026"));
        // December 2026 holds 13 Dec's c1 2 and c2 1, plus 20 Dec's c3 4. The year column matches
        // the day view's.
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("2", "1", "4", "0"));
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("5", "1", "4", "0"));
        // Columns beyond four are hidden, yet lblTable(49) still carries its heading.
        QVERIFY(v.lblSum(1)->isHidden() && v.lblTable(5)->isHidden() && v.lblSo(49)->isHidden());
        QCOMPARE(v.lblTable(49)->text(), QStringLiteral("BÀN 49"));
        QCOMPARE(v.lblSum(6)->text(), QStringLiteral("TỔNG/THÁNG"));
        QCOMPARE(v.lblSum(7)->text(), QStringLiteral("TỔNG/ NĂM"));
    }

    // A typed year counts for nothing until the year up-down or a month change;
    // a month change then uses it for the month totals only.
    void monthViewMonthAndYear() {
        TestEnv env;
        writeYear();
        frmViewMonth v;
        // Down steps from 12 to 11, a month with no fixture days.
        QTest::mouseClick(v.UDDate()->downButton(), Qt::LeftButton);
        QCOMPARE(v.txtDate()->text(), QStringLiteral("11"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("0", "0", "0", "0"));
        v.txtDate()->setText(QStringLiteral("1"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("3", "0", "0", "0"));

        // A typed year alone leaves the year column on 2026.
        v.txtYear()->setText(QStringLiteral("2025"));
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("5", "1", "4", "0"));
        // The month change now uses 2025: December 2025 gives c1 9, while the year column keeps
        // 2026.
        v.txtDate()->setText(QStringLiteral("12"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("9", "0", "0", "0"));
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("5", "1", "4", "0"));

        QTest::mouseClick(v.UdYear()->upButton(), Qt::LeftButton); // 2025 + 1
        QCOMPARE(v.txtYear()->text(), QStringLiteral("2026"));
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("5", "1", "4", "0"));
        // Down from 2026 lands on 2025, and the year column recounts to 9.
        QTest::mouseClick(v.UdYear()->downButton(), Qt::LeftButton);
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("9", "0", "0", "0"));

        // A month that is no number empties the month column and leaves the year column on 2025.
        v.txtDate()->setText(QStringLiteral("abc"));
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), figures("0", "0", "0", "0"));
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), figures("9", "0", "0", "0"));
    }

    // A year step recounts from what the boxes show, also when it lands on the
    // year the up-down last set itself (the box having been typed over).
    void monthViewYearStepAfterATypedYear_data() {
        // Each row gives the typed year, the step direction, and the expected year box, month
        // column and year column. With 2099 the up step leaves the year at 2099, where no days
        // exist, so everything is zero.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("month");
        QTest::addColumn<QStringList>("total");
        QTest::newRow("2025 up to 2026")
            << "2025" << true << "2026" << figures("2", "1", "4", "0") << figures("5", "1", "4", "0");
        QTest::newRow("2027 down to 2026")
            << "2027" << false << "2026" << figures("2", "1", "4", "0") << figures("5", "1", "4", "0");
        QTest::newRow("2099 up stays 2099")
            << "2099" << true << "2099" << figures("0", "0", "0", "0") << figures("0", "0", "0", "0");
    }
    void monthViewYearStepAfterATypedYear() {
        QFETCH(QString, typed);
        QFETCH(bool, up);
        QFETCH(QString, year);
        QFETCH(QStringList, month);
        QFETCH(QStringList, total);
        TestEnv env;
        writeYear();
        // A December 2027 day gives the typed 2027 figures of its own, which the step down to 2026
        // must replace.
        writeDay(QDate(2027, 12, 1), dayWith({{4, 6}}));
        frmViewMonth v;
        v.txtYear()->setText(typed);
        // The month steps away and back: the typed year's figures for the month.
        QTest::mouseClick(v.UDDate()->downButton(), Qt::LeftButton);
        QTest::mouseClick(v.UDDate()->upButton(), Qt::LeftButton);
        QCOMPARE(v.txtDate()->text(), QStringLiteral("12"));
        QTest::mouseClick(up ? v.UdYear()->upButton() : v.UdYear()->downButton(), Qt::LeftButton);
        QCOMPARE(v.txtYear()->text(), year);
        QCOMPARE(column([&](int i) { return v.lblSo(i); }), month);
        QCOMPARE(column([&](int i) { return v.lblNam(i); }), total);
    }

    // ---- printing the views ----

    void viewsPrintOnePageToPdf() {
        TestEnv env;
        writeYear();
        const QString pdf = env.path(QStringLiteral("out.pdf"));
        // QtWindowPrinter is given the PDF path, so each print lands in that file.
        platform::QtWindowPrinter printer(pdf);
        platform::setWindowPrinter(&printer);
        frmPrintP day;
        frmViewMonth month;
        QList<QDialog*> views = {&day, &month};
        for (QDialog* v : views) {
            // The file is removed before each view, so the check reads only that view's output.
            QFile::remove(pdf);
            v->show();
            if (v == &day)
                day.cmdPrint_Click();
            else
                month.cmdPrint_Click();
            const QByteArray bytes = env.readFile(QStringLiteral("out.pdf"));
            QVERIFY(bytes.startsWith("%PDF"));
            // The file must hold one page and an embedded image.
            QCOMPARE(pdfPages(bytes), 1);
            QVERIFY(bytes.contains("/Subtype /Image"));
        }
        QVERIFY(env.boxes().shown.isEmpty());
    }

    // The month view prints on white in portrait and gets its colours back.
    void monthViewPrintsOnWhite() {
        TestEnv env;
        RecordingWindowPrinter printer;
        platform::setWindowPrinter(&printer);
        frmViewMonth v;
        // A grey background is set so the white used during printing, and the grey restored
        // afterwards, can each be told apart.
        QPalette grey = v.palette();
        grey.setColor(QPalette::Window, QColor(192, 192, 192));
        v.setPalette(grey);
        QTest::mouseClick(v.cmdPrint(), Qt::LeftButton);
        QCOMPARE(printer.backgrounds, QList<QColor>{QColor(255, 255, 255)});
        // The recorder saw orientation 1 and a grabbed page whose corner pixel is white.
        QCOMPARE(printer.orientations, QList<int>{1});
        QCOMPARE(printer.pages[0].pixelColor(2, 2), QColor(255, 255, 255));
        QCOMPARE(v.palette().color(QPalette::Window), QColor(192, 192, 192));
    }

    // No printer: the error number in a box with the application's title; the
    // month view's colours come back; the views stay open.
    void printFailureShowsTheErrorNumber() {
        TestEnv env;
        RecordingWindowPrinter failing;
        // printWindow returns NoPrinterInstalled, and each view shows it as the number text "484"
        // under appTitle().
        failing.result = platform::NoPrinterInstalled;
        platform::setWindowPrinter(&failing);
        frmViewMonth month;
        month.show();
        const QColor before = month.palette().color(QPalette::Window);
        month.cmdPrint_Click();
        QCOMPARE(month.palette().color(QPalette::Window), before);
        frmPrintP day;
        day.show();
        day.cmdPrint_Click();
        QCOMPARE(env.boxes().shown.size(), 2);
        for (const auto& box : env.boxes().shown) {
            QCOMPARE(box.text, QStringLiteral("484"));
            QCOMPARE(box.title, platform::appTitle());
        }
        QVERIFY(month.isVisible() && day.isVisible());
    }

    void noDefaultPrinterIsAFailure() {
        // The test runs only where there is no default printer. No window printer is set here, so
        // the view's own printing path is used and must report NoPrinterInstalled.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("a default printer is installed here");
        TestEnv env;
        frmViewMonth v;
        v.cmdPrint_Click();
        QCOMPARE(env.boxes().shown.size(), 1);
        QCOMPARE(env.boxes().shown[0].text, QString::number(platform::NoPrinterInstalled));
    }

    // ---- served-number list ----

    void servedListsFromTheQueues() {
        TestEnv env;
        // Counters 1 and 3 get one served number each, and counter 2 gets slots 1 and 3 filled
        // here, so the counts read 1, 2, 1, 0.
        queue::Queues q = dayWith({{1, 1}, {3, 1}});
        q.CounterQueue[2].Num[1] = "0001";
        q.CounterQueue[2].Status[1] = queue::StatusDone;
        q.CounterQueue[2].Time[1] = "08:01:15    13/12/26";
        q.CounterQueue[2].Dur[1] = "0065";
        q.CounterQueue[2].Num[3] = "0004";
        q.CounterQueue[2].Status[3] = queue::StatusCalled;
        q.CounterQueue[2].Time[3] = "08:03:00    13/12/26";
        // A duration of "0000" stays in the text; only a number of "0000" is left out of the list.
        q.CounterQueue[2].Dur[3] = "0000";
        frmViewNum::setQueues(&q);
        frmViewNum& w = platform::LazyWindow<frmViewNum>::get();
        QCOMPARE(w.windowTitle(), QStringLiteral("Enumeration"));
        // get() builds the window without showing it.
        QVERIFY(!w.isVisible());
        QCOMPARE(w.rowItems(2), QList<QByteArray>({"0001--08:01:15    13/12/26---0065",
                                                   "0004--08:03:00    13/12/26---0000"}));
        QCOMPARE(w.cboNum(2)->currentText(), QStringLiteral("0001--08:01:15    13/12/26---0065"));
        QCOMPARE(column([&](int i) { return w.lblSo(i); }), figures("1", "2", "1", "0"));
        // Counter 4 has no items, so its combo has no current entry.
        QCOMPARE(w.cboNum(4)->currentIndex(), -1);
        // The fresh environment has no time1.tmr, so the box shows 00:00.
        QCOMPARE(w.txtPrint()->text(), QStringLiteral("00:00"));
        QVERIFY(w.lblSum(1)->isHidden() && w.lblNgay(1)->isHidden() && !w.lblSovao(0)->isHidden());
        QVERIFY(w.cboNum(5)->isHidden() && w.lblTable(28)->isHidden());
        QCOMPARE(w.lblSo(1)->font().pointSize(), 10);
    }

    // Paging rebuilds from the queues as they stand; page 2 has empty lists;
    // Print sends rows 1..4 titled 1..4 to board FE.
    void pagingAndPrint() {
        TestEnv env;
        queue::Queues q = dayWith({{1, 2}});
        RecordingSlips slips;
        frmViewNum::setQueues(&q);
        frmViewNum::setSlipPrinter(&slips);
        frmViewNum& w = platform::LazyWindow<frmViewNum>::get();
        // The number is appended after the window is built, so the label stays 0 until a rebuild.
        q.CounterQueue[4].append("0042", queue::StatusWaiting);
        QCOMPARE(w.lblSo(4)->text(), QStringLiteral("0"));

        QTest::mouseClick(w.cmdNext(), Qt::LeftButton);
        QCOMPARE(w.cmdNext()->text(), QStringLiteral("&Back"));
        QCOMPARE(column([&](int i) { return w.lblTable(i); }),
                 QStringList({"BÀN 29", "BÀN 30", "BÀN 31", "BÀN 32"}));
        QCOMPARE(column([&](int i) { return w.lblSo(i); }), figures("0", "0", "0", "0"));
        // Printing from the second page still titles the slips 1..4, not 29..32, each with an
        // empty list.
        QTest::mouseClick(w.cmdPrint(), Qt::LeftButton);
        QCOMPARE(slips.printed.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(slips.printed[i].first, quint8(0xFE));
            QCOMPARE(slips.printed[i].second, StatSlip(i + 1, {}));
        }

        QTest::mouseClick(w.cmdNext(), Qt::LeftButton);
        QCOMPARE(w.cmdNext()->text(), QStringLiteral("&Next"));
        // Back rebuilds from the queues as they are now, so counter 4 shows the appended number.
        QCOMPARE(column([&](int i) { return w.lblSo(i); }), figures("2", "0", "0", "1"));
        slips.printed.clear();
        w.cmdPrint_Click();
        QCOMPARE(slips.printed.size(), 4);
        QCOMPARE(slips.printed[0].second, StatSlip(1, w.rowItems(1)));
        // The appended number never got a time or duration, so its item has 20 and 4 spaces.
        QCOMPARE(slips.printed[3].second, StatSlip(4, {"0042--                    ---    "}));
    }

    // OK saves the print time as typed; EXIT keeps the saved one; the box refuses quotes.
    void printTimeBox() {
        TestEnv env;
        frmViewNum* w = &platform::LazyWindow<frmViewNum>::get();
        w->txtPrint()->clear();
        // The quote typed in the middle is refused and the rest is kept.
        QTest::keyClicks(w->txtPrint(), QStringLiteral("7:\"30"));
        QCOMPARE(w->txtPrint()->text(), QStringLiteral("7:30"));
        QCOMPARE(frmViewNum::printTime(), QStringLiteral("7:30")); // counts before it is saved
        // OK writes the text as typed. The window is then deleted only once the posted deferred
        // deletions are run.
        w->cmdOK_Click();
        QCOMPARE(env.readFile(QStringLiteral("time1.tmr")), QByteArray("\"7:30\"\r\n"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!platform::LazyWindow<frmViewNum>::isLoaded());

        w = &platform::LazyWindow<frmViewNum>::get();
        // The reopened window reads the file and shows the saved value as 07:30.
        QCOMPARE(w->txtPrint()->text(), QStringLiteral("07:30"));
        w->txtPrint()->setText(QStringLiteral("18:00"));
        // EXIT drops 18:00. Once the window is gone, printTime() gives the saved 07:30 again and
        // the file is unchanged.
        w->cmdExit_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(frmViewNum::printTime(), QStringLiteral("07:30"));
        QCOMPARE(env.readFile(QStringLiteral("time1.tmr")), QByteArray("\"7:30\"\r\n"));
    }

    // The daily printout at the window's print time, as the clock tick runs it,
    // prints the queues as they stand then, once; "00:00", a text that is no
    // time and an empty one print nothing.
    void dailyPrintTick() {
        const QDate day(2026, 12, 13);
        // The wall clock starts at 07:00 on the queues' day, and the time file says 17:30.
        TestEnv env(QDateTime(day, QTime(7, 0)));
        env.writeFile(QStringLiteral("time1.tmr"), "\"17:30\"\r\n");
        queue::Queues q = dayWith({{1, 1}});
        q.Day = day;
        RecordingSlips slips;
        frmViewNum::setQueues(&q);
        frmViewNum::setSlipPrinter(&slips);
        // Adapts ClockTick to the test: the print time comes from frmViewNum, the daily statistics
        // go through runDailyPrintout into the recorder, and timed sounds do nothing.
        struct WindowJobs : queue::ClockTickJobs {
            const queue::Queues* queues = nullptr;
            RecordingSlips* slips = nullptr;
            queue::TimeValues noBells;
            QString printTime() override { return frmViewNum::printTime(); }
            void printDailyStatistics() override { runDailyPrintout(*queues, *slips); }
            const queue::TimeSettings& timeSettings() override { return noBells; }
            void playTimedSound(int) override {}
        } jobs;
        jobs.queues = &q;
        jobs.slips = &slips;
        queue::ClockTick clock(q, {});
        clock.setJobs(&jobs);
        // Sets the wall clock, then runs one tick at that time.
        auto tickAt = [&](const QTime& t) {
            env.clock().setWall(QDateTime(day, t));
            clock.tick();
        };
        tickAt(QTime(7, 0, 5)); // loads the window at 07:00
        QVERIFY(slips.printed.isEmpty());
        // The number is added after the window loaded but before 17:30, so the slip showing it
        // proves the printout reads the queues at print time.
        q.CounterQueue[2].append("0077", queue::StatusDone);
        tickAt(QTime(17, 30, 1));
        QVERIFY(clock.DayPrinted);
        QCOMPARE(slips.printed.size(), 4);
        QCOMPARE(slips.printed[1].second, StatSlip(2, {"0077--                    ---    "}));
        // Five seconds later DayPrinted is already set, so no second printout follows.
        tickAt(QTime(17, 30, 6));
        QCOMPARE(slips.printed.size(), 4);

        // DayPrinted is cleared so each bad text gets its chance. Each is tried at 00:00:01 and
        // 17:30:01, yet none prints and DayPrinted stays false.
        clock.DayPrinted = false;
        for (const char* text : {"00:00", "abc", ""}) {
            platform::LazyWindow<frmViewNum>::get().txtPrint()->setText(QString::fromLatin1(text));
            tickAt(QTime(0, 0, 1));
            tickAt(QTime(17, 30, 1));
        }
        QCOMPARE(slips.printed.size(), 4);
        QVERIFY(!clock.DayPrinted);
    }
};

QTEST_MAIN(TestStatViews)
#include "tst_statviews.moc"
