// The simulated bus judges the station's frames and answers in its place, so
// its framing and its check digits must be right on their own.

#include "FakePort.h"
#include "FrameParser.h"
#include "PtyBus.h"
#include "SimBus.h"
#include "SimCodec.h"
#include "StationProcess.h"

#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QTest>

using sim::SimBus;
using sim::SimCodec;
using sim::SimFrame;

namespace {

const QByteArray STX(1, '\x02');
const QByteArray ETX(1, '\x03');

// The check digits written the long way: 256 - (S mod 256) in hex, last two digits.
QByteArray checkByFormula(const QByteArray& body13) {
    int s = 0;
    for (char c : body13)
        s += static_cast<unsigned char>(c);
    // For the body "01EE000000000" the sum is 667; 667 mod 256 is 155, and 256 - 155 is 101, hex
    // 65. A sum divisible by 256 gives 256, hex 100, which right(2) cuts to 00. rightJustified
    // pads a one-digit result such as 5 to 05.
    return QByteArray::number(256 - s % 256, 16).toUpper().rightJustified(2, '0').right(2);
}

QByteArray frameByFormula(const QByteArray& addr, const QByteArray& code, const QByteArray& data9) {
    // A command frame is STX, two address characters, two code characters, nine data characters,
    // two check digits and ETX: 17 bytes.
    const QByteArray body = addr + code + data9;
    return STX + body + checkByFormula(body) + ETX;
}

// Positions 1 to 13 are the body and 14 to 15 the check digits; a frame that is not 17 bytes long
// fails before any sum is taken.
bool accepted(const QByteArray& frame) {
    // The station's acceptance test: sum of positions 2..14 plus the check value, mod 256.
    return frame.size() == 17 && SimCodec::cmdCheckOk(frame.mid(1, 13), frame.mid(14, 2));
}

// A bus whose answers are caught instead of sent.
struct CaughtBus {
    SimBus bus;
    QByteArrayList sent;
    CaughtBus() {
        // The lambda captures this, so a CaughtBus must stay where it was built and never be
        // copied or moved.
        bus.setTransmitter([this](const QByteArray& b, double, int) { sent.append(b); });
    }
    QByteArray poll(int addr, const QByteArray& data = "000000000") {
        // Only the answer to this poll is returned: sent is cleared first, and an empty QByteArray
        // comes back when nobody answers.
        sent.clear();
        bus.receive(SimCodec::cmdFrame(addr, "EE", data));
        return sent.value(0);
    }
};

} // namespace

// Each _data slot fills a table of rows, and QTest runs the slot of the same name once per row.
class TstSim : public QObject {
    Q_OBJECT
private slots:
    void cmdFrameKnownAnswers_data();
    void cmdFrameKnownAnswers();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void answerFaultsAndAcks();
    void parserResync_data();
    void parserResync();
    void fakePortDeliversAtLineRate();
    void fakePortVanishes();
    void ptyBusAnswersARealSerialPort();
};

// Each row's expected bytes are the frame between STX and ETX. In "poll 01" the body sums to 667,
// giving check 65. The E3 row passes four data characters, which appear padded to nine zeros.
void TstSim::cmdFrameKnownAnswers_data() {
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("poll 01") << 1 << QByteArray("EE") << QByteArray("000000000")
                             << QByteArray("01EE00000000065");
    QTest::newRow("poll 02") << 2 << QByteArray("EE") << QByteArray("000000000")
                             << QByteArray("02EE00000000064");
    QTest::newRow("FF key 1 12/3") << 0xFF << QByteArray("EE") << QByteArray("00F121F30")
                                   << QByteArray("FFEE00F121F3007");
    QTest::newRow("AA key 1 12/3") << 0xAA << QByteArray("EE") << QByteArray("00F121F30")
                                   << QByteArray("AAEE00F121F3011");
    QTest::newRow("FF key 2 0/0") << 0xFF << QByteArray("EE") << QByteArray("00FF02F00")
                                  << QByteArray("FFEE00FF02F00F6");
    QTest::newRow("AA key 2 0/0 sum 768")
        << 0xAA << QByteArray("EE") << QByteArray("00FF02F00") << QByteArray("AAEE00FF02F0000");
    QTest::newRow("FF key 1 234/125")
        << 0xFF << QByteArray("EE") << QByteArray("002341250") << QByteArray("FFEE00234125029");
    QTest::newRow("AA key 1 234/125")
        << 0xAA << QByteArray("EE") << QByteArray("002341250") << QByteArray("AAEE00234125033");
    QTest::newRow("E5 0012 to 02") << 2 << QByteArray("E5") << QByteArray("000000012")
                                   << QByteArray("02E500000001271");
    QTest::newRow("E3 to 03") << 3 << QByteArray("E3") << QByteArray("0000") << QByteArray("03E300000000075");
    QTest::newRow("next from 01") << 1 << QByteArray("02") << QByteArray("000000000")
                                  << QByteArray("01020000000008D");
    QTest::newRow("XC from 01") << 1 << QByteArray("XC") << QByteArray("000000000")
                                << QByteArray("01XC00000000054");
}

void TstSim::cmdFrameKnownAnswers() {
    QFETCH(int, addr);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, bytes);
    // The frame is checked three ways: against the literal bytes, by the station's acceptance
    // test, and by parsing it back into its parts.
    const QByteArray frame = SimCodec::cmdFrame(addr, code, data);
    QCOMPARE(frame, STX + bytes + ETX);
    QVERIFY(accepted(frame));

    sim::FrameParser p;
    const QList<SimFrame> got = p.feed(frame, 1.0);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].kind, SimFrame::Kind::Cmd);
    QCOMPARE(got[0].addrValue(), addr);
    QCOMPARE(got[0].code, code);
    // The parser yields the full nine-character data field, so short data from the table is padded
    // before the comparison.
    QCOMPARE(got[0].data, SimCodec::pad9(data));
    QVERIFY(got[0].checksumOk);
}

// Each script queues one answer before the poll. Ticket keys are a bit mask sent low byte first in
// hex: 0x0201 gives 010200000, and 0x00FE gives FE0000000. Data shorter than nine characters, such
// as "123", is padded on the left with zeros.
void TstSim::scriptedAnswers_data() {
    QTest::addColumn<int>("addr");
    QTest::addColumn<std::function<void(SimBus&)>>("script");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("data");
    using Fn = std::function<void(SimBus&)>;
    QTest::newRow("idle counter") << 1 << Fn([](SimBus&) {}) << QByteArray("XC") << QByteArray("000000000");
    QTest::newRow("idle ticket keypad")
        << 0xAA << Fn([](SimBus&) {}) << QByteArray("XC") << QByteArray("000000000");
    QTest::newRow("ticket keys 1 and 10") << 0xAA << Fn([](SimBus& b) { b.pressTicketKeys(0xAA, 0x0201); })
                                          << QByteArray("0B") << QByteArray("010200000");
    QTest::newRow("ticket keys 2..8") << 0xFF << Fn([](SimBus& b) { b.pressTicketKeys(0xFF, 0x00FE); })
                                      << QByteArray("0B") << QByteArray("FE0000000");
    QTest::newRow("no key, stray bit") << 0xFF << Fn([](SimBus& b) { b.pressTicketKeys(0xFF, 0x0400); })
                                       << QByteArray("0B") << QByteArray("000400000");
    QTest::newRow("next") << 1 << Fn([](SimBus& b) { b.pressNext(1); }) << QByteArray("02")
                          << QByteArray("000000000");
    QTest::newRow("finish") << 2 << Fn([](SimBus& b) { b.pressFinish(2, "0012"); }) << QByteArray("04")
                            << QByteArray("000000012");
    QTest::newRow("transfer") << 3 << Fn([](SimBus& b) { b.pressTransfer(3, "0A", "0007"); })
                              << QByteArray("03") << QByteArray("000A00007");
    QTest::newRow("recall") << 4 << Fn([](SimBus& b) { b.pressRecall(4, "0123"); }) << QByteArray("CA")
                            << QByteArray("000000123");
    QTest::newRow("number report CA") << 1 << Fn([](SimBus& b) { b.reportNumber(1, "CA", "0005"); })
                                      << QByteArray("01") << QByteArray("CA0000005");
    QTest::newRow("keypad idle") << 2 << Fn([](SimBus& b) { b.keypadIdle(2); }) << QByteArray("00")
                                 << QByteArray("000000000");
    QTest::newRow("any code") << 0xFF << Fn([](SimBus& b) { b.queueAnswer(0xFF, "ZZ", "123"); })
                              << QByteArray("ZZ") << QByteArray("000000123");
    QTest::newRow("check 00") << 0xAA << Fn([](SimBus& b) { b.queueAnswer(0xAA, "EE", "00FF02F00"); })
                              << QByteArray("EE") << QByteArray("00FF02F00");
}

void TstSim::scriptedAnswers() {
    QFETCH(int, addr);
    QFETCH(std::function<void(SimBus&)>, script);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, data);
    CaughtBus c;
    script(c.bus);
    const QByteArray a = c.poll(addr);
    // The expected frame is built by the long-way formula, apart from SimCodec's own check digits,
    // with the address as two hex digits.
    QCOMPARE(a, frameByFormula(SimCodec::hex2(addr), code, data));
    QVERIFY(accepted(a));
    // The bus also records whether its own answer would pass the station's test.
    QCOMPARE(c.bus.answers().last().acceptable, true);
    // A scripted answer is used once; the keypad then goes back to idle.
    QCOMPARE(c.poll(addr), SimCodec::cmdFrame(addr, "XC", "000000000"));
}

void TstSim::answerFaultsAndAcks() {
    CaughtBus c;

    // The bad check digit affects one answer only: the poll after it is accepted again.
    c.bus.answerWithBadChecksum(2);
    const QByteArray bad = c.poll(2);
    // Only the first 14 bytes are compared, since the two check digits are the part that differs.
    QCOMPARE(bad.left(14), STX + QByteArray("02XC000000000"));
    QVERIFY(!accepted(bad));
    QVERIFY(!c.bus.answers().last().acceptable);
    QVERIFY(accepted(c.poll(2)));

    // The next answer to a poll of 3 carries address 4 and is recorded as not acceptable; the poll
    // after that answers from 3 again.
    c.bus.answerFromAddress(3, 4);
    const QByteArray other = c.poll(3);
    QCOMPARE(other, SimCodec::cmdFrame(4, "XC", "000000000"));
    QVERIFY(!c.bus.answers().last().acceptable);
    QCOMPARE(c.poll(3), SimCodec::cmdFrame(3, "XC", "000000000"));

    // A script waits for the poll: replies and texts to the keypad are only acknowledged.
    c.bus.pressNext(1);
    c.sent.clear();
    c.bus.receive(SimCodec::cmdFrame(1, "E5", "000000012"));
    c.bus.receive(SimCodec::textFrame(1, "\x1A   "));
    QCOMPARE(c.sent, QByteArrayList({SimCodec::cmdFrame(1, "XC", "000000000"),
                                     SimCodec::cmdFrame(1, "XC", "000000000")}));
    // pressNext's answer is still queued, waiting for a poll.
    QCOMPARE(c.bus.pendingAnswers(1), 1);

    // A silent keypad answers nothing and keeps its script for later.
    c.bus.setSilent(1, true);
    QCOMPARE(c.poll(1), QByteArray());
    c.bus.setSilent(1, false);
    // The kept script answers with code 02 as soon as the keypad speaks again.
    QCOMPARE(c.poll(1), SimCodec::cmdFrame(1, "02", "000000000"));

    // Printer boards and display boards keep quiet unless told otherwise; devices
    // ignore a frame with wrong check digits; nobody answers an address not on the bus.
    c.sent.clear();
    c.bus.receive(SimCodec::cmdFrame(0xFE, "F5", "000000007"));
    c.bus.receive(SimCodec::boardFrame("0002", "012 2"));
    QByteArray wrong = SimCodec::cmdFrame(1, "EE", "000000000");
    // Position 15 is the second check digit; flipping it between 0 and 1 always changes it.
    wrong[15] = wrong[15] == '0' ? '1' : '0';
    c.bus.receive(wrong);
    c.bus.receive(SimCodec::cmdFrame(5, "EE", "000000000"));
    QCOMPARE(c.sent, QByteArrayList());
    // Every frame is recorded, answered or not: four polls to 2 and 3, the E5 and the text, two
    // polls to 1, and the four frames here. That makes twelve, which puts the wrong frame at index
    // 10.
    QCOMPARE(c.bus.frames().size(), 12);
    QVERIFY(!c.bus.frames().at(10).checksumOk);

    // Once given an acknowledgement, printer FD answers its command and board 0003 answers its
    // line; the board's acknowledgement is sent exactly as given, without framing.
    c.bus.setAck(0xFD, "XC");
    c.bus.setBoardAck("0003", "ok");
    c.bus.receive(SimCodec::cmdFrame(0xFD, "F2", "8ABCDEFGH"));
    c.bus.receive(SimCodec::boardFrame("0003", "x"));
    QCOMPARE(c.sent, QByteArrayList({SimCodec::cmdFrame(0xFD, "XC", "000000000"), QByteArray("ok")}));
}

void TstSim::parserResync_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("frames");
    // The noise column counts the bytes dropped outside any frame.
    QTest::addColumn<int>("noise");
    QTest::addColumn<bool>("checksOk");

    const QByteArray poll1 = SimCodec::cmdFrame(1, "EE", "000000000");
    const QByteArray pollFF = SimCodec::cmdFrame(0xFF, "EE", "00F121F30");
    const QByteArray text = SimCodec::textFrame(3, "\x1A   ");
    // Board data holding STX, ETX and NUL is expected to leave the board frame whole.
    const QByteArray binBoard = SimCodec::boardFrame("0004", QByteArray("21\x02\x03\x00x", 6));
    // The board example: line "012 2" to board 0002, 25 bytes, check 6D.
    const QByteArray board2 = STX + "0011" + "0002FFFFAD05" + "012 2" + "6D" + ETX;
    // Board 0004 with the line "010 3" as board characters, three NULs, check 6F (38 bytes).
    const QByteArray board4 = STX + "001E0004FFFFAD12" + "21021121021 213" + QByteArray(3, '\0') + "6F" + ETX;
    const QByteArray printer = SimCodec::cmdFrame(0xFE, "F2",
                                                  QByteArray("8\x1B\x02\x03\x1D"
                                                             "abc",
                                                             8));
    // Position 14 is the first check digit; setting it to F makes the check wrong while the frame
    // keeps its shape.
    QByteArray badCheck = poll1;
    badCheck[14] = 'F';

    // Five bytes of noise. The split keeps \xFF from absorbing "ab", and the explicit size 5 keeps
    // the trailing NUL.
    QTest::newRow("noise before a frame") << QByteArray("\xFF"
                                                        "ab\x03\x00",
                                                        5) +
                                                 poll1
                                          << QByteArrayList{poll1} << 5 << true;
    // The eight bytes of STX plus 01EE000 are dropped when the next STX starts a whole frame.
    QTest::newRow("broken frame, whole frame")
        << STX + "01EE000" + pollFF << QByteArrayList{pollFF} << 8 << true;
    // STX, seventeen characters, 65 and ETX make 21 bytes, too long for a command frame, and all
    // of them count as noise.
    QTest::newRow("overlong frame") << STX + "01EE0000000000000" + "65" + ETX + poll1 << QByteArrayList{poll1}
                                    << 21 << true;
    // "zz" and the trailing \x01 give three bytes of noise.
    QTest::newRow("noise after a frame")
        << poll1 + "zz" + pollFF + "\x01" << QByteArrayList{poll1, pollFF} << 3 << true;
    QTest::newRow("text frame") << text << QByteArrayList{text} << 0 << true;
    // STX, 5A03 and \x1A are six bytes, cut off by the poll's STX.
    QTest::newRow("text cut by STX") << STX + "5A03\x1A" + poll1 << QByteArrayList{poll1} << 6 << true;
    QTest::newRow("board example") << board2 << QByteArrayList{board2} << 0 << true;
    QTest::newRow("board with board characters") << board4 << QByteArrayList{board4} << 0 << true;
    QTest::newRow("board data with STX ETX NUL")
        << binBoard + poll1 << QByteArrayList{binBoard, poll1} << 0 << true;
    // STX and 00Z, four bytes, are dropped because the length field is not hex.
    QTest::newRow("board length not hex") << STX + "00Z" + poll1 << QByteArrayList{poll1} << 4 << true;
    QTest::newRow("printer data with STX ETX") << printer << QByteArrayList{printer} << 0 << true;
    QTest::newRow("wrong check kept") << badCheck << QByteArrayList{badCheck} << 0 << false;
}

void TstSim::parserResync() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, frames);
    QFETCH(int, noise);
    QFETCH(bool, checksOk);

    // Whole, and one byte at a time: the cut of the stream must not matter.
    for (bool bytewise : {false, true}) {
        sim::FrameParser p;
        QList<SimFrame> got;
        if (bytewise)
            for (qsizetype i = 0; i < input.size(); ++i)
                got += p.feed(input.mid(i, 1), double(i));
        else
            got = p.feed(input, 0);
        QByteArrayList raws;
        for (const SimFrame& f : got) {
            raws.append(f.raw);
            QCOMPARE(f.checksumOk, checksOk);
        }
        QCOMPARE(raws, frames);
        QCOMPARE(p.noiseBytes(), noise);
        // Nothing may stay buffered after a complete input, however it was fed.
        QCOMPARE(p.pending(), QByteArray());
    }
}

void TstSim::fakePortDeliversAtLineRate() {
    TestEnv env;
    SimBus bus;
    sim::FakePort port(bus, env.clock());
    port.setAvailableComs({2});
    // Only COM2 is offered, so opening COM3 fails.
    QVERIFY(!port.open(3, 9600));
    QVERIFY(port.open(2, 9600));
    QSignalSpy received(&port, &platform::SerialPort::received);

    // At 9600 baud a byte takes ten bit times, start and stop bits included: about 1.04 ms.
    const double byte = 10.0 / 9600;
    // The poll reaches the bus once its 17 bytes have crossed the line.
    port.write(SimCodec::cmdFrame(1, "EE", "000000000"));
    // At 16.5 byte times the last byte is still on the line, so no poll has arrived yet. Half a
    // byte more, plus a tiny margin, completes it.
    env.clock().advance(16.5 * byte);
    QCOMPARE(bus.polls().size(), 0);
    env.clock().advance(0.5 * byte + 1e-9);
    QCOMPARE(bus.polls().size(), 1);
    const double t0 = bus.polls().last().endTime;
    // The answer starts one bus latency after the poll's end. After 16.5 byte times, sixteen bytes
    // have arrived; the seventeenth arrives at 17.
    env.clock().advanceTo(t0 + bus.latency() + 16.5 * byte);
    QCOMPARE(port.bytesAvailable(), 16);
    env.clock().advanceTo(t0 + bus.latency() + 17 * byte + 1e-9);
    QCOMPARE(port.bytesAvailable(), 17);
    // received fires once for every byte delivered.
    QCOMPARE(received.size(), 17);
    QByteArray got;
    // readByte returns a negative value once nothing is left to read.
    for (int c; (c = port.readByte()) >= 0;)
        got.append(char(c));
    QCOMPARE(got, SimCodec::cmdFrame(1, "XC", "000000000"));
    // deliveredTime is the moment the answer's last byte arrived.
    QVERIFY(qAbs(bus.answers().last().deliveredTime - (t0 + bus.latency() + 17 * byte)) < 1e-6);

    // Two answers share the line one after the other, never interleaved.
    bus.sendRaw("ab");
    bus.sendRaw("cd");
    env.clock().advance(1);
    got.clear();
    for (int c; (c = port.readByte()) >= 0;)
        got.append(char(c));
    QCOMPARE(got, QByteArray("abcd"));
}

void TstSim::fakePortVanishes() {
    TestEnv env;
    SimBus bus;
    sim::FakePort port(bus, env.clock());
    QVERIFY(port.open(2, 600));
    QSignalSpy lost(&port, &platform::SerialPort::lost);
    port.write(SimCodec::cmdFrame(2, "EE", "000000000"));
    // At 600 baud a byte takes 10/600 s, about 16.7 ms, so a 17-byte answer needs about 283 ms
    // plus latency.
    env.clock().advance(0.05); // part of the answer is on its way
    port.vanish();
    QCOMPARE(lost.size(), 1);
    QVERIFY(!port.isOpen());
    env.clock().advance(1);
    // Bytes in flight when the port vanished are never delivered.
    QCOMPARE(port.bytesAvailable(), 0);
    // The port cannot open again until reappear().
    QVERIFY(!port.open(2, 600));
    port.reappear();
    QVERIFY(port.open(2, 600));
    // A reopened port starts with nothing left over from before.
    QCOMPARE(port.bytesAvailable(), 0);
}

void TstSim::ptyBusAnswersARealSerialPort() {
    TestEnv env; // private settings store; the pseudo-terminal itself runs in real time
    SimBus bus;
    sim::PtyBus pty(bus);
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    const QString link = env.path(QStringLiteral("ttyTEST"));
    QVERIFY(pty.createLink(link));
    // COM9 resolves to the link through the settings store.
    platform::settingsStore()->setValue(QStringLiteral("Ports/COM9"), link);

    platform::QtSerialPort port;
    QVERIFY(port.open(9, 9600));
    QSignalSpy lost(&port, &platform::SerialPort::lost);
    // The answer is queued before the poll, so the bus replies with code 02.
    bus.pressNext(4);
    port.write(SimCodec::cmdFrame(4, "EE", "000000000"));
    QByteArray got;
    // waitFor keeps the event loop running, which QtSerialPort needs in order to read from the
    // pseudo-terminal.
    QVERIFY(sim::StationProcess::waitFor(
        [&] {
            for (int c; (c = port.readByte()) >= 0;)
                got.append(char(c));
            return got.size() >= 17;
        },
        3000));
    QCOMPARE(got, SimCodec::cmdFrame(4, "02", "000000000"));
    QCOMPARE(bus.polls().size(), 1);
    QVERIFY(bus.answers().last().deliveredTime > 0);

    // Closing the master side makes the real port notice the device is gone and emit lost.
    pty.closeMaster();
    QVERIFY(sim::StationProcess::waitFor([&] { return lost.size() == 1; }, 3000));
    QVERIFY(!port.isOpen());

    // The device comes back at the same path.
    QVERIFY(pty.reopen());
    QVERIFY(port.open(9, 9600));
    // An idle poll to AA, which the bus counts as its second poll.
    port.write(SimCodec::cmdFrame(0xAA, "EE", "00FF02F00"));
    QVERIFY(sim::StationProcess::waitFor([&] { return port.bytesAvailable() >= 17; }, 3000));
    QCOMPARE(bus.polls().size(), 2);
    port.close();

    // The log names the device by the whole path it was opened at, also in
    // /dev (QSerialPort's own port name drops the folder there: "pts/3").
    LogCapture log;
    const QString slave = pty.slavePath();
    QVERIFY2(slave.startsWith(QStringLiteral("/dev/")), qPrintable(slave));
    platform::settingsStore()->setValue(QStringLiteral("Ports/COM7"), slave);
    QVERIFY(port.open(7, 9600));
    port.close();
    // A path that does not exist, so the open fails and logs one warning.
    const QString missing = QStringLiteral("/dev/ttyQUINTARO-none");
    platform::settingsStore()->setValue(QStringLiteral("Ports/COM8"), missing);
    QVERIFY(!port.open(8, 9600));
    const QString category = QStringLiteral("quintaro.platform.port");
    const QString opened = QStringLiteral("COM7 (%1) opened at 9600 baud").arg(slave);
    // Only COM7's open and close are logged as info; the failed COM8 open adds a warning only.
    QCOMPARE(log.messages(QtInfoMsg, category),
             (QStringList{opened, QStringLiteral("port %1 closed").arg(slave)}));
    const QStringList warnings = log.messages(QtWarningMsg, category);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.at(0).startsWith(QStringLiteral("cannot open COM8 (%1) at 9600 baud: ").arg(missing)),
             qPrintable(warnings.at(0)));
}

// Builds a QCoreApplication main with no GUI. The moc include is needed because TstSim is declared
// in this .cpp with Q_OBJECT.
QTEST_GUILESS_MAIN(TstSim)
#include "tst_sim.moc"
