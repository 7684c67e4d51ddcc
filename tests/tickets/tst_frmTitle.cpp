// The ticket title window and "title.txt": loading, saving byte for byte,
// Vietnamese through the TCVN3 code page, refused characters, damaged files,
// and the live reader the printing uses.
#include "tickets/ui/frmTitle.h"

#include "platform/Tcvn3.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

using tickets::frmTitle;
using Title = platform::LazyWindow<frmTitle>;

namespace {

// "Ngân hàng Á Châu", "Chi nhánh Sài Gòn", "Cảm ơn quý khách", "" as an earlier installation wrote them.
const QByteArray Header = "Ng\xA9n h\xB5ng \xA1 Ch\xA9u";
const QByteArray Header2 = "Chi nh\xB8nh S\xB5i G\xDFn";
const QByteArray Footer = "C\xB6m \xACn qu\xFD kh\xB8"
                          "ch";
// Six quoted CRLF lines: four title lines, the last one empty, then the switches; per the tests
// below, the fifth sets chkPrint and the sixth chkLPT, with 1 for checked.
const QByteArray Earlier =
    "\"" + Header + "\"\r\n\"" + Header2 + "\"\r\n\"" + Footer + "\"\r\n\"\"\r\n\"1\"\r\n\"0\"\r\n";

// Types `text` one character at a time, as an input method delivers it.
void type(QWidget* w, const QString& text) {
    // Each character goes as a press and release with Key_unknown and the character as text, so
    // the line edit handles it as typed input rather than through setText.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void flushDeletes() {
    // Runs pending deferred deletions now, so a window that closed or was discarded is really gone
    // before isLoaded() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFrmTitle : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so each one starts with no title window loaded.
    void cleanup() {
        Title::discard();
        flushDeletes();
    }

    void designTexts() {
        TestEnv env;
        frmTitle& w = Title::get();
        QCOMPARE(w.windowTitle(), QStringLiteral("TITLE"));
        QCOMPARE(w.lblTitle(0)->text(), QStringLiteral("Header:"));
        QCOMPARE(w.lblTitle(1)->text(), QStringLiteral("Footer:"));
        QCOMPARE(w.chkLPT()->text(), QStringLiteral("LPT1"));
        QCOMPARE(w.chkPrint()->text(), QStringLiteral("PRINT IN ROM"));
        QCOMPARE(w.cmdOK()->text(), QStringLiteral("&OK"));
        // Only the first title box uses a regular font; the other three are bold.
        QVERIFY(!w.txtTitle(0)->font().bold());
        for (int i = 1; i < 4; ++i)
            QVERIFY(w.txtTitle(i)->font().bold());
        // Top to bottom: header lines, then footer lines.
        for (int i = 1; i < 4; ++i)
            QVERIFY(w.txtTitle(i)->y() > w.txtTitle(i - 1)->y());
        // Loading the window through get() does not show it.
        QVERIFY(!w.isVisible());
    }

    void noFileLeavesEverythingClear() {
        TestEnv env;
        frmTitle& w = Title::get();
        for (int i = 0; i < 4; ++i)
            QVERIFY(w.txtTitle(i)->text().isEmpty());
        QVERIFY(!w.chkLPT()->isChecked());
        QVERIFY(!w.chkPrint()->isChecked());
    }

    // The window is first read at a ticket request: a FIFO of that name must
    // not stop the station there; it is named in the log and passed over.
    void fifoInPlaceOfTheFileIsPassedOver() {
        TestEnv env;
        QVERIFY(::mkfifo(QFile::encodeName(env.path("title.txt")).constData(), 0644) == 0);
        // QtTest fails the test unless a warning naming title.txt and FIFO is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("title\\.txt.*FIFO")));
        frmTitle& w = Title::get();
        for (int i = 0; i < 4; ++i)
            QVERIFY(w.txtTitle(i)->text().isEmpty());
    }

    void earlierFileShowsVietnameseAndIsWrittenBackUnchanged() {
        TestEnv env;
        env.writeFile("title.txt", Earlier);
        frmTitle& w = Title::get();
        QCOMPARE(w.txtTitle(0)->text(), QStringLiteral("Ngân hàng Ă Châu"));
        QCOMPARE(w.txtTitle(1)->text(), QStringLiteral("Chi nhánh Sài Gòn"));
        QCOMPARE(w.txtTitle(2)->text(), QStringLiteral("Cảm ơn quý khách"));
        QVERIFY(w.chkPrint()->isChecked());
        QVERIFY(!w.chkLPT()->isChecked());
        // Emptying the file first shows that OK writes the window's fields, not a copy of what was
        // read.
        env.writeFile("title.txt", "");
        // Goes through the button's click rather than calling cmdOK_Click directly, so the
        // button's wiring is covered too.
        w.cmdOK()->click();
        QCOMPARE(env.readFile("title.txt"), Earlier);
        flushDeletes();
        // OK also closes the window and deletes it.
        QVERIFY(!Title::isLoaded());
    }

    void everyByteSurvivesLoadAndSave() {
        TestEnv env;
        QByteArray all;
        // Every byte except 0, the quote, CR and LF: 252 bytes, split 200 and 52 across the first
        // two title lines.
        for (int b = 1; b < 256; ++b)
            if (b != '"' && b != '\r' && b != '\n') all += char(b);
        const QByteArray file =
            "\"" + all.left(200) + "\"\r\n\"" + all.mid(200) + "\"\r\n\"\"\r\n\"x\"\r\n\"0\"\r\n\"1\"\r\n";
        env.writeFile("title.txt", file);
        Title::get().cmdOK_Click();
        // The saved file must match byte for byte, so decoding into the boxes and encoding back
        // loses nothing.
        QCOMPARE(env.readFile("title.txt"), file);
    }

    // Lines longer than any title box of old are kept whole up to the loaders'
    // line limit, and written back as they were.
    void longLinesRoundTrip_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("328 bytes") << 328;
        QTest::newRow("at the limit") << int(tickets::MaxTitleLength);
    }
    void longLinesRoundTrip() {
        QFETCH(int, length);
        TestEnv env;
        QByteArray line;
        // The letters A to Z repeat, so any shift or cut in the line shows in the comparison.
        for (int i = 0; i < length; ++i)
            line += char('A' + i % 26);
        const QByteArray file =
            "\"" + line + "\"\r\n\"\"\r\n\"" + line.left(300) + "\"\r\n\"\"\r\n\"0\"\r\n\"1\"\r\n";
        env.writeFile("title.txt", file);
        frmTitle& w = Title::get();
        // The first box holds the whole line, not cut to any box width.
        QCOMPARE(w.txtTitle(0)->text().size(), length);
        QVERIFY(w.chkLPT()->isChecked());
        w.cmdOK_Click();
        QCOMPARE(env.readFile("title.txt"), file);
    }

    void okWritesTheSixLines() {
        TestEnv env;
        frmTitle& w = Title::get();
        w.txtTitle(0)->setText(QStringLiteral("Ngân hàng"));
        w.txtTitle(3)->setText(QStringLiteral("Hẹn gặp lại"));
        w.chkLPT()->setChecked(true);
        w.cmdOK_Click();
        // Titles are written quoted in the code page, blank boxes as empty quotes, then print 0
        // and LPT 1.
        QCOMPARE(
            env.readFile("title.txt"),
            QByteArray(
                "\"Ng\xA9n h\xB5ng\"\r\n\"\"\r\n\"\"\r\n\"H\xD1n g\xC6p l\xB9i\"\r\n\"0\"\r\n\"1\"\r\n"));
        // A successful save shows no message box.
        QVERIFY(env.boxes().shown.isEmpty());
    }

    void closeBoxKeepsTheFile() {
        TestEnv env;
        env.writeFile("title.txt", Earlier);
        frmTitle& w = Title::get();
        w.show();
        w.txtTitle(0)->setText(QStringLiteral("changed"));
        // Closing by the window's close box rather than OK saves nothing; the file keeps its
        // earlier bytes, and the next get() reloads from it.
        w.close();
        flushDeletes();
        QVERIFY(!Title::isLoaded());
        QCOMPARE(env.readFile("title.txt"), Earlier);
        QCOMPARE(Title::get().txtTitle(0)->text(), QStringLiteral("Ngân hàng Ă Châu"));
    }

    void typingRefusesWhatTheFileOrPrinterCannotCarry() {
        TestEnv env;
        frmTitle& w = Title::get();
        w.show();
        QLineEdit* box = w.txtTitle(1);
        box->setFocus();
        // A quote would end the quoted line early and € has no code-page byte, so both are dropped
        // as they are typed; the rest arrives unchanged.
        type(box, QStringLiteral("Sở \"Giao\" dịch €1"));
        QCOMPARE(box->text(), QStringLiteral("Sở Giao dịch 1"));
        // Decomposed input (e + circumflex + dot below) arrives composed.
        box->clear();
        type(box, QStringLiteral("ê\u0323"));
        QCOMPARE(box->text(), QStringLiteral("ệ"));
        w.cmdOK_Click();
        // Line index 1 of the saved file belongs to txtTitle(1); splitting on LF leaves its CR in
        // place.
        QCOMPARE(env.readFile("title.txt").split('\n').value(1), QByteArray("\"\xD6\"\r"));
    }

    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("lpt");
        QTest::newRow("empty") << QByteArray() << QStringList{"", "", "", ""} << false << false;
        QTest::newRow("two lines, no end")
            << QByteArray("\"A\"\r\n\"B") << QStringList{"A", "B", "", ""} << false << false;
        QTest::newRow("no quotes, LF only")
            << QByteArray("A\nB\nC\nD\n1\n1\n") << QStringList{"A", "B", "C", "D"} << true << true;
        // Only 1 checks a switch: yes and 7 leave both unchecked.
        QTest::newRow("bad switches") << QByteArray("\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"yes\"\r\n\"7\"\r\n")
                                      << QStringList{"", "", "", ""} << false << false;
        // Lone CR line ends work too, and a seventh line is ignored.
        QTest::newRow("CR only, extra lines")
            << QByteArray("\"a\"\r\"b\"\r\"c\"\r\"d\"\r\"1\"\r\"1\"\r\"x\"\r")
            << QStringList{"a", "b", "c", "d"} << true << true;
        // Text after a closing quote is dropped, and a line whose closing quote is missing is
        // still read to its end.
        QTest::newRow("text after the quotes")
            << QByteArray("\"a\" junk\r\n\"b\r\n") << QStringList{"a", "b", "", ""} << false << false;
    }
    void damagedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, texts);
        QFETCH(bool, print);
        QFETCH(bool, lpt);
        TestEnv env;
        env.writeFile("title.txt", file);
        frmTitle& w = Title::get();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w.txtTitle(i)->text(), texts[i]);
        QCOMPARE(w.chkPrint()->isChecked(), print);
        QCOMPARE(w.chkLPT()->isChecked(), lpt);
    }

    void hugeAndBinaryFilesLoadQuickly() {
        TestEnv env;
        // 8 MiB of mixed bytes with CR and LF replaced, so the whole file is one line.
        QByteArray noise(8 << 20, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((qint64(i) * 7919) % 251 + (i % 3 == 0 ? 0 : 1));
        noise.replace('\r', 'x').replace('\n', 'y');
        env.writeFile("title.txt", noise);
        QElapsedTimer t;
        t.start();
        frmTitle& w = Title::get();
        QVERIFY(t.elapsed() < 2000);
        // The single line fills at most MaxTitleLength characters of the first box; with no second
        // line, the second box stays empty.
        QVERIFY(w.txtTitle(0)->text().size() <= tickets::MaxTitleLength);
        QVERIFY(w.txtTitle(1)->text().isEmpty());
    }

    void saveFailureIsReportedAndTheWindowCloses() {
        TestEnv env;
        QDir(env.programDir()).mkdir("title.txt"); // a folder where the file should go
        frmTitle& w = Title::get();
        w.show();
        // With a folder in the way the save fails, and exactly one message box reports it, naming
        // the file.
        w.cmdOK()->click();
        QCOMPARE(env.boxes().shown.size(), 1);
        QVERIFY(env.boxes().shown[0].text.contains("title.txt"));
        flushDeletes();
        // The window is still deleted after a failed save.
        QVERIFY(!Title::isLoaded());
    }

    void readerSeesTheWindowLive() {
        TestEnv env;
        env.writeFile("title.txt", Earlier);
        tickets::FormTitleReader reader;
        // Creating the reader loads nothing; the window is loaded on the first read.
        QVERIFY(!Title::isLoaded());
        // The reader returns the title as code-page bytes, equal to the file's first line.
        QCOMPARE(reader.txtTitle(0), Header);
        QVERIFY(Title::isLoaded());
        QVERIFY(!Title::get().isVisible());
        QVERIFY(reader.chkPrint());
        QVERIFY(!reader.chkLPT());
        Title::get().chkLPT()->setChecked(true);
        Title::get().txtTitle(3)->setText(QStringLiteral("Xin chào"));
        // Reads follow the window's current state, so edits made after loading show up without a
        // save.
        QVERIFY(reader.chkLPT());
        // bottom2 is txtTitle(3) encoded into the code page.
        QCOMPARE(reader.titles().bottom2, QByteArray("Xin ch\xB5o"));
    }

    void codePageRoundTrip() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        // All 256 bytes decode to one character each and must encode back to the same bytes.
        const QString text = platform::tcvn3::decode(all);
        QCOMPARE(text.size(), 256);
        // value_or turns a failed encode into a mismatch that the comparison reports.
        QCOMPARE(platform::tcvn3::encode(text).value_or("failed"), all);
        QCOMPARE(platform::tcvn3::decode("\xA7\xAE\xA6\xAD\xF9"), QStringLiteral("ĐđƯưự"));
        QVERIFY(!platform::tcvn3::encode(QStringLiteral("Ự")).has_value()); // a capital with a tone mark
        QVERIFY(!platform::tcvn3::encode(QStringLiteral("€")).has_value());
        QVERIFY(!platform::tcvn3::canEncode(QChar(0xF7B5))); // private-use form of a byte that has a letter
    }
};

// A full QApplication, since these tests create widgets and send key events.
QTEST_MAIN(TestFrmTitle)
#include "tst_frmTitle.moc"
