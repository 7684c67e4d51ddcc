/*
 * Checks the communication options dialog frmOptions against a Comm whose serial port is a
 * FakeSerialPort, created through a factory that init installs before each Comm is made. A test
 * opens the dialog through openDialog, which passes a callback counted in statusCalls, and the
 * Dialog holder discards the lazily created window when the test lets go of it. Choices in the two
 * lists write straight into Comm's ComPort and PortSpeed, where port index n stands for COM n+1
 * and speed index 1 gives 600 baud. The tests follow how Apply, OK, Connect/Disconnect, Check
 * Communication and every way of closing keep or restore that pair, and which message boxes
 * TestEnv records.
 */
#include "link/Comm.h"
#include "station/ui/frmOptions.h"

#include "support/FakeSerialPort.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using bus::Comm;
using station::frmOptions;

class TestFrmOptions : public QObject {
    Q_OBJECT

private:
    // Made fresh in init and destroyed last in cleanup, after the Comm that may depend on it.
    std::unique_ptr<TestEnv> env;
    FakeSerialPort* fake = nullptr; // the port of comm
    std::unique_ptr<Comm> comm;
    // Counts calls of the status callback handed to frmOptions::open, one per status refresh the
    // dialog asks for.
    int statusCalls = 0;

    // The open dialog for one test: deleted (as an unload at exit would) when
    // the test lets go of it while it is still open.
    struct Dialog {
        QPointer<frmOptions> p;
        // QPointer clears itself when the dialog is deleted, so these return null afterwards.
        frmOptions* operator->() const { return p.data(); }
        frmOptions* get() const { return p.data(); }
        void reset() {
            // Discards only the dialog that is still the lazy instance, leaving one already closed
            // or replaced alone.
            if (p && platform::LazyWindow<frmOptions>::instance() == p)
                platform::LazyWindow<frmOptions>::discard();
        }
        ~Dialog() { reset(); }
    };
    Dialog openDialog() {
        // open gives the lazily made dialog loaded from Comm's current values.
        frmOptions& dialog = frmOptions::open(*comm, [this] { ++statusCalls; });
        dialog.show();
        return Dialog{&dialog};
    }
    platform::SerialPort& port() { return comm->port(); }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        // The factory records each port created so fake points at the port Comm made; it must be
        // installed before Comm is constructed.
        FakeSerialPort::installFactory([this](FakeSerialPort* p) {
            fake = p;
            fake->setAvailableComs({}); // each test says which ports the machine has
        });
        comm = std::make_unique<Comm>();
        statusCalls = 0;
    }
    void cleanup() {
        // Comm goes first so its port is gone before the factory is removed.
        comm.reset();
        FakeSerialPort::removeFactory();
        fake = nullptr;
        env.reset();
    }

    void loadShowsListsAndCurrentChoice() {
        fake->setAvailableComs({2});
        // With the defaults the port opens as COM 2 at 600 baud, shown as index 1 in both lists.
        QVERIFY(comm->OpenPort());
        auto d = openDialog();
        QCOMPARE(d->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(d->fraComm()->title(), QStringLiteral("Communication setting"));
        QCOMPARE(d->Label1()->text(), QStringLiteral("Com port:"));
        QCOMPARE(d->Label2()->text(), QStringLiteral("Baud rate:"));
        QCOMPARE(d->cmdCheckCummunication()->text(), QStringLiteral("Check Communication"));
        QCOMPARE(d->cmdCommApply()->text(), QStringLiteral("Apply"));
        QCOMPARE(d->OKButton()->text(), QStringLiteral("OK"));
        QCOMPARE(d->CancelButton()->text(), QStringLiteral("Cancel"));

        // Twenty entries, COM 1 to COM 20, so list index i names COM i+1.
        QCOMPARE(d->cboPortNum()->count(), 20);
        QCOMPARE(d->cboPortNum()->itemText(0), QStringLiteral("COM 1"));
        QCOMPARE(d->cboPortNum()->itemText(19), QStringLiteral("COM 20"));
        QCOMPARE(d->cboPortNum()->currentIndex(), 1);
        QCOMPARE(d->cboSpeed()->currentIndex(), 1);
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Disconnect"));
        // Apply stays disabled until a choice differs from the loaded pair, and loading calls no
        // status refresh.
        QVERIFY(!d->cmdCommApply()->isEnabled());
        QCOMPARE(comm->ComPort, 1);
        QCOMPARE(comm->PortSpeed, 1);
        QCOMPARE(statusCalls, 0);
    }

    void closedPortShowsConnect() {
        auto d = openDialog();
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Connect"));
    }

    void baudList_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("baud");
        // Index 0 is 300 baud and each next index doubles it, up to 38400 at index 7.
        const char* rates[] = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(rates[i]) << i << QString::fromLatin1(rates[i]);
    }
    void baudList() {
        QFETCH(int, index);
        QFETCH(QString, baud);
        fake->setAvailableComs({2});
        auto d = openDialog();
        QCOMPARE(d->cboSpeed()->count(), 8);
        QCOMPARE(d->cboSpeed()->itemText(index), baud);
        d->cboSpeed()->setCurrentIndex(index);
        // Choosing in the list writes PortSpeed at once, before any Apply.
        QCOMPARE(comm->PortSpeed, index);
        // Apply opens the selected COM 2 at the chosen rate.
        d->cmdCommApply_Click();
        QVERIFY(port().isOpen());
        QCOMPARE(fake->openedBaud(), baud.toInt());
    }

    // A speed index outside the list still follows the doubling rule (none for a
    // negative index); one whose rate no longer fits in 32 bits cannot be set up.
    void speedIndexesOutsideTheList_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("baud"); // 0: the port is not opened
        QTest::newRow("-1") << -1 << 150;
        QTest::newRow("-7") << -7 << 150;
        // Index 8 gives 300·2^8 = 76800 and 22 gives 300·2^22 = 1258291200; 23 would need
        // 2516582400, above the 32-bit int maximum 2147483647.
        QTest::newRow("8") << 8 << 76800;
        QTest::newRow("22") << 22 << 1258291200;
        QTest::newRow("23") << 23 << 0;
        QTest::newRow("huge") << 1000000 << 0;
    }
    void speedIndexesOutsideTheList() {
        QFETCH(int, index);
        QFETCH(int, baud);
        fake->setAvailableComs({2});
        QVERIFY(comm->OpenPort()); // 600 baud
        comm->PortSpeed = index;
        QCOMPARE(comm->OpenPort(), baud != 0);
        QCOMPARE(comm->PortOpened, baud != 0);
        QCOMPARE(port().isOpen(), baud != 0);
        // A rate that cannot be set up never reaches the fake, so it stays at one open and 600
        // baud.
        QCOMPARE(fake->openCount(), baud ? 2 : 1);
        QCOMPARE(fake->openedBaud(), baud ? baud : 600);
        // Start reopens with the rate last set up, never with one that could not be.
        QVERIFY(comm->reopenDirect());
        QCOMPARE(fake->openedBaud(), baud ? baud : 600);
    }

    // Indexes that no list item shows: nothing is selected, the index is kept.
    void indexesOutsideTheListsShowNoSelection() {
        // ComPort 25 lies past the 20 entries and PortSpeed -1 before the first one.
        comm->ComPort = 25;
        comm->PortSpeed = -1;
        {
            auto d = openDialog();
            QCOMPARE(d->cboPortNum()->currentIndex(), -1);
            QCOMPARE(d->cboSpeed()->currentIndex(), -1);
            QCOMPARE(comm->ComPort, 25);
            QCOMPARE(comm->PortSpeed, -1);
            // Cancel restores the pair read at load, which here is the out-of-range pair itself.
            click(d->CancelButton());
        }
        QCOMPARE(comm->ComPort, 25);
        QCOMPARE(comm->PortSpeed, -1);
    }

    // Every way of closing without a successful apply puts the old pair back.
    void closingWithoutApplyRestores_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("unloaded at exit") << "unload";
    }
    void closingWithoutApplyRestores() {
        QFETCH(QString, how);
        auto d = openDialog();
        QCOMPARE(frmOptions::instance(), d.get());
        // Indexes 5 and 6 land in Comm at once and enable Apply, yet the port is not opened.
        d->cboPortNum()->setCurrentIndex(5);
        d->cboSpeed()->setCurrentIndex(6);
        QCOMPARE(comm->ComPort, 5);
        QCOMPARE(comm->PortSpeed, 6);
        QVERIFY(d->cmdCommApply()->isEnabled());
        QVERIFY(!port().isOpen());

        if (how == "cancel")
            click(d->CancelButton());
        else if (how == "close")
            d->close();
        else if (how == "escape")
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            frmOptions::unloadOpen();

        QVERIFY(!d->isVisible());
        QCOMPARE(comm->ComPort, 1);
        QCOMPARE(comm->PortSpeed, 1);
        // Every closing path clears the lazy instance and never opens the port.
        QCOMPARE(frmOptions::instance(), nullptr);
        QCOMPARE(fake->openCount(), 0);

        // The next use makes the dialog anew, loaded from the pair put back.
        auto again = openDialog();
        // A fresh dialog, not the closed one reused, loads index 1 in both lists.
        QVERIFY(again.get() != d.get());
        QCOMPARE(frmOptions::instance(), again.get());
        QCOMPARE(again->cboPortNum()->currentIndex(), 1);
        QCOMPARE(again->cboSpeed()->currentIndex(), 1);
        QVERIFY(!again->cmdCommApply()->isEnabled());
    }

    // Connect on a new port, then Cancel: the port stays open on the new
    // port, while the index goes back to the old one (which exit saves).
    void connectNewPortThenCancel() {
        fake->setAvailableComs({2, 4});
        QVERIFY(comm->OpenPort());
        auto d = openDialog();
        d->cboPortNum()->setCurrentIndex(3);
        // The first click closes COM 2, the second opens the selected COM 4; each click calls the
        // status refresh once.
        click(d->cmdCoDisConnect());
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Connect"));
        QVERIFY(!port().isOpen());
        QVERIFY(!comm->PortOpened);
        click(d->cmdCoDisConnect());
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Disconnect"));
        QVERIFY(port().isOpen());
        QCOMPARE(fake->openedCom(), 4);
        QCOMPARE(statusCalls, 2);
        click(d->CancelButton());
        // Cancel puts the index back to 1 while the port stays open on COM 4, and no box is shown.
        QCOMPARE(comm->ComPort, 1);
        QVERIFY(port().isOpen());
        QCOMPARE(fake->openedCom(), 4);
        QVERIFY(env->boxes().shown.isEmpty());
    }

    void connectFailureShowsCriticalBox() {
        // Index 6 is COM 7, which the fake does not offer, since init left its port list empty.
        comm->ComPort = 6;
        auto d = openDialog();
        click(d->cmdCoDisConnect());
        QCOMPARE(env->boxes().shown.size(), 1);
        QCOMPARE(env->boxes().shown[0].text, QStringLiteral("Can't open COM: 7"));
        QCOMPARE(env->boxes().shown[0].title, QStringLiteral("Vare zozi re"));
        // A failed Connect shows a Critical box with its own title, keeps Connect on the button
        // and refreshes status once.
        QCOMPARE(env->boxes().shown[0].icon, platform::MsgIcon::Critical);
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Connect"));
        QCOMPARE(statusCalls, 1);
        QVERIFY(!port().isOpen());
    }

    // Apply on a port that does not exist: message, lists back, port closed,
    // caption of the main window refreshed, Connect/Disconnect left alone.
    void applyOnMissingPort() {
        fake->setAvailableComs({2});
        QVERIFY(comm->OpenPort());
        auto d = openDialog();
        // COM 7 at 9600 baud, where only COM 2 exists.
        d->cboPortNum()->setCurrentIndex(6);
        d->cboSpeed()->setCurrentIndex(5);
        click(d->cmdCommApply());
        QCOMPARE(env->boxes().shown.size(), 1);
        QCOMPARE(env->boxes().shown[0].text, QStringLiteral("Can't open COM: 7"));
        // Apply's box uses the application title and no icon, unlike the Connect failure.
        QCOMPARE(env->boxes().shown[0].title, platform::appTitle());
        QCOMPARE(env->boxes().shown[0].icon, platform::MsgIcon::None);
        QCOMPARE(comm->ComPort, 1);
        QCOMPARE(comm->PortSpeed, 1);
        // The failed Apply puts both Comm and the lists back to index 1, and closes the port that
        // was open.
        QCOMPARE(d->cboPortNum()->currentIndex(), 1);
        QCOMPARE(d->cboSpeed()->currentIndex(), 1);
        QVERIFY(!port().isOpen());
        QVERIFY(!comm->PortOpened);
        QCOMPARE(statusCalls, 1);
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Disconnect"));
        QCOMPARE(fake->openCount(), 1); // not reopened with the old values
        // Start then reopens the port the dialog and the caption name, COM 2 at 600 baud.
        d.reset();
        QVERIFY(comm->reopenDirect());
        QCOMPARE(fake->openedCom(), 2);
        QCOMPARE(fake->openedBaud(), 600);
    }

    void applySuccessBecomesTheNewPairToReturnTo() {
        // Only COM 4 exists and the port starts closed.
        fake->setAvailableComs({4});
        auto d = openDialog();
        d->cboPortNum()->setCurrentIndex(3);
        d->cboSpeed()->setCurrentIndex(5);
        click(d->cmdCommApply());
        QVERIFY(port().isOpen());
        QCOMPARE(fake->openedCom(), 4);
        QCOMPARE(fake->openedBaud(), 9600);
        QVERIFY(!d->cmdCommApply()->isEnabled());
        // A successful Apply makes 3 and 5 the pair that later closings return to.
        QCOMPARE(d->mOldPort(), 3);
        QCOMPARE(d->mOldSpeed(), 5);
        QCOMPARE(statusCalls, 1);
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Connect")); // left as it was
        d->cboPortNum()->setCurrentIndex(0);
        click(d->CancelButton());
        // Cancel after another choice returns to the applied pair, not the pair from load.
        QCOMPARE(comm->ComPort, 3);
        QCOMPARE(comm->PortSpeed, 5);
        QVERIFY(port().isOpen());
    }

    void okAppliesThenCloses_data() {
        QTest::addColumn<bool>("portExists");
        QTest::addColumn<int>("endPort");
        // The dialog is accepted either way; only a successful Apply keeps ComPort at 3, a failed
        // one returns it to 1 with a message box.
        QTest::newRow("applied") << true << 3;
        QTest::newRow("apply fails") << false << 1;
    }
    void okAppliesThenCloses() {
        QFETCH(bool, portExists);
        QFETCH(int, endPort);
        if (portExists) fake->setAvailableComs({4});
        auto d = openDialog();
        d->cboPortNum()->setCurrentIndex(3);
        click(d->OKButton());
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(comm->ComPort, endPort);
        QCOMPARE(port().isOpen(), portExists);
        // OK runs Apply once, so status is refreshed once in both rows.
        QCOMPARE(statusCalls, 1);
        QCOMPARE(env->boxes().shown.size(), portExists ? 0 : 1);
    }

    void checkCommunicationWhileConnected() {
        fake->setAvailableComs({2});
        QVERIFY(comm->OpenPort());
        auto d = openDialog();
        // On an open port the check shows nothing, reopens nothing, writes nothing and refreshes
        // no status.
        click(d->cmdCheckCummunication());
        QVERIFY(env->boxes().shown.isEmpty());
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Disconnect"));
        QCOMPARE(fake->openCount(), 1);
        QVERIFY(fake->written().isEmpty());
        QCOMPARE(statusCalls, 0);
    }

    void checkCommunicationOpensAClosedPort() {
        fake->setAvailableComs({2});
        auto d = openDialog();
        // A closed port is opened without a box or a status refresh, and the button turns to
        // Disconnect.
        click(d->cmdCheckCummunication());
        QVERIFY(port().isOpen());
        QVERIFY(comm->PortOpened);
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Disconnect"));
        QVERIFY(env->boxes().shown.isEmpty());
        QVERIFY(fake->written().isEmpty());
        QCOMPARE(statusCalls, 0);
    }

    void checkCommunicationOnMissingPort() {
        auto d = openDialog();
        // Default index 1 is COM 2, which the fake does not offer, so the box names COM 2 under
        // the application title.
        click(d->cmdCheckCummunication());
        QCOMPARE(env->boxes().shown.size(), 1);
        QCOMPARE(env->boxes().shown[0].text, QStringLiteral("Can't open COM: 2"));
        QCOMPARE(env->boxes().shown[0].title, platform::appTitle());
        QCOMPARE(env->boxes().shown[0].icon, platform::MsgIcon::None);
        QCOMPARE(d->cmdCoDisConnect()->text(), QStringLiteral("Connect"));
        QCOMPARE(statusCalls, 0);
    }
};

QTEST_MAIN(TestFrmOptions)
#include "tst_frmOptions.moc"
