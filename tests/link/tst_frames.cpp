/*
 * Checks the frame builders byte for byte: BuildFrame for fixed-length command and poll frames,
 * AskCpuData and KeyStatus for shaping poll data, TextFrameBytes for text frames without a check,
 * and LongBody with BuildLongFrame for board frames. A command frame is STX, two hex address
 * digits, a two-character code, nine data characters, a two-hex-digit check and ETX. So the data
 * starts at offset 5 and the check at offset 14. No port or event loop is involved.
 */
#include "link/Frames.h"

#include <QtTest>

using namespace bus;

namespace {
// Wraps the printable middle in STX and ETX so the tables can spell out only that middle.
QByteArray framed(const QByteArray& inner) {
    return STX + inner + ETX;
}
} // namespace

class TstFrames : public QObject {
    Q_OBJECT
private slots:
    void commandFrames_data();
    void commandFrames();
    void keyStatus_data();
    void keyStatus();
    void pollData_data();
    void pollData();
    void longDataKeepsItsLastNineCharacters();
    void checkIsZeroWhenTheSumIsAMultipleOf256();
    void textFrame();
    void boardFrames_data();
    void boardFrames();
    void boardFramePaddingAndOddHeaders();
};

// Polls and commands as they go on the wire, byte for byte.
void TstFrames::commandFrames_data() {
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    // The check is the byte sum of the thirteen characters between STX and check, negated modulo
    // 256: 01EE000000000 sums to 667, 667 mod 256 is 155, and 256 - 155 = 101, written 65.
    QTest::newRow("poll counter 1") << 0x01 << QByteArray("EE") << AskCpuData("0000")
                                    << framed("01EE000000000"
                                              "65");
    // AskCpuData pads F121F3 to seven characters as F121F30, and BuildFrame left-pads that with 0
    // to nine, giving 00F121F30.
    QTest::newRow("poll FF 12/3") << 0xFF << QByteArray("EE") << AskCpuData("F121F3")
                                  << framed("FFEE00F121F30"
                                            "07");
    QTest::newRow("poll AA FF02F0") << 0xAA << QByteArray("EE") << AskCpuData("FF02F0")
                                    << framed("AAEE00FF02F00"
                                              "00");
    // Data that is already nine characters long goes in unchanged.
    QTest::newRow("E5 0012 to counter 2") << 0x02 << QByteArray("E5") << QByteArray("000000012")
                                          << framed("02E5000000012"
                                                    "71");
    QTest::newRow("E3 to counter 3") << 0x03 << QByteArray("E3") << QByteArray("0000")
                                     << framed("03E3000000000"
                                               "75");
    // The key status table of the polling loop.
    QTest::newRow("FF key1 12/3") << 0xFF << QByteArray("EE") << AskCpuData(KeyStatus(1, 12, 3))
                                  << framed("FFEE00F121F30"
                                            "07");
    // Same data as the FF row; only the address, and with it the check, differs.
    QTest::newRow("AA key1 12/3") << 0xAA << QByteArray("EE") << AskCpuData(KeyStatus(1, 12, 3))
                                  << framed("AAEE00F121F30"
                                            "11");
    QTest::newRow("FF key2 0/0") << 0xFF << QByteArray("EE") << AskCpuData(KeyStatus(2, 0, 0))
                                 << framed("FFEE00FF02F00"
                                           "F6");
    QTest::newRow("AA key2 0/0") << 0xAA << QByteArray("EE") << AskCpuData(KeyStatus(2, 0, 0))
                                 << framed("AAEE00FF02F00"
                                           "00");
    // No F padding is needed here, and only the last two digits of the waiting count 125 are kept,
    // so the data reads 234, 1, 25.
    QTest::newRow("FF key1 234/125") << 0xFF << QByteArray("EE") << AskCpuData(KeyStatus(1, 234, 125))
                                     << framed("FFEE002341250"
                                               "29");
    QTest::newRow("AA key1 234/125") << 0xAA << QByteArray("EE") << AskCpuData(KeyStatus(1, 234, 125))
                                     << framed("AAEE002341250"
                                               "33");
    QTest::newRow("poll counter 2") << 0x02 << QByteArray("EE") << AskCpuData("0000")
                                    << framed("02EE000000000"
                                              "64");
}

void TstFrames::commandFrames() {
    QFETCH(int, addr);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    const QByteArray frame = BuildFrame(quint8(addr), code, data);
    QCOMPARE(frame, expected);
    // Every frame has the fixed length of the literal frames above, 1 + 2 + 2 + 9 + 2 + 1 = 17
    // bytes, whatever data length was given.
    QCOMPARE(frame.size(), CmdFrameLength);
}

void TstFrames::keyStatus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QByteArray>("expected");
    // KeyStatus writes done as three characters, then the key digit, then waiting as two
    // characters, each left-padded with F: 12, key 1, 3 gives F12, 1, F3.
    QTest::newRow("12 taken, 3 waiting") << 1 << 12 << 3 << QByteArray("F121F3");
    QTest::newRow("none") << 2 << 0 << 0 << QByteArray("FF02F0");
    QTest::newRow("three and three digits") << 1 << 234 << 125 << QByteArray("234125");
    // Counts that are too long keep their last digits: 1234 becomes 234, and 5 becomes F5.
    QTest::newRow("four digits keep the last three") << 2 << 1234 << 5 << QByteArray("2342F5");
    QTest::newRow("two-digit waiting") << 1 << 7 << 42 << QByteArray("FF7142");
}

void TstFrames::keyStatus() {
    QFETCH(int, key);
    QFETCH(int, done);
    QFETCH(int, waiting);
    QFETCH(QByteArray, expected);
    QCOMPARE(KeyStatus(key, done, waiting), expected);
}

void TstFrames::pollData_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    // AskCpuData right-pads with 0 to seven characters and cuts longer data to its first seven;
    // empty input yields seven zeros.
    QTest::newRow("counter keypad") << QByteArray("0000") << QByteArray("0000000");
    QTest::newRow("key status") << QByteArray("F121F3") << QByteArray("F121F30");
    QTest::newRow("seven") << QByteArray("1234567") << QByteArray("1234567");
    QTest::newRow("eight cut to seven") << QByteArray("12345678") << QByteArray("1234567");
    QTest::newRow("long cut to its first seven") << QByteArray("ABCDEFGHIJ") << QByteArray("ABCDEFG");
    QTest::newRow("empty") << QByteArray() << QByteArray("0000000");
}

void TstFrames::pollData() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    QCOMPARE(AskCpuData(data), expected);
    // Inside the nine-character data field at offset 5, the seven poll characters sit behind two 0
    // characters of padding.
    QCOMPARE(BuildFrame(1, "EE", AskCpuData(data)).mid(5, 9), "00" + expected);
}

void TstFrames::longDataKeepsItsLastNineCharacters() {
    // BuildFrame keeps the last nine characters of longer data, the opposite end from AskCpuData's
    // cut, so ABC is dropped.
    const QByteArray frame = BuildFrame(4, "F2", "ABCDEFGHIJKL");
    QCOMPARE(frame.mid(5, 9), QByteArray("DEFGHIJKL"));
    QCOMPARE(frame, BuildFrame(4, "F2", "DEFGHIJKL"));
    QCOMPARE(frame.size(), CmdFrameLength);
}

void TstFrames::checkIsZeroWhenTheSumIsAMultipleOf256() {
    // "AAEE00FF02F00" sums to 768: the check is "00", never "100" or "0".
    const QByteArray frame = BuildFrame(0xAA, "EE", "00FF02F00");
    // 768 mod 256 is 0, so the check is printed zero-padded to two digits; at 769 the remainder 1
    // negates to 255, FF.
    QCOMPARE(frame.mid(14, 2), QByteArray("00"));
    // One more and the check becomes FF.
    QCOMPARE(BuildFrame(0xAA, "EE", "00FF02F01").mid(14, 2), QByteArray("FF"));
}

void TstFrames::textFrame() {
    // A text frame is STX, 5A, the address as two hex digits, the text and ETX, with no check: 1 +
    // 4 + 4 + 1 = 10 bytes.
    const QByteArray text("\x1A   ", 4);
    const QByteArray expected = QByteArray("\x02"
                                           "5A03",
                                           5) +
                                text + ETX;
    QCOMPARE(TextFrameBytes(3, text), expected);
    QCOMPARE(TextFrameBytes(3, text).size(), 10);
    // 0xFE comes out as uppercase hex, and the text is neither padded nor cut.
    QCOMPARE(TextFrameBytes(0xFE, "AB"), QByteArray("\x02"
                                                    "5AFEAB\x03"));
}

void TstFrames::boardFrames_data() {
    QTest::addColumn<QByteArray>("dest");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    // LongBody gives the code, the data length as two hex digits and the data (AD, 05, 012 2); the
    // first field counts Dest, Src and body in hex: 4 + 4 + 9 = 17, 0011.
    QTest::newRow("board 0002, 012 2") << QByteArray("0002") << QByteArray("012 2")
                                       << framed("0011"
                                                 "0002"
                                                 "FFFF"
                                                 "AD05"
                                                 "012 2"
                                                 "6D");
    // Eighteen bytes, the three NUL bytes included, so the body length is 12 hex and the frame
    // length 4 + 4 + 22 = 30, 001E.
    const QByteArray stream = QByteArray("210211210"
                                         "21 "
                                         "213") +
                              QByteArray(3, '\0');
    QTest::newRow("board 0004, 010 3") << QByteArray("0004") << stream
                                       << STX +
                                              QByteArray("001E"
                                                         "0004"
                                                         "FFFF"
                                                         "AD12") +
                                              stream + "6F" + ETX;
}

void TstFrames::boardFrames() {
    QFETCH(QByteArray, dest);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    // Every row frames an AD body for its dest, with source FFFF.
    const QByteArray frame = BuildLongFrame(LongBody("AD", data), "0", dest, "FFFF");
    QCOMPARE(frame, expected);
}

void TstFrames::boardFramePaddingAndOddHeaders() {
    // Dest and Src are left-padded with "0" to 4 characters, of longer values the last 4.
    const QByteArray frame = BuildLongFrame(LongBody("AD", "X"), "0", "2", "12FFFF");
    // Dest 2 is padded to 0002 and Src 12FFFF keeps its last four, FFFF; the length field from
    // offset 1 reads 000D, which is 4 + 4 + 5 for the body AD01X.
    QCOMPARE(frame.mid(5, 8), QByteArray("0002FFFF"));
    QCOMPARE(frame.mid(3, 2), QByteArray("0D"));
    // A body whose length field is not hex counts as length 0 instead of failing.
    const QByteArray odd = BuildLongFrame("ADzz", "0", "0003", "FFFF");
    QCOMPARE(odd.mid(3, 2), QByteArray("0C"));
    // Even the odd body gets a frame that ends with ETX.
    QCOMPARE(odd.right(1), QByteArray(1, ETX));
}

// No application object is created, because the builders need neither an event loop nor a port.
QTEST_APPLESS_MAIN(TstFrames)
#include "tst_frames.moc"
