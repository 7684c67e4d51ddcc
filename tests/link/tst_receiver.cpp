/*
 * Drives the link Receiver one character at a time and checks its framing rules: which byte runs
 * complete an accepted frame, what stays in RxBuf, and when RxBusy, FrameOK and the receive log
 * change. Each case builds a fresh Receiver and sets PollAddr first, because acceptance depends on
 * the frame's address matching it, then feeds bytes through handleChar. CheckFrame is also tested
 * on its own by writing RxBuf directly, and handlerForCode is checked against a table of
 * two-character codes.
 */
#include "link/Frames.h"
#include "link/Receiver.h"

#include <QtTest>

using namespace bus;

// Registering FrameHandler lets codeTable_data store it as a QTest column value.
Q_DECLARE_METATYPE(bus::FrameHandler)

namespace {

// Only the STX and ETX bytes are added; the caller supplies the address, code, data and check
// characters inside inner.
QByteArray framed(const QByteArray& inner) {
    return STX + inner + ETX;
}

// Feeds every byte; returns how many of them completed an accepted frame.
int feed(Receiver& rx, const QByteArray& bytes) {
    int accepted = 0;
    // Every byte is fed even after a frame is accepted, so a count above 1 would show that one run
    // of bytes produced several frames.
    for (char c : bytes)
        if (rx.handleChar(c)) ++accepted;
    return accepted;
}

// "next" from counter keypad 1, as the keypad sends it.
const QByteArray kNextFrom1 = framed("0102000000000"
                                     "8D");

} // namespace

class TstReceiver : public QObject {
    Q_OBJECT
private slots:
    void acceptance_data();
    void acceptance();
    void overlengthStartsANewCollection();
    void overlongBufferResetsAfterTheLogWasCleared();
    void noiseAfterAFrameResetsTheBuffer();
    void stxAlwaysStartsOver();
    void checkFrameOnOddBuffers_data();
    void checkFrameOnOddBuffers();
    void receiveLogFollowsTheCharacters();
    void codeTable_data();
    void codeTable();
};

// Each row gives the polled address, the raw bytes, whether exactly one frame is accepted, and the
// RxBuf expected afterwards: the whole frame on acceptance, empty on rejection.
void TstReceiver::acceptance_data() {
    QTest::addColumn<int>("pollAddr");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("rxBufAfter");

    QTest::newRow("next from the polled keypad 1") << 1 << kNextFrom1 << true << kNextFrom1;
    // The identical bytes that pass for address 1 are rejected, and the buffer cleared, when
    // keypad 2 is polled.
    QTest::newRow("same frame while 2 is polled") << 2 << kNextFrom1 << false << QByteArray();
    QTest::newRow("XC acknowledgement") << 1
                                        << framed("01XC000000000"
                                                  "54")
                                        << true
                                        << framed("01XC000000000"
                                                  "54");
    // Bytes before STX are discarded, so the buffer afterwards holds only the frame from STX to
    // ETX.
    QTest::newRow("noise before STX") << 1 << QByteArray("\x7f\x01zz") + kNextFrom1 << true << kNextFrom1;
    QTest::newRow("bad checksum") << 1
                                  << framed("0102000000000"
                                            "8E")
                                  << false << QByteArray();
    QTest::newRow("check not hex") << 1
                                   << framed("0102000000000"
                                             "8G")
                                   << false << QByteArray();
    QTest::newRow("address not hex") << 1
                                     << framed("0Z02000000000"
                                               "8D")
                                     << false << QByteArray();
    // Lower-case check digits pass, and the stored frame keeps them as received.
    QTest::newRow("lower-case check digits") << 1
                                             << framed("0102000000000"
                                                       "8d")
                                             << true
                                             << framed("0102000000000"
                                                       "8d");
    // Address, code and one data character: the checksum passes though the frame is short.
    QTest::newRow("short frame, good checksum") << 1
                                                << framed("01020"
                                                          "0D")
                                                << true
                                                << framed("01020"
                                                          "0D");
    // Acceptance does not consult the code table: ZZ maps to FrameHandler::None in codeTable, yet
    // the frame is accepted.
    QTest::newRow("code outside the table is still accepted")
        << 1 << BuildFrame(1, "ZZ", "0") << true << BuildFrame(1, "ZZ", "0");
    // PollAddr is a quint8, so 0xFF is the highest address it can hold.
    QTest::newRow("ticket keypad FF")
        << 0xFF << BuildFrame(0xFF, "0B", "000000003") << true << BuildFrame(0xFF, "0B", "000000003");
    // A lone ETX and an empty STX ETX pair both leave FrameOK false and the buffer empty.
    QTest::newRow("ETX alone") << 1 << QByteArray(1, ETX) << false << QByteArray();
    QTest::newRow("STX ETX") << 1 << framed("") << false << QByteArray();
}

void TstReceiver::acceptance() {
    QFETCH(int, pollAddr);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, rxBufAfter);
    Receiver rx;
    rx.PollAddr = quint8(pollAddr);
    // A rejected row must give 0 and an accepted one exactly 1, and RxBusy must be false at the
    // end in either case.
    QCOMPARE(feed(rx, bytes), accepted ? 1 : 0);
    QCOMPARE(rx.FrameOK, accepted);
    QCOMPARE(rx.RxBuf, rxBufAfter);
    QVERIFY(!rx.RxBusy);
}

void TstReceiver::overlengthStartsANewCollection() {
    Receiver rx;
    rx.PollAddr = 1;
    // STX and 16 more characters fill the collection to 17.
    feed(rx, STX + QByteArray("0102000000000"
                              "8D"
                              "X"));
    // RxBusy stays true while a collection is open and under the limit; here 17 characters are
    // held and no ETX has been seen.
    QVERIFY(rx.RxBusy);
    QCOMPARE(rx.RxBuf.size(), 17);
    // The 18th character resets first and then starts the new collection.
    feed(rx, "Y");
    QCOMPARE(rx.RxBuf, QByteArray("Y"));
    // The new one-character collection has no STX, so RxBusy is false and the later ETX completes
    // nothing.
    QVERIFY(!rx.RxBusy);
    // An ETX after the overflow is not a frame.
    QCOMPARE(feed(rx, QByteArray(1, ETX)), 0);
    // The next STX frame is accepted as usual.
    QCOMPARE(feed(rx, kNextFrom1), 1);
}

void TstReceiver::overlongBufferResetsAfterTheLogWasCleared() {
    Receiver rx;
    rx.PollAddr = 1;
    // STX plus ten characters puts 11 in the buffer before the log is cleared.
    feed(rx, STX + QByteArray("0102000000"));
    rx.clearLog(); // the polling loop empties the log in the middle of a frame
    feed(rx, "0008D");
    // The buffer keeps growing across clearLog, reaching 11 + 5 = 16, so its bound does not depend
    // on the log length.
    QCOMPARE(rx.RxBuf.size(), 16);
    feed(rx, "XY");
    // X makes 17 and Y is the 18th; with the log short, RxBuf ends empty instead of holding Y as
    // in overlengthStartsANewCollection.
    QCOMPARE(rx.RxBuf, QByteArray());
    QVERIFY(!rx.RxBusy);
}

void TstReceiver::noiseAfterAFrameResetsTheBuffer() {
    Receiver rx;
    rx.PollAddr = 1;
    QCOMPARE(feed(rx, kNextFrom1), 1);
    // The log holds exactly the 17 characters of the accepted frame.
    QCOMPARE(rx.log().size(), 17);
    // FrameOK is cleared by hand, as the dispatcher would, so the following characters arrive with
    // no frame pending.
    rx.FrameOK = false; // dispatched
    // The 18th logged character resets; the character itself starts the new collection.
    feed(rx, "Q");
    QCOMPARE(rx.RxBuf, QByteArray("Q"));
    // Every further character outside a frame resets again while the log stays over 17.
    feed(rx, "RS");
    // R resets and starts a collection, then S resets it again, leaving only S.
    QCOMPARE(rx.RxBuf, QByteArray("S"));
    // A frame still gets through: its STX clears the log.
    QCOMPARE(feed(rx, kNextFrom1), 1);
}

void TstReceiver::stxAlwaysStartsOver() {
    Receiver rx;
    rx.PollAddr = 1;
    // An unfinished frame of 8 characters is left open.
    feed(rx, STX + QByteArray("0102000"));
    QCOMPARE(feed(rx, kNextFrom1), 1);
    // The second STX discarded the partial frame from both RxBuf and the log, so both now equal
    // the new frame alone.
    QCOMPARE(rx.RxBuf, kNextFrom1);
    QCOMPARE(rx.log(), kNextFrom1);
}

void TstReceiver::checkFrameOnOddBuffers_data() {
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one") << QByteArray("\x02") << false;
    QTest::newRow("two") << QByteArray("\x02"
                                       "0")
                         << false;
    QTest::newRow("three, address 01 and check 01") << QByteArray("\x02"
                                                                  "01")
                                                    << false;
    QTest::newRow("spaces") << QByteArray("\x02"
                                          "  ")
                            << false;
    // CheckFrame does not look at index 0, so any byte there passes if the rest is a valid frame
    // for address 1, and no ETX is needed.
    QTest::newRow("first character not examined") << QByteArray("x0102000000000"
                                                                "8D")
                                                  << true;
    QTest::newRow("high bytes") << QByteArray("\x02\xff\xfe\xfd") << false;
}

void TstReceiver::checkFrameOnOddBuffers() {
    QFETCH(QByteArray, buffer);
    QFETCH(bool, expected);
    Receiver rx;
    rx.PollAddr = 1;
    // RxBuf is assigned directly, bypassing handleChar.
    rx.RxBuf = buffer;
    QCOMPARE(rx.CheckFrame(), expected);
}

void TstReceiver::receiveLogFollowsTheCharacters() {
    Receiver rx;
    rx.PollAddr = 1;
    QList<QByteArray> seen;
    // logChanged receives the whole log text each time, not only the newest character.
    rx.logChanged = [&](const QByteArray& text) { seen << text; };
    feed(rx, "ab");
    QCOMPARE(seen.last(), QByteArray("ab"));
    feed(rx, QByteArray(1, STX));
    // STX restarts the log, so only the STX remains.
    QCOMPARE(seen.last(), QByteArray(1, STX));
    rx.clearLog();
    // clearLog also notifies, passing the empty text.
    QCOMPARE(seen.last(), QByteArray());
    QCOMPARE(rx.log(), QByteArray());
    // Endless noise keeps the log bounded and still over 17 characters.
    int changes = 0;
    rx.logChanged = [&](const QByteArray&) { ++changes; };
    // With 100000 characters and no STX, the log is trimmed to at most 4096 characters, yet every
    // character still fires one notification.
    feed(rx, QByteArray(100000, 'n'));
    QVERIFY(rx.log().size() > 17);
    QVERIFY(rx.log().size() <= 4096);
    // Each character past the limit resets and starts over, so only the last n stays in the
    // buffer.
    QCOMPARE(rx.RxBuf, QByteArray("n"));
    QCOMPARE(changes, 100000);
}

// Each row pairs a two-character code with the handler handlerForCode must return; the xc and 0b
// rows show that matching is case-sensitive.
void TstReceiver::codeTable_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<FrameHandler>("handler");
    QTest::newRow("00") << QByteArray("00") << FrameHandler::OnKeypadReady;
    QTest::newRow("01") << QByteArray("01") << FrameHandler::OnNumberReport;
    QTest::newRow("02") << QByteArray("02") << FrameHandler::OnNextKey;
    QTest::newRow("03") << QByteArray("03") << FrameHandler::OnTransferKey;
    QTest::newRow("04") << QByteArray("04") << FrameHandler::OnFinishKey;
    QTest::newRow("0B") << QByteArray("0B") << FrameHandler::OnTicketKeys;
    QTest::newRow("CA") << QByteArray("CA") << FrameHandler::OnRecallKey;
    QTest::newRow("XC") << QByteArray("XC") << FrameHandler::OnAckXC;
    const char* ignored[] = {"CC", "CP", "CB", "CE", "CF", "CG", "CO", "CD", "CV", "XV", "XP", "XT",
                             "XM", "XO", "XN", "XD", "XU", "XQ", "XR", "XL", "XZ", "XX", "XB", "XS",
                             "XF", "XA", "XG", "XH", "XK", "AC", "AP", "AT", "AD", "AS"};
    // Pins the list at 34 codes, so adding or dropping one fails here.
    QCOMPARE(int(std::size(ignored)), 34);
    for (const char* code : ignored)
        QTest::newRow(code) << QByteArray(code) << FrameHandler::OnIgnoredCode;
    QTest::newRow("ZZ") << QByteArray("ZZ") << FrameHandler::None;
    QTest::newRow("lower-case xc") << QByteArray("xc") << FrameHandler::None;
    QTest::newRow("05") << QByteArray("05") << FrameHandler::None;
    QTest::newRow("0b") << QByteArray("0b") << FrameHandler::None;
    QTest::newRow("EE") << QByteArray("EE") << FrameHandler::None;
}

void TstReceiver::codeTable() {
    QFETCH(QByteArray, code);
    QFETCH(FrameHandler, handler);
    QCOMPARE(handlerForCode(code), handler);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TstReceiver)
#include "tst_receiver.moc"
