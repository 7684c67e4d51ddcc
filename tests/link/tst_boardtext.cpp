/*
 * Tests the conversion of text into a display board's byte stream, where each character becomes
 * the byte '2', a colour digit, and then either the character itself or a code from the character
 * table. LoadVniCode reads that table, VNICode.mdx, as one entry per line, with line j standing
 * for code 27 + j. VniToBoard, LineToBoard and RtfToBoard then send the code VniLookup picks,
 * while TextToBoard sends bytes unchanged. Each test makes its own TestEnv, whose program folder
 * is where LoadVniCode looks when given no path, so the tables written by env.writeFile are the
 * ones loaded.
 */
#include "support/TestEnv.h"

#include "link/BoardText.h"

#include <QtTest>

#include <QTextCursor>
#include <QTextEdit>

using namespace bus;

namespace {

// Three zero bytes that RtfToBoard puts after every stream, so an empty document gives just these.
const QByteArray NULs(3, '\0');

// A small board character table: line j is the entry of code 27 + j.
QByteArray smallTable() {
    // Codes run 28..35, so in the expected streams below 0x1C is the VNI pair A+mark, 0x1D is U,
    // 0x1E is the space, 0x20 is B and 0x22 is D; code 31 "A" shadows code 35 in lookups.
    return QByteArray("A\xC0\r\n" // 28: a VNI letter, base and mark
                      "U\r\n"     // 29
                      " \r\n"     // 30
                      "A\r\n"     // 31
                      "B\r\n"     // 32
                      "C\r\n"     // 33
                      "D\r\n"     // 34
                      "A\r\n");   // 35: a second "A", never reached
}

// Writes the small table into the test's program folder and loads it; a failed load aborts the
// whole run with qFatal instead of failing one test.
BoardText loaded(TestEnv& env) {
    env.writeFile("VNICode.mdx", smallTable());
    BoardText board;
    if (!board.LoadVniCode()) qFatal("test table did not load");
    return board;
}

// A character format that sets only the foreground, unlike QTextCharFormat(), which sets no colour
// and gets colour digit 0 from RtfToBoard.
QTextCharFormat coloured(QColor colour) {
    QTextCharFormat f;
    f.setForeground(colour);
    return f;
}

} // namespace

class TstBoardText : public QObject {
    Q_OBJECT
private slots:
    void pushMsgKeepsTheNewestFirst();
    void textToBoard_data();
    void textToBoard();
    void textToBoardLimit();
    void vniColor();
    void loadReadsOneEntryPerLine();
    void loadLineEnds_data();
    void loadLineEnds();
    void load228LinesButNot229();
    void hugeOrEndlessTableIsNotReadWhole();
    void missingTableIsCreatedEmpty();
    void unreadableTableFails();
    void vniLookup_data();
    void vniLookup();
    void vniToBoard();
    void lineFeedEntryTakesTheLineBreak();
    void vniToBoardLimit();
    void lineForTheThirdBoard();
    void richTextRedWordLineBreakGreenWord();
    void richTextLineBreakTakesItsOwnColour();
    void richTextColoursAndBytes();
    void richTextEmpty();
    void colouredListLimit();
};

// BoardLines keeps the three newest messages, newest at index 0; a fourth push drops the oldest,
// and clearLines leaves three empty entries.
void TstBoardText::pushMsgKeepsTheNewestFirst() {
    BoardText board;
    board.PushMsg("A");
    board.PushMsg("B");
    board.PushMsg("C");
    QCOMPARE(board.BoardLines, (std::array<QByteArray, 3>{"C", "B", "A"}));
    board.PushMsg("D");
    QCOMPARE(board.BoardLines, (std::array<QByteArray, 3>{"D", "C", "B"}));
    board.clearLines();
    QCOMPARE(board.BoardLines, (std::array<QByteArray, 3>{}));
}

// TextToBoard prefixes each byte with '2' and the colour digit: 2 gives '2', 3 gives '3', and 0, 1
// and 5 all give red '1'. CR and LF go out bare without a prefix, and a CR alone gets no LF added,
// unlike in VniToBoard.
void TstBoardText::textToBoard_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("call text, colour 0 is red") << QByteArray("010 3") << 0
                                                << QByteArray("210211210"
                                                              "21 "
                                                              "213");
    QTest::newRow("colour 5 is red") << QByteArray("7") << 5 << QByteArray("217");
    QTest::newRow("green") << QByteArray("7") << 2 << QByteArray("227");
    QTest::newRow("yellow") << QByteArray("7") << 3 << QByteArray("237");
    QTest::newRow("CR alone, no LF added") << QByteArray("A\rB") << 1 << QByteArray("21A\r21B");
    QTest::newRow("CR LF as they are") << QByteArray("A\r\nB") << 2 << QByteArray("22A\r\n22B");
    QTest::newRow("high bytes are their own codes") << QByteArray("\xC0\xFF") << 1
                                                    << QByteArray("21\xC0"
                                                                  "21\xFF");
    QTest::newRow("empty") << QByteArray() << 1 << QByteArray();
}

void TstBoardText::textToBoard() {
    QFETCH(QByteArray, text);
    QFETCH(int, colour);
    QFETCH(QByteArray, expected);
    // Every row here is within the size limit, so each must give a stream.
    const std::optional<QByteArray> stream = BoardText::TextToBoard(text, quint8(colour));
    QVERIFY(stream);
    QCOMPARE(*stream, expected);
}

// TextListSize bytes are the most TextToBoard accepts; one more gives nullopt rather than a cut
// stream.
void TstBoardText::textToBoardLimit() {
    QVERIFY(BoardText::TextToBoard(QByteArray(BoardText::TextListSize, 'x'), 1));
    QVERIFY(!BoardText::TextToBoard(QByteArray(BoardText::TextListSize + 1, 'x'), 1));
}

// Colour indexes 0, 1 and 2 map to 255, 65280 and 65535; any other index, negative ones too, gives
// 0.
void TstBoardText::vniColor() {
    QCOMPARE(BoardText::VniColor(0), 255);
    QCOMPARE(BoardText::VniColor(1), 65280);
    QCOMPARE(BoardText::VniColor(2), 65535);
    QCOMPARE(BoardText::VniColor(3), 0);
    QCOMPARE(BoardText::VniColor(-1), 0);
}

void TstBoardText::loadReadsOneEntryPerLine() {
    TestEnv env;
    BoardText board = loaded(env);
    QCOMPARE(board.VniCode[28], QByteArray("A\xC0"));
    QCOMPARE(board.VniCode[29], QByteArray("U"));
    // Code 35 holds the second "A": loading keeps duplicates, and only the lookup prefers the
    // earlier one.
    QCOMPARE(board.VniCode[35], QByteArray("A"));
    QCOMPARE(board.VniCode[36], QByteArray());
    QCOMPARE(board.VniCode[27], QByteArray());
}

// A CR ends a line whether or not a LF follows, a LF not after a CR stays inside the entry, and a
// final line end starts no new line; a "" third entry means the file held only two lines.
void TstBoardText::loadLineEnds_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b", ""};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QList<QByteArray>{"a", "b", ""};
    QTest::newRow("a lone LF ends no line")
        << QByteArray("a\nb\n\r\nc") << QList<QByteArray>{"a\nb\n", "c", ""};
    QTest::newRow("LF alone is an entry") << QByteArray("x\r\n\n\r\ny") << QList<QByteArray>{"x", "\n", "y"};
    QTest::newRow("last line without an end") << QByteArray("a\r\nb") << QList<QByteArray>{"a", "b", ""};
    QTest::newRow("empty lines are empty entries")
        << QByteArray("\r\n\r\nc\r\n") << QList<QByteArray>{"", "", "c"};
    QTest::newRow("CR CR is two lines") << QByteArray("a\r\rc") << QList<QByteArray>{"a", "", "c"};
}

void TstBoardText::loadLineEnds() {
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, entries);
    TestEnv env;
    env.writeFile("VNICode.mdx", file);
    BoardText board;
    QVERIFY(board.LoadVniCode());
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(board.VniCode[28 + i], entries[i]);
}

// Codes 28..255 take exactly 228 lines; a 229th line, even an empty one or one without a line end,
// makes the load fail.
void TstBoardText::load228LinesButNot229() {
    TestEnv env;
    QByteArray file;
    for (int k = 28; k <= 255; ++k)
        file += "e" + QByteArray::number(k) + "\r\n";
    env.writeFile("VNICode.mdx", file);
    BoardText board;
    QVERIFY(board.LoadVniCode());
    QCOMPARE(board.VniCode[28], QByteArray("e28"));
    QCOMPARE(board.VniCode[255], QByteArray("e255"));

    env.writeFile("VNICode.mdx", file + "extra");
    BoardText more;
    QVERIFY(!more.LoadVniCode());
    // An empty 229th line is a line too.
    env.writeFile("VNICode.mdx", file + "\r\n");
    QVERIFY(!more.LoadVniCode());
}

// The loader stops at the first byte past its 228 lines, and never reads more
// than a table can hold: an endless file neither hangs nor fills memory.
void TstBoardText::hugeOrEndlessTableIsNotReadWhole() {
    TestEnv env;
    // /dev/zero has no line end and no end at all, so this load finishes only because the loader
    // caps what it reads; 2 s bounds the check.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), env.path("VNICode.mdx")));
    BoardText endless;
    QElapsedTimer t;
    t.start();
    QVERIFY(!endless.LoadVniCode());
    QVERIFY(t.elapsed() < 2000);

    // A long entry is kept only in part; it matches no lookup either way.
    QFile::remove(env.path("VNICode.mdx"));
    // A 100000-byte first line is cut to MaxKeptEntry bytes, and the line after it is still read
    // as code 29.
    env.writeFile("VNICode.mdx", QByteArray(100000, 'q') + "\r\nq\r\n");
    BoardText longEntry;
    QVERIFY(longEntry.LoadVniCode());
    QCOMPARE(longEntry.VniCode[28], QByteArray(BoardText::MaxKeptEntry, 'q'));
    QCOMPARE(longEntry.VniCode[29], QByteArray("q"));
}

void TstBoardText::missingTableIsCreatedEmpty() {
    TestEnv env;
    BoardText board;
    QVERIFY(board.LoadVniCode());
    QVERIFY(QFile::exists(env.path("VNICode.mdx")));
    QCOMPARE(env.readFile("VNICode.mdx"), QByteArray());
    for (int k = 28; k <= 255; ++k)
        QVERIFY(board.VniCode[k].isEmpty());
    // Without a table every character that is not a printable pair becomes a space.
    QCOMPARE(*board.VniToBoard("AB C", 2), QByteArray("22A"
                                                      "22 "
                                                      "22 "
                                                      "22 "));
}

// A folder where the table file should be, and a path in a folder that does not exist, both make
// LoadVniCode fail.
void TstBoardText::unreadableTableFails() {
    TestEnv env;
    QDir(env.programDir()).mkdir("VNICode.mdx");
    BoardText board;
    QVERIFY(!board.LoadVniCode());
    QVERIFY(!board.LoadVniCode(env.path("no such folder/VNICode.mdx")));
}

// VniLookup first checks the first two characters as a pair: if both are printable, the first
// stands for itself with length 1. Otherwise it searches the table for a two-character entry, then
// for the first character alone. A match at the text's last character reports length 2, as the
// rows for "U" and "A" show, and space and tilde do not count as printable.
void TstBoardText::vniLookup_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    QTest::newRow("printable pair: the first stands for itself") << QByteArray("AB") << true << int('A') << 1;
    QTest::newRow("tilde is not printable here") << QByteArray("B~") << true << 32 << 1;
    QTest::newRow("A and a space: pair missing, A alone found") << QByteArray("A ") << true << 31 << 1;
    QTest::newRow("Z and a space: nothing") << QByteArray("Z ") << false << -1 << -1;
    QTest::newRow("one character with an entry reports length 2") << QByteArray("U") << true << 29 << 2;
    QTest::newRow("two-character entry") << QByteArray("A\xC0U") << true << 28 << 2;
    QTest::newRow("space found in the table") << QByteArray(" X") << true << 30 << 1;
    QTest::newRow("first equal entry wins") << QByteArray("A") << true << 31 << 2;
    QTest::newRow("empty text") << QByteArray() << false << -1 << -1;
    QTest::newRow("line feed without an entry") << QByteArray("\nC") << false << -1 << -1;
}

void TstBoardText::vniLookup() {
    QFETCH(QByteArray, text);
    QFETCH(bool, found);
    QFETCH(int, code);
    QFETCH(int, length);
    TestEnv env;
    const BoardText board = loaded(env);
    // 0xEE and -1 are sentinels, so a failed lookup must leave both outputs untouched.
    quint8 gotCode = 0xEE;
    int gotLength = -1;
    QCOMPARE(board.VniLookup(text, gotCode, gotLength), found);
    if (found) {
        QCOMPARE(int(gotCode), code);
        QCOMPARE(gotLength, length);
    } else {
        // Left as they were.
        QCOMPARE(gotCode, quint8(0xEE));
        QCOMPARE(gotLength, -1);
    }
}

// In "AB\r\nCD", B before the CR is no printable pair, so it goes through the table as entry 32
// (0x20), and the final D as entry 34 (0x22).
void TstBoardText::vniToBoard() {
    TestEnv env;
    const BoardText board = loaded(env);
    // "LAÀU" in VNI: L, the letter A+mark as one board character, U (the last character, by the table).
    QCOMPARE(*board.VniToBoard("LA\xC0U", 0), QByteArray("21L"
                                                         "21\x1C"
                                                         "21\x1D"));
    QCOMPARE(*board.VniToBoard("LA\xC0U", 3), QByteArray("23L"
                                                         "23\x1C"
                                                         "23\x1D"));
    // A CR gets its LF; the LF of a CR LF is then looked up like any character: a space.
    QCOMPARE(*board.VniToBoard("AB\r\nCD", 2), QByteArray("22A"
                                                          "22\x20"
                                                          "\r\n"
                                                          "22 "
                                                          "22C"
                                                          "22\x22"));
    // A character that the table does not hold becomes a space.
    QCOMPARE(*board.VniToBoard("Z\xF0", 1), QByteArray("21 "
                                                       "21 "));
}

// This table maps a lone LF to code 29, so the LF after the CR is sent as 0x1D with its own prefix
// instead of the space it becomes with smallTable.
void TstBoardText::lineFeedEntryTakesTheLineBreak() {
    TestEnv env;
    env.writeFile("VNICode.mdx", "A\r\n\n\r\nB\r\n"); // 28 "A", 29 LF alone, 30 "B"
    BoardText board;
    QVERIFY(board.LoadVniCode());
    QCOMPARE(*board.VniToBoard("A\r\nB", 1), QByteArray("21\x1C"
                                                        "\r\n"
                                                        "21\x1D"
                                                        "21\x1E"));
}

// Limits count board entries rather than input bytes: TextListSize letters fit, but TextListSize -
// 1 letters plus a CR, which turns into CR LF, go over.
void TstBoardText::vniToBoardLimit() {
    TestEnv env;
    const BoardText board = loaded(env);
    QVERIFY(board.VniToBoard(QByteArray(BoardText::TextListSize, 'A'), 1));
    QVERIFY(!board.VniToBoard(QByteArray(BoardText::TextListSize + 1, 'A'), 1));
    // A line break is two entries.
    QVERIFY(!board.VniToBoard(QByteArray(BoardText::TextListSize - 1, 'A') + "\r", 1));
}

// Both lines here come out red. Characters before the word holding a VNI byte are sent plainly, so
// the space in "12 " stays a space even though the table holds a space entry (0x1E).
void TstBoardText::lineForTheThirdBoard() {
    TestEnv env;
    const BoardText board = loaded(env);
    QCOMPARE(*board.LineToBoard("010 3"), QByteArray("210211210"
                                                     "21 "
                                                     "213"));
    // Before the VNI word plain, from it on through the table; both red.
    QCOMPARE(*board.LineToBoard("12 LA\xC0U"), QByteArray("211212"
                                                          "21 "
                                                          "21L"
                                                          "21\x1C"
                                                          "21\x1D"));
    // The size limit holds with or without a VNI word after the plain part.
    QVERIFY(!board.LineToBoard(QByteArray(BoardText::TextListSize + 1, '1')));
    QVERIFY(!board.LineToBoard(QByteArray(BoardText::TextListSize + 1, '1') + "LA\xC0U"));
}

// The block break becomes CR LF followed by a space in the break's own colour (red here), and the
// green text then gets digit 2.
void TstBoardText::richTextRedWordLineBreakGreenWord() {
    TestEnv env;
    const BoardText board = loaded(env);
    QTextEdit box;
    QTextCursor cursor(box.document());
    cursor.insertText("AB", coloured(Qt::red));
    cursor.insertBlock(QTextBlockFormat(), coloured(Qt::red));
    cursor.insertText("CD", coloured(Qt::green));
    const std::optional<QByteArray> stream = board.RtfToBoard(*box.document());
    QVERIFY(stream);
    QCOMPARE(*stream, QByteArray("21A"
                                 "21\x20"
                                 "\r\n"
                                 "21 "
                                 "22C"
                                 "22\x22") +
                          NULs);
}

// The space after CR LF takes the colour of the block break's format, yellow '3', not the colour
// of the text around it.
void TstBoardText::richTextLineBreakTakesItsOwnColour() {
    TestEnv env;
    const BoardText board = loaded(env);
    QTextEdit box;
    QTextCursor cursor(box.document());
    cursor.insertText("AB", coloured(Qt::red));
    cursor.insertBlock(QTextBlockFormat(), coloured(Qt::yellow));
    cursor.insertText("CD", coloured(Qt::red));
    QCOMPARE(*board.RtfToBoard(*box.document()), QByteArray("21A"
                                                            "21\x20"
                                                            "\r\n"
                                                            "23 "
                                                            "21C"
                                                            "21\x22") +
                                                     NULs);
}

// U is followed by C here, so "UC" is a printable pair and U goes out as itself, not as entry 29;
// the unformatted D also gets digit 0.
void TstBoardText::richTextColoursAndBytes() {
    TestEnv env;
    const BoardText board = loaded(env);
    QTextEdit box;
    QTextCursor cursor(box.document());
    // Characters U+0080..U+00FF are the VNI bytes; a colour that is none of the three gives 0.
    cursor.insertText(QString::fromLatin1("LA\xC0U"), coloured(Qt::yellow));
    cursor.insertText("CC", coloured(Qt::blue));
    cursor.insertText("D", QTextCharFormat());
    QCOMPARE(*board.RtfToBoard(*box.document()), QByteArray("23L"
                                                            "23\x1C"
                                                            "23U"
                                                            "20C"
                                                            "20C"
                                                            "20\x22") +
                                                     NULs);
}

// An empty document still yields a stream: just the three NULs.
void TstBoardText::richTextEmpty() {
    TestEnv env;
    const BoardText board = loaded(env);
    QTextEdit box;
    QCOMPARE(*board.RtfToBoard(*box.document()), NULs);
}

// RtfListSize characters with one colour each fit, and one more is refused. The colour list is one
// longer than the text in both calls, so only the text length decides.
void TstBoardText::colouredListLimit() {
    TestEnv env;
    const BoardText board = loaded(env);
    const QList<qint32> red(BoardText::RtfListSize + 1, 255);
    QVERIFY(board.colouredToBoard(QByteArray(BoardText::RtfListSize, 'A'), red));
    QVERIFY(!board.colouredToBoard(QByteArray(BoardText::RtfListSize + 1, 'A'), red));
}

// QTEST_MAIN rather than the GUI-less main, because the rich-text tests build a QTextEdit, a
// widget that needs a QApplication.
QTEST_MAIN(TstBoardText)
#include "tst_boardtext.moc"
