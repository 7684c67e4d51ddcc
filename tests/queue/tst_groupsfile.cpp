/*
 * Checks the groups, second groups and stair file formats byte for byte. writeGroupsFile,
 * writeSecondGroupsFile and writeStairFile turn values into CRLF-ended lines. The matching read
 * functions take those lines back, split here by linesOf or read from disk by readSettingsLines.
 * The tests cover round trips, the two-character item rule, damaged and oversized input, names
 * that are not regular files, and saveSettingsFile, which reports a failed write in a message box
 * and keeps a link a link. Tests that touch the disk work in a TestEnv folder.
 */
#include "queue/GroupsFile.h"
#include "queue/SettingsText.h"
#include "queue/StairFile.h"

#include "support/LinkedFile.h"
#include "support/TestEnv.h"

#include <QtTest>

#include <sys/stat.h>

using namespace queue;

namespace {

// Ends every line, the last one included, with CRLF, so the number of '\n' in the result equals
// the number of lines.
QByteArray crlf(const QByteArrayList& lines) {
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

// Undoes crlf: it splits on LF, drops the empty piece after the final LF and chops a trailing CR,
// so LF-only text splits the same way.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    return lines;
}

// The groups of the worked example: key 1 by counters 1 and 2, key 2 by 3 and
// 4, transfer group 1 with counters 1 and 2 and key "1", LEFT 1 and 2, RIGHT
// 3 and 4, transfer direct on, sort off, 3 digits.
GroupsValues example() {
    GroupsValues v;
    v.cboTables[0] = {"01", "02"};
    v.cboTables[1] = {"03", "04"};
    v.cboDirect[0] = {"01", "02"};
    // cboDR indexes 0 to 3 are UP, DOWN, LEFT and RIGHT, so 2 and 3 are the LEFT and RIGHT lists.
    v.cboDR[2] = {"01", "02"};
    v.cboDR[3] = {"03", "04"};
    v.txtNumInDirect[0] = "1";
    v.txtTable[0] = "1";
    v.chkDirect = true;
    // The first choice set means 3 digits.
    v.optLenNum = {true, false};
    return v;
}

QByteArray exampleFile() {
    QByteArrayList l;
    l << "1"
      << "\"0102\""
      << "1"
      << "\"0304\"";
    for (int k = 3; k <= 20; ++k)
        l << "-1"
          << "\"\"";
    l << "1"
      << "\"0102\"";
    for (int g = 2; g <= 7; ++g)
        l << "-1"
          << "\"\"";
    l << "-1"
      << "\"\""
      << "-1"
      << "\"\""
      << "1"
      << "\"0102\""
      << "1"
      << "\"0304\"";
    // Seven txtNumInDirect lines (62 to 68): the first is "1" and the other six keep their default
    // "10".
    l << "\"1\"";
    for (int g = 2; g <= 7; ++g)
        l << "\"10\"";
    l << "\"1\"";
    for (int i = 0; i < 6 + 7; ++i)
        l << "\"\"";
    l << "\"1\""
      << "\"0\""
      << "\"True\""
      << "\"False\"";
    return crlf(l);
}

} // namespace

class TstGroupsFile : public QObject {
    Q_OBJECT
private slots:
    void groupsExampleByteForByte();
    void secondGroupsExample();
    void itemsAreWrittenAsTwoCharacters_data();
    void itemsAreWrittenAsTwoCharacters();
    void headLargerThanItsText();
    void loadedItemsAreSorted();
    void noFileValues();
    void optionsAreOneChoice();
    void damagedGroupsFiles_data();
    void damagedGroupsFiles();
    void hugeAndEndlessFiles();
    void namesThatAreNoFilesAreNotRead();
    void stairFile();
    void stairDamaged();
    void quotesCannotBreakALine();
    void unwritableFileIsReported();
    void fileThatIsALinkStaysALink_data();
    void fileThatIsALinkStaysALink();
};

void TstGroupsFile::groupsExampleByteForByte() {
    // Besides matching the bytes, the '\n' count must equal GroupsFileLines, and reading the lines
    // back must give the same values.
    const QByteArray bytes = writeGroupsFile(example());
    QCOMPARE(bytes, exampleFile());
    QCOMPARE(bytes.count('\n'), GroupsFileLines);
    QCOMPARE(readGroupsFile(linesOf(bytes)), example());
}

// The second groups file holds only the 20 key lists, 40 lines; one item per key gives head 0.
void TstGroupsFile::secondGroupsExample() {
    SecondGroupsValues v;
    v.cboTables[0] = {"03"};
    v.cboTables[1] = {"01"};
    QByteArrayList l{"0", "\"03\"", "0", "\"01\""};
    for (int k = 3; k <= 20; ++k)
        l << "-1"
          << "\"\"";
    const QByteArray bytes = writeSecondGroupsFile(v);
    QCOMPARE(bytes, crlf(l));
    QCOMPARE(bytes.count('\n'), SecondGroupsFileLines);
    QCOMPARE(readSecondGroupsFile(linesOf(bytes)), v);
}

// Items shorter than two characters are left-padded with '0' ("1" to "01", "" to "00", "A" to
// "0A"), and longer ones keep their last two ("123" to "23"). Items are written in the given order
// and come back sorted.
void TstGroupsFile::itemsAreWrittenAsTwoCharacters_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("reloaded");
    QTest::newRow("empty list") << QStringList{} << QByteArray("-1") << QByteArray("\"\"") << QStringList{};
    QTest::newRow("one item") << QStringList{"1"} << QByteArray("0") << QByteArray("\"01\"")
                              << QStringList{"01"};
    QTest::newRow("5, 123, empty") << QStringList{"", "123", "5"} << QByteArray("2")
                                   << QByteArray("\"002305\"") << QStringList{"00", "05", "23"};
    QTest::newRow("A") << QStringList{"A"} << QByteArray("0") << QByteArray("\"0A\"") << QStringList{"0A"};
}

void TstGroupsFile::itemsAreWrittenAsTwoCharacters() {
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, reloaded);
    SecondGroupsValues v;
    v.cboTables[4] = typed;
    const QByteArray bytes = writeSecondGroupsFile(v);
    const QList<QByteArray> lines = linesOf(bytes);
    QCOMPARE(lines[8], head);
    QCOMPARE(lines[9], text);
    QCOMPARE(readSecondGroupsFile(lines).cboTables[4], reloaded);
}

void TstGroupsFile::headLargerThanItsText() {
    // A head of 2 promises three items but the text holds two, so the read adds an empty item,
    // which writes back as "00".
    QList<QByteArray> lines{"2", "\"0102\""};
    const SecondGroupsValues v = readSecondGroupsFile(lines);
    QCOMPARE(v.cboTables[0], (QStringList{"", "01", "02"})); // the empty item sorts first
    QCOMPARE(linesOf(writeSecondGroupsFile(v))[1], QByteArray("\"000102\""));
    // An odd-length text gives a one-character item.
    QCOMPARE(readSecondGroupsFile({"1", "\"010\""}).cboTables[0], (QStringList{"0", "01"}));
}

void TstGroupsFile::loadedItemsAreSorted() {
    const SecondGroupsValues v = readSecondGroupsFile({"3", "\"05010301\""});
    QCOMPARE(v.cboTables[0], (QStringList{"01", "01", "03", "05"}));
    // Comparison is by text: "1" sorts after "05", so it goes at the end, index 2. The duplicate
    // "01" items above are both kept.
    QCOMPARE(sortedInsertPosition({"01", "05"}, "03"), 1);
    QCOMPARE(sortedInsertPosition({"01", "05"}, "1"), 2);
}

void TstGroupsFile::noFileValues() {
    const GroupsValues v;
    for (const QStringList& l : v.cboTables)
        QVERIFY(l.isEmpty());
    // Without a file, the first print key starts at "9" and the others at "10"; reading no lines
    // gives exactly these defaults.
    QCOMPARE(v.txtNumInDirect, (std::array<QString, 7>{"9", "10", "10", "10", "10", "10", "10"}));
    QVERIFY(!v.chkDirect && !v.chkSort && !v.optLenNum[0] && !v.optLenNum[1]);
    QCOMPARE(readGroupsFile({}), v);
}

void TstGroupsFile::optionsAreOneChoice() {
    QList<QByteArray> lines = linesOf(exampleFile());
    lines[85] = "\"True\"";
    lines[86] = "\"True\"";
    QCOMPARE(readGroupsFile(lines).optLenNum, (std::array<bool, 2>{false, true}));
    lines[85] = "\"False\"";
    lines[86] = "\"False\"";
    QCOMPARE(readGroupsFile(lines).optLenNum, (std::array<bool, 2>{false, false}));
}

// Each damaged file loads as far as it goes; the values that could not be
// read keep what the window has without a file.
void TstGroupsFile::damagedGroupsFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("key1");
    QTest::addColumn<QStringList>("key2");
    QTest::addColumn<QString>("printKey1");
    QTest::addColumn<bool>("direct");
    const QByteArray good = exampleFile();
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{} << "9" << false;
    // The cut falls just before key 2's text, so key 2 has a head but nothing to read and stays
    // empty, and txtNumInDirect[0] keeps "9".
    QTest::newRow("cut after key 1") << good.left(good.indexOf("\"0304\"")) << QStringList{"01", "02"}
                                     << QStringList{} << "9" << false;
    QTest::newRow("cut inside the options")
        << good.left(good.size() - 20) << QStringList{"01", "02"} << QStringList{"03", "04"} << "1" << true;
    // A head that does not parse, "x" or "-5", loses only key 1's list; key 2 and everything after
    // still load.
    QByteArray garbageHead = good;
    garbageHead.replace(0, 1, "x");
    QTest::newRow("garbage head") << garbageHead << QStringList{} << QStringList{"03", "04"} << "1" << true;
    QByteArray negative = good;
    negative.replace(0, 1, "-5");
    QTest::newRow("head -5") << negative << QStringList{} << QStringList{"03", "04"} << "1" << true;
    QByteArray lf = good;
    lf.replace("\r\n", "\n");
    QTest::newRow("LF line ends") << lf << QStringList{"01", "02"} << QStringList{"03", "04"} << "1" << true;
    QByteArray noQuote = good;
    // Each of the two texts now has only one quote, yet both still load, so an unclosed quote does
    // not swallow the lines after it.
    noQuote.replace("\"0102\"\r\n1\r\n\"0304\"", "\"0102\r\n1\r\n0304\"");
    QTest::newRow("missing quotes") << noQuote << QStringList{"01", "02"} << QStringList{"03", "04"} << "1"
                                    << true;
    // Nine bytes of noise, with a lone quote and mixed line ends, load nothing, and every value
    // keeps its default.
    QTest::newRow("binary noise") << QByteArray("\x00\xff\"\x01\r\r\n\n\xfe", 9) << QStringList{}
                                  << QStringList{} << "9" << false;
}

void TstGroupsFile::damagedGroupsFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, key1);
    QFETCH(QStringList, key2);
    QFETCH(QString, printKey1);
    QFETCH(bool, direct);
    TestEnv env;
    env.writeFile("groups.txt", bytes);
    // Asking for GroupsFileLines lines, the read succeeds even for an empty file; only what it
    // returns is damaged.
    const auto lines = readSettingsLines(env.path("groups.txt"), GroupsFileLines);
    QVERIFY(lines);
    const GroupsValues v = readGroupsFile(*lines);
    QCOMPARE(v.cboTables[0], key1);
    QCOMPARE(v.cboTables[1], key2);
    QCOMPARE(v.txtNumInDirect[0], printKey1);
    QCOMPARE(v.chkDirect, direct);
}

void TstGroupsFile::hugeAndEndlessFiles() {
    TestEnv env;
    // A head of 100000 fills no more than the list's limit.
    QCOMPARE(readSecondGroupsFile({"100000", "\"0102\""}).cboTables[0].size(), MaxListItems);
    // A head of INT_MAX is capped the same way, and INT_MIN, below -1, gives an empty list.
    QCOMPARE(readSecondGroupsFile({"2147483647", "\"01\""}).cboTables[0].size(), MaxListItems);
    QVERIFY(readSecondGroupsFile({"-2147483648", "\"01\""}).cboTables[0].isEmpty());

    // A 1 MB first line is passed over as far as memory goes; the lines after it still count.
    QByteArray bytes = "1\r\n\"" + QByteArray(1 << 20, '7') + "\"\r\n0\r\n\"03\"\r\n";
    env.writeFile("Secgroups.txt", bytes);
    auto lines = readSettingsLines(env.path("Secgroups.txt"), SecondGroupsFileLines);
    QVERIFY(lines);
    // All four lines are kept, the long one cut to MaxSettingsLine; its head 1 still yields two
    // "77" items from the sevens that remain.
    QCOMPARE(lines->size(), 4);
    QVERIFY((*lines)[1].size() <= MaxSettingsLine);
    const SecondGroupsValues v = readSecondGroupsFile(*lines);
    QCOMPARE(v.cboTables[0], (QStringList{"77", "77"}));
    QCOMPARE(v.cboTables[1], QStringList{"03"});

    // Lines beyond what the format needs are not read, and a file larger
    // than any settings file is read only so far.
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "0\r\n";
    env.writeFile("Secgroups.txt", many);
    QCOMPARE(readSettingsLines(env.path("Secgroups.txt"), SecondGroupsFileLines)->size(),
             SecondGroupsFileLines);
    // A file larger than MaxSettingsFileBytes with no line end comes back as one line.
    env.writeFile("Secgroups.txt", QByteArray(MaxSettingsFileBytes + 4096, 'x'));
    lines = readSettingsLines(env.path("Secgroups.txt"), SecondGroupsFileLines);
    QCOMPARE(lines->size(), 1);
    // A missing file gives no result at all, unlike an empty file.
    QVERIFY(!readSettingsLines(env.path("missing.txt"), 3));
}

// Read at the first routed call: neither a FIFO nor a folder of that name may
// stop the station there; each is named in the log and read as no file.
void TstGroupsFile::namesThatAreNoFilesAreNotRead() {
    TestEnv env;
    QVERIFY(::mkfifo(QFile::encodeName(env.path("groups.txt")).constData(), 0644) == 0);
    QVERIFY(QDir().mkdir(env.path("Secgroups.txt")));
    // ignoreMessage expects one warning per name, naming the file and whether it is a FIFO or a
    // folder; a warning that does not come fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("groups\\.txt.*FIFO")));
    QVERIFY(!readSettingsLines(env.path("groups.txt"), GroupsFileLines));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Secgroups\\.txt.*folder")));
    QVERIFY(!readSettingsLines(env.path("Secgroups.txt"), SecondGroupsFileLines));
}

void TstGroupsFile::stairFile() {
    FloorTexts floors;
    floors[1] = "3";
    floors[2] = "12";
    const QByteArray bytes = writeStairFile(floors);
    // Each of the 44 floors takes two characters, 88 between the quotes, plus two quotes and CRLF:
    // 92 bytes.
    QCOMPARE(bytes.size(), 1 + 88 + 1 + 2);
    // "3" is written right-aligned as " 3", and an empty floor as two spaces.
    QCOMPARE(bytes, "\"" +
                        QByteArray("  "
                                   " 3"
                                   "12") +
                        QByteArray(82, ' ') + "\"\r\n");
    FloorTexts back;
    readStairFile(linesOf(bytes), back);
    QCOMPARE(back[1], QString(" 3")); // comes back right-aligned
    QCOMPARE(back[2], QString("12"));
    QCOMPARE(back[0], QString("  "));
    QCOMPARE(writeStairFile(FloorTexts{}), "\"" + QByteArray(88, ' ') + "\"\r\n");
}

void TstGroupsFile::stairDamaged() {
    FloorTexts f;
    // Filling with "x" shows which boxes a read leaves alone.
    f.fill("x");
    readStairFile({}, f); // no line: boxes keep what they had
    QCOMPARE(f[0], QString("x"));
    // After the opening quote the text is read two characters at a time; floors the text does not
    // reach are emptied, not kept.
    readStairFile({"\" 1 2 3"}, f); // short value, missing closing quote
    QCOMPARE(f[0], QString(" 1"));
    QCOMPARE(f[2], QString(" 3"));
    QCOMPARE(f[3], QString());
    QCOMPARE(f[43], QString());
    // Without an opening quote the text is taken from its first character.
    readStairFile({"garbage without quotes"}, f);
    QCOMPARE(f[0], QString("ga"));
}

void TstGroupsFile::quotesCannotBreakALine() {
    // Quotes, CR and LF become '?', so a value stays on its one quoted line. Each character is one
    // byte, 'é' as E9 as in Latin-1, and characters Latin-1 cannot hold, such as 'ầ', become '?'.
    QCOMPARE(quotedLine(QStringLiteral("a\"b\r\nc")), QByteArray("\"a?b??c\"\r\n"));
    QCOMPARE(quotedLine(QStringLiteral("Lầu")), QByteArray("\"L?u\"\r\n"));
    QCOMPARE(quotedLine(QStringLiteral("é")), QByteArray("\"\xe9\"\r\n"));
}

void TstGroupsFile::unwritableFileIsReported() {
    TestEnv env;
    QDir(env.programDir()).mkdir("groups.txt"); // a folder in the file's place
    // A folder in place of groups.txt makes the save fail and shows one box naming the file in
    // quotes; the later good save adds no box.
    QVERIFY(!saveSettingsFile("groups.txt", "x"));
    QCOMPARE(env.boxes().shown.size(), 1);
    QVERIFY(env.boxes().shown[0].text.contains("\"groups.txt\""));
    QVERIFY(saveSettingsFile("stair.txt", "y"));
    QCOMPARE(env.readFile("stair.txt"), QByteArray("y"));
    QCOMPARE(env.boxes().shown.size(), 1);
}

void TstGroupsFile::fileThatIsALinkStaysALink_data() {
    // LinkedFile supplies the rows, one per kind of link.
    LinkedFile::addRows();
}

// A setup file that is a link (one file for two program folders, say) is a
// link after a save, and its target holds what was saved.
void TstGroupsFile::fileThatIsALinkStaysALink() {
    QFETCH(LinkedFile::Kind, kind);
    TestEnv env;
    QTemporaryDir elsewhere;
    const LinkedFile file(kind, env.path("groups.txt"), elsewhere.path(), "old");
    GroupsValues v = example();
    // Saving twice means the second save goes over a link already rewritten once. After each save,
    // changed() reports nothing and the target holds the new bytes.
    for (const bool direct : {false, true}) {
        v.chkDirect = direct;
        QVERIFY(saveSettingsFile("groups.txt", writeGroupsFile(v)));
        QVERIFY2(file.changed().isEmpty(), qPrintable(file.changed()));
        QCOMPARE(file.targetBytes(), writeGroupsFile(v));
    }
    // A read through the link returns the last saved values, and no message box was shown.
    QCOMPARE(readGroupsFile(*readSettingsLines(env.path("groups.txt"), GroupsFileLines)), v);
    QVERIFY(env.boxes().shown.isEmpty());
}

QTEST_GUILESS_MAIN(TstGroupsFile)
#include "tst_groupsfile.moc"
