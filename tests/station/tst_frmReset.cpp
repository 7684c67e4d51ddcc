/*
 * Tests the reset dialog in virtual time. Each test builds a TestEnv whose clock drives the
 * dialog's one-second timer. It opens the single dialog through frmReset::showReset with a
 * callback that records every applied number, then types, clicks or advances the clock. The
 * recorded list shows which number, if any, came back, and isLoaded or instance show whether a
 * dialog is still open. cleanup closes any dialog left over and runs pending deletions, so every
 * test starts with none loaded.
 */
#include "queue/ui/frmReset.h"

#include "support/TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using queue::frmReset;

class TestFrmReset : public QObject {
    Q_OBJECT

private:
    // Numbers handed back by any dialog, in order of application; init empties it, so its length
    // counts how often a callback fired.
    QList<int> applied;
    // Each call builds a new callback into applied; the lambda captures this, which lives as long
    // as the test object.
    std::function<void(int)> recorder() {
        return [this](int n) { applied.append(n); };
    }
    // Runs pending deleteLater deletions now; without it a closed dialog would linger until the
    // event loop turned.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init() { applied.clear(); }
    void cleanup() {
        // Closes the way EXIT does, so nothing is applied; a dialog left open would otherwise
        // carry its timer into the next test.
        if (frmReset* d = frmReset::instance()) d->cmdExit_Click();
        flushDeletes();
        QVERIFY(!frmReset::isLoaded());
    }

    void designTexts() {
        TestEnv env;
        frmReset* d = frmReset::showReset(recorder());
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral("RESET"));
        QCOMPARE(d->lblInput()->text(), QStringLiteral("INPUT NUMBER :"));
        QCOMPARE(d->txtInput()->text(), QStringLiteral("1"));
        QCOMPARE(d->cmdOK()->text(), QStringLiteral("&OK"));
        QCOMPARE(d->cmdExit()->text(), QStringLiteral("E&XIT"));
        // The countdown starts at 15 seconds and tmrReset ticks once a second.
        QCOMPARE(d->Countdown, 15);
        QCOMPARE(d->tmrReset().interval(), 1000);
        QVERIFY(d->tmrReset().isActive());
    }

    // One caption per second, 14 down to 00, then the design text "1" is applied once.
    void countdownShowsSecondsAndAppliesAtTheEnd() {
        TestEnv env;
        QPointer<frmReset> d = frmReset::showReset(recorder());
        // Each second lowers Countdown by one and shows it as two digits: after the first second
        // the caption reads "&OK = 14", after the fourteenth "&OK = 01".
        for (int left = 14; left >= 1; --left) {
            env.clock().advance(1);
            QVERIFY(d);
            QCOMPARE(d->cmdOK()->text(), QStringLiteral("&OK = %1").arg(left, 2, 10, QLatin1Char('0')));
            QCOMPARE(d->Countdown, left);
            QVERIFY(applied.isEmpty());
        }
        // The fifteenth second applies the box's value, here the design text 1, and closes the
        // dialog.
        env.clock().advance(1);
        QCOMPARE(applied, QList<int>{1});
        QVERIFY(!frmReset::isLoaded());
        // QPointer is null once the dialog has been deleted; if it still exists it must at least
        // be hidden.
        QVERIFY(!d || !d->isVisible());

        // Thirty more seconds show the stopped timer never applies a second time.
        env.clock().advance(30);
        QCOMPARE(applied, QList<int>{1});
    }

    // Valid input is a decimal from 1 to 999 after trimming, so leading zeros and surrounding
    // spaces are accepted.
    void okAppliesAValidNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("100") << "100" << 100;
        QTest::newRow("spaces around") << "  42 " << 42;
        QTest::newRow("highest") << "999" << 999;
        QTest::newRow("leading zeros") << "007" << 7;
    }
    void okAppliesAValidNumber() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        TestEnv env;
        frmReset* d = frmReset::showReset(recorder());
        // Three seconds in, OK applies at once instead of waiting for the countdown.
        env.clock().advance(3);
        d->txtInput()->setText(typed);
        QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
        QCOMPARE(applied, QList<int>{value});
        QVERIFY(!frmReset::isLoaded());
        env.clock().advance(20);
        QCOMPARE(applied, QList<int>{value});
    }

    // A number the dialog cannot take is never applied: OK leaves it open, the
    // countdown runs on from where it was and closes it at 15 s.
    void invalidNumberIsNeverApplied_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << "0";
        QTest::newRow("too big") << "1000";
        QTest::newRow("not digits") << "12a";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("negative") << "-5";
    }
    // The text is set before the clock moves: after 5 s Countdown is 10, the refused OK keeps it
    // there, 9 more seconds leave it open and the tenth closes it unapplied.
    void invalidNumberIsNeverApplied() {
        QFETCH(QString, typed);
        TestEnv env;
        QPointer<frmReset> d = frmReset::showReset(recorder());
        d->txtInput()->setText(typed);
        env.clock().advance(5);
        QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
        QVERIFY(frmReset::isLoaded());
        QVERIFY(d->isVisible());
        QCOMPARE(d->Countdown, 10);
        env.clock().advance(9);
        QVERIFY(frmReset::isLoaded());
        env.clock().advance(1);
        QVERIFY(!frmReset::isLoaded());
        QVERIFY(applied.isEmpty());
        env.clock().advance(30);
        QVERIFY(applied.isEmpty());
    }

    void exitAndCloseBoxApplyNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("EXIT") << false;
        QTest::newRow("close box") << true;
    }
    void exitAndCloseBoxApplyNothing() {
        QFETCH(bool, closeBox);
        TestEnv env;
        frmReset* d = frmReset::showReset(recorder());
        d->txtInput()->setText(QStringLiteral("55"));
        env.clock().advance(2);
        if (closeBox)
            d->close();
        else
            QTest::mouseClick(d->cmdExit(), Qt::LeftButton);
        QVERIFY(!frmReset::isLoaded());
        env.clock().advance(30);
        QVERIFY(applied.isEmpty());
    }

    // Esc is not a way out: the dialog stays and its countdown applies the number.
    void escapeDoesNotCloseTheDialog() {
        TestEnv env;
        frmReset* d = frmReset::showReset(recorder());
        d->txtInput()->setText(QStringLiteral("55"));
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(frmReset::isLoaded());
        // 15.5 s passes the fifteenth tick, so the typed 55 is applied.
        env.clock().advance(15.5);
        QCOMPARE(applied, QList<int>{55});
    }

    // Two resets within 15 s: one dialog, its countdown and callback kept.
    void secondResetOnlyBringsTheOpenDialogForward() {
        TestEnv env;
        QList<int> second;
        frmReset* first = frmReset::showReset(recorder());
        env.clock().advance(6);
        // A second caller with its own callback gets the same dialog back, and that callback is
        // never called.
        frmReset* again = frmReset::showReset([&second](int n) { second.append(n); });
        QCOMPARE(again, first);
        // Six seconds in, 15 - 6 = 9: the timer was not restarted by the second call.
        QCOMPARE(first->Countdown, 9);
        QCOMPARE(first->cmdOK()->text(), QStringLiteral("&OK = 09"));
        env.clock().advance(9);
        QCOMPARE(applied, QList<int>{1});
        QVERIFY(second.isEmpty());
        QVERIFY(!frmReset::isLoaded());
    }

    // A reset right after the dialog closed opens a fresh one, even before the
    // closed one has been deleted (as inside a nested wait).
    void resetAfterCloseOpensAFreshDialog() {
        TestEnv env;
        frmReset* first = frmReset::showReset(recorder());
        env.clock().advance(7);
        first->txtInput()->setText(QStringLiteral("12"));
        // Closed at 7 s with "12" typed, and not yet deleted since no deferred deletions were run.
        first->cmdExit_Click();
        QVERIFY(!first->tmrReset().isActive()); // the closed dialog counts no more
        frmReset* next = frmReset::showReset(recorder());
        QVERIFY(next != first);
        // The new dialog starts from its design state, not from the closed one's countdown, text
        // or caption.
        QCOMPARE(next->Countdown, 15);
        QCOMPARE(next->txtInput()->text(), QStringLiteral("1"));
        QCOMPARE(next->cmdOK()->text(), QStringLiteral("&OK"));
        env.clock().advance(15);
        QCOMPARE(applied, QList<int>{1});
    }
};

QTEST_MAIN(TestFrmReset)
#include "tst_frmReset.moc"
