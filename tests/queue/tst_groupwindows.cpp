/*
 * Drives the three settings windows, frmGroups, frmTable and frmStair, each held by
 * platform::LazyWindow, through their widgets and through the calls that read them. A read such as
 * PullByPrimaryGroup, WindowGroupSettings or WindowFloors loads its window hidden from its
 * settings file. Edits in a shown window count at once. OK, Exit or the close box write the file
 * and unload the window, and the next read loads it from disk again. closeGroupWindows writes a
 * loaded window even if it was never shown.
 */
#include "queue/Routing.h"
#include "queue/ui/CounterListBox.h"
#include "queue/ui/SettingsWindows.h"
#include "queue/ui/frmGroups.h"
#include "queue/ui/frmStair.h"
#include "queue/ui/frmTable.h"

#include "support/TestEnv.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace queue;
using Groups = platform::LazyWindow<frmGroups>;
using Table = platform::LazyWindow<frmTable>;
using Stair = platform::LazyWindow<frmStair>;

namespace {

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// Selects all and deletes first, so the typed text replaces the edit text instead of adding to it.
void typeInto(CounterListBox* box, const QString& text) {
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), text);
}

// The 87-line groups file: key 1 served by counters 1 and 2, key 2 by 3 and 4, transfer group 1
// "0102", LEFT and RIGHT lists, txtNumInDirect[0] "1", txtTable[0] "1", transfer direct on, sort
// off, 3 digits.
QByteArray groupsExampleFile() {
    QByteArray f = "1\r\n\"0102\"\r\n1\r\n\"0304\"\r\n";
    for (int k = 3; k <= 20; ++k)
        f += "-1\r\n\"\"\r\n";
    f += "1\r\n\"0102\"\r\n";
    for (int g = 2; g <= 7; ++g)
        f += "-1\r\n\"\"\r\n";
    f += "-1\r\n\"\"\r\n-1\r\n\"\"\r\n1\r\n\"0102\"\r\n1\r\n\"0304\"\r\n";
    f += "\"1\"\r\n";
    for (int g = 2; g <= 7; ++g)
        f += "\"10\"\r\n";
    f += "\"1\"\r\n";
    for (int i = 0; i < 13; ++i)
        f += "\"\"\r\n";
    f += "\"1\"\r\n\"0\"\r\n\"True\"\r\n\"False\"\r\n";
    return f;
}

} // namespace

class TstGroupWindows : public QObject {
    Q_OBJECT
private:
    // Made in init and reset in cleanup, so every test gets its own program folder.
    std::unique_ptr<TestEnv> env;

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() {
        // Windows are discarded before the folder goes, so each test starts with none loaded.
        Groups::discard();
        Table::discard();
        Stair::discard();
        env.reset();
    }

    void groupsWindowLayout() {
        frmGroups& w = Groups::get();
        QCOMPARE(w.windowTitle(), QStringLiteral("Groups"));
        QCOMPARE(w.lblTitle()->text(), QStringLiteral("CHỌN BÀN PHỤC VỤ CHÍNH CHO PHÍM VÀO"));
        QCOMPARE(w.Label1(0)->text(), QStringLiteral("Số Quầy Bắt Đầu Nhóm"));
        QCOMPARE(w.Label1(1)->text(), QStringLiteral("Set vào phím"));
        QCOMPARE(w.chkDirect()->text(), QStringLiteral("&Transfer direct"));
        QCOMPARE(w.chkSort()->text(), QStringLiteral("&Sort"));
        QCOMPARE(w.fraSort()->title(), QStringLiteral("Sort"));
        QCOMPARE(w.optLenNum(0)->text(), QStringLiteral("&3 DIGIT"));
        QCOMPARE(w.optLenNum(1)->text(), QStringLiteral("&4 DIGIT"));
        QCOMPARE(w.cmdOK()->text(), QStringLiteral("OK"));
        QCOMPARE(w.cmdExit()->text(), QStringLiteral("Exit"));
        QCOMPARE(w.cmdAdd(19)->text(), QStringLiteral("Add"));
        QCOMPARE(w.cmdDeleteDirect(6)->text(), QStringLiteral("Delete"));
        QCOMPARE(w.cmdClearDR(3)->text(), QStringLiteral("Clear"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Direction indexes 0 to 3 are UP, DOWN, LEFT and RIGHT; only LEFT and RIGHT show their
        // list and Add button.
        const QStringList dr{"UP", "DOWN", "LEFT", "RIGHT"};
        for (int d = 0; d < 4; ++d) {
            QCOMPARE(w.lblDr(d)->text(), dr[d]);
            QCOMPARE(w.cboDR(d)->isVisible(), d >= 2); // UP and DOWN kept, not shown
            QCOMPARE(w.cmdAddDR(d)->isVisible(), d >= 2);
        }
        // Four columns of five keys: key 6 heads the second column.
        QCOMPARE(w.cboTables(5)->y(), w.cboTables(0)->y());
        QVERIFY(w.cboTables(5)->x() > w.cmdClear(0)->x());
        QVERIFY(w.cboTables(1)->y() > w.cboTables(0)->y());
        QVERIFY(w.cboDirect(0)->y() > w.cboTables(4)->y());
        w.close();
    }

    void noFileDefaultsAndExitWritesTheFile() {
        frmGroups& w = Groups::get();
        QCOMPARE(w.txtNumInDirect(0)->text(), QStringLiteral("9"));
        QCOMPARE(w.txtNumInDirect(6)->text(), QStringLiteral("10"));
        QVERIFY(!w.chkDirect()->isChecked() && !w.optLenNum(0)->isChecked() && !w.optLenNum(1)->isChecked());
        // Loading the window reads groups.txt but does not create it.
        QVERIFY(!QFile::exists(env->path("groups.txt"))); // nothing written by a read
        w.show();
        // Exit writes the window's values, here the defaults, and unloads the window.
        click(w.cmdExit());
        QVERIFY(!Groups::isLoaded());
        const QByteArray exitBytes = env->readFile("groups.txt");
        QCOMPARE(exitBytes, writeGroupsFile(GroupsValues()));
        // get() loads a new window from the file just written; OK and then the close box each
        // rewrite the same bytes.
        Groups::get().show();
        click(Groups::get().cmdOK());
        QCOMPARE(env->readFile("groups.txt"), exitBytes); // OK writes exactly as Exit does
        Groups::get().close();
        QCOMPARE(env->readFile("groups.txt"), exitBytes); // and so does the close box
    }

    void editCountsAtOnceAndTheCloseWritesIt() {
        env->writeFile("groups.txt", groupsExampleFile());
        WindowGroupSettings live;
        Queues q;
        q.InitDefault();
        // KeyQueue[2] is key 2; a number "0201" waits there.
        q.KeyQueue[2].Num[1] = "0201";
        q.KeyQueue[2].Status[1] = StatusWaiting;
        QVERIFY(!Groups::isLoaded());
        // The call loads frmGroups hidden, and not frmTable, from the example file.
        QCOMPARE(PullByPrimaryGroup(q, live, 1), 0); // key 2 goes to counters 3 and 4 only
        QVERIFY(Groups::isLoaded());                 // the read created it, hidden
        frmGroups& w = Groups::get();
        QVERIFY(!w.isVisible());
        QVERIFY(!Table::isLoaded());
        QCOMPARE(w.cboTables(0)->items(), (QStringList{"01", "02"}));
        QCOMPARE(w.cboTables(0)->currentText(), QStringLiteral("01"));
        QVERIFY(live.transferDirect());
        QCOMPARE(live.sortWidth(), 3);
        QCOMPARE(SearchGroups(2), qint16(1));

        w.show();
        // Adding "1" to key 2's list lets counter 1 serve key 2, so the next pull moves "0201"
        // into counter 1's queue while the window is still open.
        typeInto(w.cboTables(1), "1");
        click(w.cmdAdd(1));
        QCOMPARE(w.cboTables(1)->items(), (QStringList{"03", "04", "1"}));
        QCOMPARE(PullByPrimaryGroup(q, live, 1), 1); // before the window closes
        QCOMPARE(q.CounterQueue[1].Num[1], FixedText<4>("0201"));

        // Picking 4 DIGIT changes the sort width at once.
        click(w.optLenNum(1));
        QCOMPARE(live.sortWidth(), 4);
        w.close();
        QVERIFY(!Groups::isLoaded());
        // The close writes key 2's list in window order, "03", "04", "1" padded to "030401" with
        // head 2, and swaps the two option lines.
        QByteArray expected = groupsExampleFile();
        expected.replace("1\r\n\"0304\"\r\n-1", "2\r\n\"030401\"\r\n-1");
        expected.replace("\"True\"\r\n\"False\"", "\"False\"\r\n\"True\"");
        QCOMPARE(env->readFile("groups.txt"), expected);
        // The next read loads the file again: the typed "1" is now "01".
        QCOMPARE(live.primaryGroup(2), (QStringList{"01", "03", "04"}));
        QVERIFY(Groups::isLoaded());
    }

    void addDeleteClear() {
        frmGroups& w = Groups::get();
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        CounterListBox* box = w.cboDirect(3);
        // setItems sorts what it is given.
        box->setItems({"05", "01"});
        QCOMPARE(box->items(), (QStringList{"01", "05"}));

        // Add inserts at the sorted place, shows the new text and gives the list focus; no other
        // row changes.
        typeInto(box, "03");
        click(w.cmdAddDirect(3));
        QCOMPARE(box->items(), (QStringList{"01", "03", "05"}));
        QVERIFY(box->hasFocus());
        QCOMPARE(box->currentText(), QStringLiteral("03"));
        QCOMPARE(w.values().cboDirect[3], (QStringList{"01", "03", "05"}));
        QCOMPARE(w.cboDirect(2)->count(), 0); // only its own row

        // A duplicate or empty text is not added, but focus still returns to the list.
        typeInto(box, "01");
        click(w.cmdAddDirect(3)); // already listed
        typeInto(box, "");
        click(w.cmdAddDirect(3)); // empty
        QCOMPARE(box->count(), 3);
        QVERIFY(box->hasFocus());
        // As text, " 1" sorts before "01" because a space comes before '0'.
        typeInto(box, " 1");
        click(w.cmdAddDirect(3)); // texts differ: added, nothing trimmed
        QCOMPARE(box->items(), (QStringList{" 1", "01", "03", "05"}));

        // Delete removes only a picked item; typing or pressing Return does not pick one.
        click(w.cmdDeleteDirect(3)); // nothing picked (" 1" was typed, not picked)
        QCOMPARE(box->count(), 4);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        click(w.cmdDeleteDirect(3));
        QCOMPARE(box->count(), 4);
        // Picking index 2, "03", and deleting it leaves " 1" as the edit text.
        box->setSelectedIndex(2);
        click(w.cmdDeleteDirect(3));
        QCOMPARE(box->items(), (QStringList{" 1", "01", "05"}));
        QCOMPARE(box->currentText(), QStringLiteral(" 1"));
        QVERIFY(box->hasFocus());
        box->setSelectedIndex(1);
        typeInto(box, "7"); // typing drops the pick
        click(w.cmdDeleteDirect(3));
        QCOMPARE(box->count(), 3);

        // Clear empties the list; deleting the last item also empties the edit text.
        click(w.cmdClearDirect(3));
        QCOMPARE(box->count(), 0);
        typeInto(box, "09");
        click(w.cmdAddDirect(3));
        box->setSelectedIndex(0);
        click(w.cmdDeleteDirect(3)); // the last item: the edit text empties
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentText(), QString());
    }

    // A typed quote is dropped in the key map box, the list edits and the floor boxes, because a
    // quote would end the quoted value in the file.
    void quotesAreRefusedAsTyped() {
        frmGroups& w = Groups::get();
        w.show();
        QTest::keyClicks(w.txtKeyMap(0), "1\"2");
        QCOMPARE(w.txtKeyMap(0)->text(), QStringLiteral("12"));
        typeInto(w.cboTables(0), "\"3");
        QCOMPARE(w.cboTables(0)->currentText(), QStringLiteral("3"));
        frmStair& s = Stair::get();
        s.show();
        QTest::keyClicks(s.txtStair(1), "\"4");
        QCOMPARE(s.txtStair(1)->text(), QStringLiteral("4"));
    }

    // The hidden UP and DOWN lists, indexes 0 and 1, still load and are written back sorted:
    // "0807" returns as "0708".
    void hiddenDirectionListsGoBackUnchanged() {
        GroupsValues v;
        v.cboDR[0] = {"09"};
        v.cboDR[1] = {"08", "07"};
        QByteArray f = writeGroupsFile(v);
        QVERIFY(f.contains("1\r\n\"0807\"\r\n"));
        env->writeFile("groups.txt", f);
        frmGroups& w = Groups::get();
        QCOMPARE(w.cboDR(0)->items(), QStringList{"09"});
        QCOMPARE(w.cboDR(1)->items(), (QStringList{"07", "08"}));
        closeGroupWindows(); // a window only read, never shown, still writes at exit
        f.replace("\"0807\"", "\"0708\"");
        QCOMPARE(env->readFile("groups.txt"), f);
        QVERIFY(!Table::isLoaded());
        QVERIFY(!QFile::exists(env->path("Secgroups.txt"))); // not loaded: not created at exit
    }

    void secondGroupsWindow() {
        // The one-character item "1" loads as it stands; reading a second group loads frmTable
        // only.
        env->writeFile("Secgroups.txt", "0\r\n\"03\"\r\n0\r\n\"1\"\r\n");
        WindowGroupSettings live;
        QCOMPARE(live.secondGroup(2), QStringList{"1"});
        QVERIFY(Table::isLoaded());
        QVERIFY(!Groups::isLoaded());
        frmTable& t = Table::get();
        QCOMPARE(t.windowTitle(), QStringLiteral("SecondGroup"));
        QCOMPARE(t.lblTitle()->text(), QStringLiteral("CHỌN BÀN PHỤC VỤ PHỤ CHO PHÍM VÀO"));
        QCOMPARE(t.cboTables(0)->items(), QStringList{"03"});
        t.show();
        typeInto(t.cboTables(19), "4");
        click(t.cmdAdd(19));
        Queues q;
        q.InitDefault();
        // KeyQueue[1] is key 1, whose second group is counter 03, so counter 3 sees one waiting
        // number.
        q.KeyQueue[1].Status[8] = StatusWaiting;
        QCOMPARE(WaitingInSecondGroups(q, live, 3), 1);
        QCOMPARE(WaitingInSecondGroups(q, live, 4), 0); // key 20 has no queue
        // Exit rewrites all 20 keys: "1" becomes "01", and key 20's typed "4" is written "04" with
        // head 0.
        click(t.cmdExit());
        QVERIFY(!Table::isLoaded());
        QByteArray expected = "0\r\n\"03\"\r\n0\r\n\"01\"\r\n";
        for (int k = 3; k <= 19; ++k)
            expected += "-1\r\n\"\"\r\n";
        expected += "0\r\n\"04\"\r\n";
        QCOMPARE(env->readFile("Secgroups.txt"), expected);
        closeGroupWindows();
        QVERIFY(!Table::isLoaded() && !Groups::isLoaded());
    }

    void unwritableFileIsReportedAndTheWindowCloses() {
        // With a folder in place of Secgroups.txt, OK cannot write, yet the window still unloads
        // and one box names the file.
        QDir(env->programDir()).mkdir("Secgroups.txt");
        Table::get().show();
        click(Table::get().cmdOK());
        QVERIFY(!Table::isLoaded());
        QCOMPARE(env->boxes().shown.size(), 1);
        QVERIFY(env->boxes().shown[0].text.contains("Secgroups.txt"));
    }

    void floorsWindow() {
        // floorText takes floors 1 to 44 and gives nullopt outside them. With no stair.txt, the
        // first read loads frmStair hidden with empty floors.
        WindowFloors floors;
        QCOMPARE(floors.floorText(2), QString()); // no file: empty, window created hidden
        QVERIFY(Stair::isLoaded());
        QCOMPARE(floors.floorText(45), std::nullopt);
        QCOMPARE(floors.floorText(0), std::nullopt);
        frmStair& s = Stair::get();
        QVERIFY(!s.isVisible());
        QCOMPARE(s.windowTitle(), QStringLiteral("Floor"));
        QCOMPARE(s.lblTitle()->text(), QStringLiteral("SET QUẦY THUỘC LẦU"));
        QCOMPARE(s.lblFloor(3)->text(), QStringLiteral("LẦU"));
        QCOMPARE(s.cmdOK()->text(), QStringLiteral("&OK"));
        QCOMPARE(s.cmdExit()->text(), QStringLiteral("&EXIT"));
        s.show();
        QApplication::setActiveWindow(&s);
        QVERIFY(QTest::qWaitForWindowActive(&s));
        // Only the first four floor boxes and their labels are shown.
        for (int c = 1; c <= 44; ++c) {
            QCOMPARE(s.txtStair(c)->isVisible(), c <= 4);
            QCOMPARE(s.lblQuay(c)->isVisible(), c <= 4);
        }
        QCOMPARE(s.lblQuay(4)->text(), QStringLiteral("BÀN 4"));
        QVERIFY(s.txtStair(2)->y() > s.txtStair(1)->y());

        // Typed text is read at once through floorText, and a box takes at most two characters.
        QTest::keyClicks(s.txtStair(2), "3");
        QCOMPARE(*floors.floorText(2), QStringLiteral("3")); // read live
        QTest::keyClicks(s.txtStair(3), "12X");              // a third character is refused
        QCOMPARE(s.txtStair(3)->text(), QStringLiteral("12"));
        click(s.txtStair(3)); // a click selects the floor: one key replaces it
        QCOMPARE(s.txtStair(3)->selectedText(), QStringLiteral("12"));
        QTest::keyClick(s.txtStair(3), Qt::Key_5);
        QCOMPARE(s.txtStair(3)->text(), QStringLiteral("5"));
        s.txtStair(1)->setText(QStringLiteral("G"));
        s.txtStair(1)->setFocus(); // so does the focus
        QTRY_COMPARE(s.txtStair(1)->selectedText(), QStringLiteral("G"));

        // OK writes every floor right-aligned in two characters (" G", " 3", " 5", then 41 empty
        // floors as 82 spaces) and unloads the window; the next floorText loads the file again.
        click(s.cmdOK());
        QVERIFY(!Stair::isLoaded());
        QCOMPARE(env->readFile("stair.txt"), "\" G 3 5" + QByteArray(82, ' ') + "\"\r\n");
        QCOMPARE(*floors.floorText(2), QStringLiteral(" 3")); // reloaded from the file
        QCOMPARE(*floors.floorText(1), QStringLiteral(" G"));
        QVERIFY(Stair::isLoaded());
    }

    void damagedStairFileLoadsAsFarAsItGoes() {
        // After the opening quote, floors 1 and 2 get " 1" and " 2", and floors 3 to 44 take pairs
        // of Z from the 1 MB tail.
        env->writeFile("stair.txt", "\" 1 2" + QByteArray(1 << 20, 'Z'));
        WindowFloors floors;
        QCOMPARE(*floors.floorText(1), QStringLiteral(" 1"));
        QCOMPARE(*floors.floorText(3), QStringLiteral("ZZ"));
        QCOMPARE(*floors.floorText(44), QStringLiteral("ZZ"));
        // The loaded window still holds the floors, so emptying the file and then closing rewrites
        // all 44 of them.
        env->writeFile("stair.txt", "");
        Stair::get().close();
        QCOMPARE(env->readFile("stair.txt").size(), 92); // rewritten whole, 88 between quotes
        // The close unloaded the window, so this read loads the now empty file and floor 1 is
        // empty.
        env->writeFile("stair.txt", "");
        QCOMPARE(*floors.floorText(1), QString());
    }
};

QTEST_MAIN(TstGroupWindows)
#include "tst_groupwindows.moc"
