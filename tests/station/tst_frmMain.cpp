/*
 * Checks the station main window frmMain as built at load: client size and title, captions, the
 * indexed accessors for counters, keys and labels with their valid index ranges, which controls
 * are visible, and how counter places are laid out. Each test builds its own window; tests that
 * need the controllable clock or files make a TestEnv first. The lamp test pairs the test clock
 * with PaintCount, an event filter on one lamp, to show that short on/off flickers cause no
 * drawing while a value that holds is drawn once. Further tests cover the menu tree, loading a
 * title picture, the signals the window emits for its logic, and positions in twips.
 */
#include "station/ui/Lamp.h"
#include "station/ui/frmMain.h"

#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using station::frmMain;
using station::Lamp;

namespace {

// Counts paint events reaching one widget; returning false lets each paint still happen, and the
// test resets n to count only a chosen span.
struct PaintCount : QObject {
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
    int n = 0;
};

} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    void clientAreaIs12000By8400Twips() {
        frmMain w;
        // At 15 twips per pixel, 12000 by 8400 twips give 800 by 560 pixels.
        QCOMPARE(w.centralWidget()->size(), QSize(800, 560));
        QCOMPARE(w.windowTitle(), QStringLiteral("Quintaro"));
    }

    // The recall tag the counter handlers read.
    void check1Tags_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("tag");
        // Counters 1 to 7 carry the tag "1", counter 9 carries "0", and 8, 10 and 49 carry an
        // empty tag.
        for (int n = 1; n <= 7; ++n)
            QTest::newRow(qPrintable(QString::number(n))) << n << "1";
        QTest::newRow("8") << 8 << "";
        QTest::newRow("9") << 9 << "0";
        QTest::newRow("10") << 10 << "";
        QTest::newRow("49") << 49 << "";
    }
    void check1Tags() {
        QFETCH(int, n);
        QFETCH(QString, tag);
        frmMain w;
        QCOMPARE(w.Check1Tag(n), tag);
    }

    void arraysCoverTheirRangesOnly() {
        frmMain w;
        // Counters run 1 to 49 and keys 1 to 18; each label shows "BÀN" and its counter number.
        for (int n = 1; n <= 49; ++n) {
            QVERIFY(w.lblTable(n) && w.Check1(n) && w.lblDone(n));
            QCOMPARE(w.lblTable(n)->text(), QStringLiteral("BÀN %1").arg(n));
        }
        for (int k = 1; k <= 18; ++k)
            QVERIFY(w.lblRemain(k) && w.chkLock(k));
        // Out-of-range indexes give null rather than failing, at both ends of each range.
        QVERIFY(!w.lblTable(0) && !w.lblTable(50) && !w.Check1(0) && !w.lblDone(50));
        QVERIFY(!w.lblRemain(0) && !w.chkLock(19));
        QVERIFY(w.lblMain(0) && w.lblMain(1) && !w.lblMain(2));
        QVERIFY(w.chkMain(0) && w.chkMain(1) && !w.chkMain(-1));
        for (int i : {0, 1, 2, 4, 5})
            QVERIFY(w.Label6(i));
        // Label6 has no index 3, so its valid indexes are 0 to 2 and 4 to 5.
        QVERIFY(!w.Label6(3) && !w.Label6(6));
        QVERIFY(w.Label5(0) && !w.Label5(1));
        // A counter index outside 1..49 yields an empty tag.
        QCOMPARE(w.Check1Tag(0), QString());
    }

    void captionsAtLoad() {
        frmMain w;
        QCOMPARE(w.lblMain(0)->text(), QStringLiteral("BÀN PHÍM 1"));
        QCOMPARE(w.lblMain(1)->text(), QStringLiteral("BÀN PHÍM 2"));
        QVERIFY(w.lblMain(0)->alignment() & Qt::AlignRight);
        QVERIFY(w.lblDone(1)->alignment() & Qt::AlignHCenter);
        for (int i : {0, 1, 4, 5})
            QCOMPARE(w.Label6(i)->text(), QStringLiteral("ĐÃ DUYỆT"));
        QCOMPARE(w.Label6(2)->text(), QStringLiteral("KHÓA PHÍM VÀO"));
        QCOMPARE(w.Label5(0)->text(), QStringLiteral("SỐ NGƯỜI ĐỢI"));
        QCOMPARE(w.lblTotal()->text(), QStringLiteral("TỔNG CỘNG : "));
        QCOMPARE(w.optLock()->text(), QStringLiteral("Set / Reset"));
        QCOMPARE(w.Label2()->text(), QStringLiteral("."));
        QVERIFY(!w.Label2()->isEnabled());
    }

    void buttonRowLeftToRight() {
        frmMain w;
        const QList<QPushButton*> row{w.cmdExit(),  w.cmdStop(),      w.Command4(),
                                      w.cmdReset(), w.cmdSelectCom(), w.cmdStopSnd()};
        const QStringList texts{"Exit", "Stop", "Start", "&Reset", "Test &Printer", "S&top Sound"};
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row[i]->text(), texts[i]);
            // Each button lies strictly right of the one before it and shares the first one's y.
            if (i > 0) QVERIFY(row[i]->x() > row[i - 1]->x());
            QCOMPARE(row[i]->y(), row[0]->y());
        }
        // Test Printer starts disabled while Stop Sound starts enabled.
        QVERIFY(!w.cmdSelectCom()->isEnabled());
        QVERIFY(w.cmdStopSnd()->isEnabled());
    }

    // Counters 1..4 and keys 1..2 are shown; the maintenance panel is hidden.
    void visibilityAtLoad() {
        frmMain w;
        // The window must be shown: isVisible is false for every child of a hidden window.
        w.show();
        for (int n = 1; n <= 49; ++n) {
            const bool shown = n <= 4;
            QCOMPARE(w.lblTable(n)->isVisible(), shown);
            QCOMPARE(w.Check1(n)->isVisible(), shown);
            QCOMPARE(w.lblDone(n)->isVisible(), shown);
        }
        for (int k = 1; k <= 18; ++k) {
            QCOMPARE(w.lblRemain(k)->isVisible(), k <= 2);
            QCOMPARE(w.chkLock(k)->isVisible(), k <= 2);
        }
        const QList<QWidget*> panel{w.Text1(),    w.Text3(),    w.Text5(),     w.Text7(),    w.cmdAskCPU(),
                                    w.Command1(), w.Command2(), w.cmdPrint1(), w.cmdTestWZ()};
        for (QWidget* c : panel)
            QVERIFY2(!c->isVisible(), qPrintable(c->objectName()));
        // The hidden maintenance fields still hold "1".
        QCOMPARE(w.Text5()->text(), QStringLiteral("1"));
        QCOMPARE(w.Text7()->text(), QStringLiteral("1"));
    }

    // Counter places fill four columns of 11 rows; 45..49 share a last row.
    void counterPlacesArrangement() {
        frmMain w;
        // Counters 1 to 11 form the first column: same x, each lower than the one before.
        for (int n = 2; n <= 11; ++n) {
            QCOMPARE(w.Check1(n)->x(), w.Check1(1)->x());
            QVERIFY(w.Check1(n)->y() > w.Check1(n - 1)->y());
        }
        // Counter 12 starts the second column at the top row, and 34 the fourth (columns start at
        // 1, 12, 23, 34).
        QCOMPARE(w.Check1(12)->y(), w.Check1(1)->y());
        QVERIFY(w.Check1(12)->x() > w.Check1(1)->x());
        QCOMPARE(w.Check1(34)->y(), w.Check1(1)->y());
        for (int n = 46; n <= 49; ++n) {
            QCOMPARE(w.Check1(n)->y(), w.Check1(45)->y());
            QVERIFY(w.Check1(n)->x() > w.Check1(n - 1)->x());
        }
        // The shared last row of 45 to 49 lies below the first column's bottom place.
        QVERIFY(w.Check1(45)->y() > w.Check1(11)->y());
        // lamp, name and finished count side by side
        QVERIFY(w.lblTable(1)->x() > w.Check1(1)->x());
        QVERIFY(w.lblDone(1)->x() > w.lblTable(1)->x());
    }

    void lampsHoldValues() {
        // TestEnv is made before the window so the window uses its environment.
        TestEnv env;
        frmMain w;
        w.Check1(3)->setLit(true);
        w.chkMain(1)->setLit(true);
        QVERIFY(w.Check1(3)->isLit() && !w.Check1(2)->isLit());
        QVERIFY(w.chkMain(1)->isLit() && !w.chkMain(0)->isLit());
    }

    // The polling switches a lamp off before each poll and on at the answer:
    // that must cost no drawing. A value that holds is drawn.
    void lampDrawsOnlyValuesThatHold() {
        TestEnv env;
        frmMain w;
        w.show();
        // Waiting for exposure makes the later paint events real ones.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Lamp* lamp = w.chkMain(0);
        PaintCount paints(lamp);
        // Advances the test clock and delivers pending events, so the lamp's hold can elapse and
        // its repaint arrive.
        const auto settle = [&](double sec) {
            env.clock().advance(sec);
            QApplication::processEvents();
        };
        // After settling the lamp shows dark; the count is cleared so only later paints are
        // measured.
        settle(1);
        QVERIFY(!lamp->shownLit());
        paints.n = 0;

        lamp->setLit(true);
        QVERIFY(lamp->isLit());
        // isLit reports the new value at once, but nothing is drawn after 0.2 s; one paint comes
        // by 0.4 s, once the value has held.
        settle(0.2);
        QCOMPARE(paints.n, 0);
        settle(0.2);
        QCOMPARE(paints.n, 1);
        QVERIFY(lamp->shownLit());

        // Answered polls, one every 0.11 s, each answer 5 ms to 0.26 s after the poll.
        for (int i = 0; i < 40; ++i) {
            lamp->setLit(false);
            settle(i % 2 ? 0.005 : 0.26);
            lamp->setLit(true);
            settle(0.11);
        }
        QCOMPARE(paints.n, 1);
        QVERIFY(lamp->shownLit());

        // The keypad stops answering: the lamp goes dark once.
        lamp->setLit(false);
        // Just over the hold time of dark, the lamp is drawn dark: the second paint.
        settle(Lamp::HoldMs / 1000.0 + 0.01);
        QCOMPARE(paints.n, 2);
        QVERIFY(!lamp->shownLit());
        // A value already shown costs no further drawing however long it holds.
        settle(2);
        QCOMPARE(paints.n, 2);

        // Drawn for any other reason, it shows its value.
        lamp->setLit(true);
        // A repaint forced for another reason shows the current lit value even though it has not
        // held.
        lamp->repaint();
        QVERIFY(lamp->shownLit());
    }

    void menuTree() {
        frmMain w;
        const QList<QAction*> tops = w.menuBar()->actions();
        const QList<QAction*> expectedTops{w.nSetGroup(), w.nSound(),      w.nView(),
                                           w.nMes(),      w.nPortConfig(), w.nHelp()};
        // The menu bar holds exactly these six actions in this order.
        QCOMPARE(tops, expectedTops);
        const QStringList topTexts{"Set&Group", "&Sound", "&View", "&Message", "&Configs", "&Help"};
        for (int i = 0; i < tops.size(); ++i)
            QCOMPARE(tops[i]->text(), topTexts[i]);

        // Returns the actions of the submenu under one top-level item.
        auto items = [](QAction* top) { return top->menu()->actions(); };
        QCOMPARE(items(w.nSetGroup()), (QList<QAction*>{w.nSetPrimaryGroup(), w.nSetSecondGroup()}));
        QCOMPARE(items(w.nSound()), (QList<QAction*>{w.nSetSound()}));
        QCOMPARE(items(w.nView()), (QList<QAction*>{w.nViewNumber(), w.nViewDay(), w.nViewMonth()}));
        QCOMPARE(items(w.nMes()), (QList<QAction*>{w.nMessage(), w.nSetTitle()}));
        QCOMPARE(items(w.nPortConfig()), (QList<QAction*>{w.nSetStair(), w.nSetTime(), w.nSelectPort()}));
        QCOMPARE(items(w.nHelp()), (QList<QAction*>{w.nAbout()}));

        QCOMPARE(w.nSetPrimaryGroup()->text(), QStringLiteral("SetPrimaryGroup"));
        QCOMPARE(w.nSetSecondGroup()->text(), QStringLiteral("SetSecondGroup"));
        QCOMPARE(w.nSetSound()->text(), QStringLiteral("Set Sound"));
        QCOMPARE(w.nViewNumber()->text(), QStringLiteral("View Number"));
        QCOMPARE(w.nViewDay()->text(), QStringLiteral("View Day"));
        QCOMPARE(w.nViewMonth()->text(), QStringLiteral("View Month"));
        QCOMPARE(w.nMessage()->text(), QStringLiteral("Set Message"));
        QCOMPARE(w.nSetTitle()->text(), QStringLiteral("SetTitle"));
        QCOMPARE(w.nSetStair()->text(), QStringLiteral("Set Floor"));
        QCOMPARE(w.nSetTime()->text(), QStringLiteral("Set Times"));
        QCOMPARE(w.nSelectPort()->text(), QStringLiteral("Select Port"));
        QCOMPARE(w.nAbout()->text(), QStringLiteral("About"));
        // Only the three View items have shortcuts checked, Ctrl+N, Ctrl+D and Ctrl+M.
        QCOMPARE(w.nViewNumber()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(w.nViewDay()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(w.nViewMonth()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    }

    void titlePicture() {
        TestEnv env;
        frmMain w;
        // The picture from the layout is kept so each refusal can be shown to leave it in place.
        const QImage layout = w.imgTitle()->pixmap().toImage();
        QVERIFY(!layout.isNull());

        // A file that does not exist is refused.
        QVERIFY(!w.setTitlePicture(env.path("title.jpg")));
        // Nobody writes to this FIFO: the picture is refused at once.
        QVERIFY(::mkfifo(QFile::encodeName(env.path("title.jpg")).constData(), 0644) == 0);
        QVERIFY(!w.setTitlePicture(env.path("title.jpg")));
        // The FIFO is removed so a regular file can be written at the same path.
        QVERIFY(QFile::remove(env.path("title.jpg")));
        env.writeFile("title.jpg", "not a picture at all");
        QVERIFY(!w.setTitlePicture(env.path("title.jpg")));
        // Four bytes followed by 40 zero bytes also fail to load.
        env.writeFile("title.jpg", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(40, '\0'));
        QVERIFY(!w.setTitlePicture(env.path("title.jpg")));
        // After every refusal the title still shows the layout picture.
        QCOMPARE(w.imgTitle()->pixmap().toImage(), layout);

        QImage red(40, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        // A real 40 by 10 JPEG is accepted and shown at its own size.
        QVERIFY(red.save(env.path("title.jpg"), "JPG"));
        QVERIFY(w.setTitlePicture(env.path("title.jpg")));
        QCOMPARE(w.imgTitle()->pixmap().size(), QSize(40, 10));
    }

    void signalsForTheLogic() {
        frmMain w;
        QSignalSpy closing(&w, &frmMain::closing);
        QSignalSpy label1(&w, &frmMain::label1Clicked);
        QSignalSpy image1(&w, &frmMain::image1Clicked);
        w.show();
        // Each click on Label1 or Image1 emits its own signal once.
        QTest::mouseClick(w.Label1(), Qt::LeftButton);
        QTest::mouseClick(w.Image1(), Qt::LeftButton);
        QTest::mouseClick(w.Image1(), Qt::LeftButton);
        QCOMPARE(label1.count(), 1);
        QCOMPARE(image1.count(), 2);
        // close succeeds, emits closing once and hides the window.
        QVERIFY(w.close());
        QCOMPARE(closing.count(), 1);
        QVERIFY(!w.isVisible());
    }

    // Activation means a window of the program giving way to the main window
    // (a dialog closing); focus coming back from another program is not one.
    void activationComesFromTheProgramsOwnWindows() {
        frmMain w;
        QDialog dialog;
        QSignalSpy activated(&w, &frmMain::activated);
        w.show();
        dialog.show();
        QApplication::setActiveWindow(&w); // first show: the station runs that step itself
        QCOMPARE(activated.count(), 0);
        QApplication::setActiveWindow(&dialog);
        QApplication::setActiveWindow(&w); // the dialog gave way
        QCOMPARE(activated.count(), 1);
        QApplication::setActiveWindow(nullptr); // the operator used another program
        QApplication::setActiveWindow(&w);      // and came back
        QCOMPARE(activated.count(), 1);
        dialog.close();
        // Closing the dialog while the main window is already active adds no activation.
        QApplication::setActiveWindow(&w);
        QCOMPARE(activated.count(), 1);
    }

    void positionInTwips() {
        frmMain w;
        w.move(20, 30);
        // 20 and 30 pixels at 15 twips per pixel give 300 and 450 twips.
        QCOMPARE(w.leftTwips(), 300);
        QCOMPARE(w.topTwips(), 450);
        QVERIFY(!w.isMinimizedNow());
    }
};

QTEST_MAIN(TestFrmMain)
#include "tst_frmMain.moc"
