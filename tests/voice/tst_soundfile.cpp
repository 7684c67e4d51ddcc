/*
 * Checks the sound settings file codec. writeSoundFile must produce a fixed CRLF layout byte for
 * byte, and it must refuse any value it could not read back. readSoundFile must recover what was
 * written and load what it can from damaged input, staying within its entry and line bounds. Each
 * list is written as a count line followed by its quoted entries, then quoted flag and number
 * lines. The tests build settings, write them, read them into fresh settings and compare them
 * field by field.
 */
#include "voice/SoundFile.h"

#include <QtTest>

using voice::SoundSettings;

namespace {

// Five lists, each introduced by the index of its last entry (1 for two entries, 2 for three, -1
// for none), then the language flags, the volume and three single flags, each quoted.
const QByteArray kExample = "1\r\n"
                            "\"C:\\snd\\ding.wav\"\r\n"
                            "\"C:\\snd\\so0.wav\"\r\n"
                            "-1\r\n"
                            "2\r\n"
                            "\"C:\\snd\\v0.wav\"\r\n"
                            "\"C:\\snd\\v1.wav\"\r\n"
                            "\"C:\\snd\\v2.wav\"\r\n"
                            "-1\r\n"
                            "-1\r\n"
                            "\"100\"\r\n"
                            "\"1000\"\r\n"
                            "\"0\"\r\n"
                            "\"1\"\r\n"
                            "\"0\"\r\n";

// Builds the settings that kExample encodes; the music list and speaker lists 1 and 2 stay empty.
SoundSettings example() {
    SoundSettings s;
    s.lstFilename = {QStringLiteral("C:\\snd\\ding.wav"), QStringLiteral("C:\\snd\\so0.wav")};
    s.lstSpeaKer[0] = {QStringLiteral("C:\\snd\\v0.wav"), QStringLiteral("C:\\snd\\v1.wav"),
                       QStringLiteral("C:\\snd\\v2.wav")};
    s.chkLanguage = {1, 0, 0};
    s.HSVolume = 1000;
    s.chkVersion = 1;
    return s;
}

// Compares the eight fields the tests set, so a field the reader drops or alters fails the round
// trip.
bool same(const SoundSettings& a, const SoundSettings& b) {
    return a.lstFilename == b.lstFilename && a.lstMusic == b.lstMusic && a.lstSpeaKer == b.lstSpeaKer &&
           a.chkLanguage == b.chkLanguage && a.HSVolume == b.HSVolume && a.chkPlayMusic == b.chkPlayMusic &&
           a.chkVersion == b.chkVersion && a.chkJoinNumber == b.chkJoinNumber;
}

} // namespace

class TestSoundFile : public QObject {
    Q_OBJECT
private slots:
    void writesTheExampleByteForByte() {
        QCOMPARE(voice::writeSoundFile(example()).value(), kExample);
        // Default-constructed settings give five empty lists and the flag lines "000", "0", "0",
        // "1", "0".
        QCOMPARE(voice::writeSoundFile(SoundSettings{}).value(),
                 QByteArray("-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n\"000\"\r\n\"0\"\r\n\"0\"\r\n\"1\"\r\n\"0\"\r\n"));
    }

    void readsBackWhatItWrote() {
        SoundSettings s;
        voice::readSoundFile(kExample, s);
        QVERIFY(same(s, example()));
        SoundSettings all = example();
        // Spaces, commas, an empty entry and a non-ASCII letter must all survive the round trip.
        all.lstMusic = {QStringLiteral("/music/a b, c.mp3")};
        all.lstSpeaKer[2] = {QString(), QStringLiteral("/snd/chi đ.wav")};
        all.chkLanguage = {1, 1, 1};
        all.chkPlayMusic = 1;
        all.chkVersion = 0;
        all.chkJoinNumber = 1;
        SoundSettings back;
        voice::readSoundFile(voice::writeSoundFile(all).value(), back);
        QVERIFY(same(back, all));
    }

    // A value the file would read back differently is refused, and the file is not written.
    void refusesWhatItCannotHold_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("double quote") << QStringLiteral("/snd/a\"b.wav");
        QTest::newRow("line feed") << QStringLiteral("/snd/a\nb.wav");
        QTest::newRow("carriage return") << QStringLiteral("/snd/a\rb.wav");
        // Longer than MaxSoundLineBytes by its five-character prefix.
        QTest::newRow("too long") << QStringLiteral("/snd/") +
                                         QString(voice::MaxSoundLineBytes, QLatin1Char('a'));
    }
    void refusesWhatItCannotHold() {
        QFETCH(QString, entry);
        QVERIFY(!voice::soundFileCannotHold(entry).isEmpty());
        for (int list = 0; list < 3; ++list) {
            SoundSettings s = example();
            // Each bad entry is tried in turn in the pool list, the music list and the third
            // speaker list.
            QStringList& target = list == 0 ? s.lstFilename : list == 1 ? s.lstMusic : s.lstSpeaKer[2];
            target.append(entry);
            QString why;
            QVERIFY(!voice::writeSoundFile(s, &why));
            // The refusal reason must include the per-entry reason that soundFileCannotHold gives.
            QVERIFY2(why.contains(voice::soundFileCannotHold(entry)), qPrintable(why));
        }
    }
    void refusesMoreEntriesThanItReads() {
        SoundSettings many;
        many.lstSpeaKer[0] = QStringList(voice::MaxListEntries + 1, QStringLiteral("e.wav"));
        QVERIFY(!voice::writeSoundFile(many));
        // Exactly MaxListEntries entries are accepted and read back unchanged.
        many.lstSpeaKer[0].removeLast();
        SoundSettings back;
        voice::readSoundFile(voice::writeSoundFile(many).value(), back);
        QCOMPARE(back.lstSpeaKer[0], many.lstSpeaKer[0]);
    }

    void languageFlags_data() {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QList<int>>("boxes");
        QTest::newRow("010") << QByteArray("010") << QList<int>{0, 1, 0};
        QTest::newRow("1") << QByteArray("1") << QList<int>{1, 0, 0};
        QTest::newRow("empty") << QByteArray("") << QList<int>{0, 0, 0};
        // Read per character: '0' or '1' sets a box, a missing character clears it, and any other
        // character leaves it, so "x1" keeps box 0 at 1, sets box 1 and clears box 2.
        QTest::newRow("x1") << QByteArray("x1") << QList<int>{1, 1, 0}; // unreadable: left as it was
    }
    void languageFlags() {
        QFETCH(QByteArray, flags);
        QFETCH(QList<int>, boxes);
        SoundSettings s;
        s.chkLanguage = {1, 1, 1};
        // Only the language line varies; starting from {1,1,1} shows which boxes the reader
        // changes.
        voice::readSoundFile(
            "-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n\"" + flags + "\"\r\n\"0\"\r\n\"0\"\r\n\"1\"\r\n\"0\"\r\n", s);
        QCOMPARE((QList<int>{s.chkLanguage[0], s.chkLanguage[1], s.chkLanguage[2]}), boxes);
    }

    // Damaged files load what they can, quickly and within bounds.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pool");
        QTest::addColumn<int>("viet");
        QTest::addColumn<int>("volume");
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 500;
        // A negative count reads as an empty list. The pool stays empty, count 0 for the third
        // list yields the single entry v.wav, and "20" lands in the volume.
        QTest::newRow("count -7") << QByteArray(
                                         "-7\r\n-1\r\n0\r\n\"v.wav\"\r\n-1\r\n-1\r\n\"1\"\r\n\"20\"\r\n")
                                  << 0 << 1 << 20;
        // A count larger than the lines present loads only the two entries that are there.
        QTest::newRow("count 10^9") << QByteArray("1000000000\r\n\"a\"\r\n\"b\"\r\n") << 2 << 0 << 500;
        QTest::newRow("missing quotes")
            << QByteArray("0\r\nC:\\a.wav\r\n-1\r\n0\r\nv.wav\r\n-1\r\n-1\r\n100\r\n30\r\n") << 1 << 1 << 30;
        // Forty bytes end right after the second entry line (3 + 19 + 18), so both pool entries
        // load and the volume keeps its preset 500.
        QTest::newRow("truncated") << kExample.left(40) << 2 << 0 << 500;
        QTest::newRow("unreadable count repeats the last")
            << QByteArray("1\r\n\"a\"\r\n\"b\"\r\nxx\r\n\"m1\"\r\n\"m2\"\r\n") << 2 << 0 << 500;
        // 5000 is not taken, so the volume keeps its preset 500.
        QTest::newRow("volume out of range")
            << QByteArray("-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n\"1\"\r\n\"5000\"\r\n") << 0 << 0 << 500;
        // A 1 MiB entry still loads as one entry, kept within the line bound checked below.
        QTest::newRow("1 MB line") << QByteArray("0\r\n\"" + QByteArray(1 << 20, 'x') +
                                                 "\"\r\n-1\r\n0\r\n\"v\"\r\n")
                                   << 1 << 1 << 500;
        QTest::newRow("many entries")
            << QByteArray("5000\r\n" + QByteArray("\"e\"\r\n").repeated(5001)) << 1000 << 0 << 500;
        QTest::newRow("noise") << QByteArray("\x01\x02\xff\"\",,,\r\r\n\n\"", 14) << 1 << 1 << 500;
    }
    void damagedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pool);
        QFETCH(int, viet);
        QFETCH(int, volume);
        SoundSettings s;
        // Preset so that a volume the reader does not take shows as 500.
        s.HSVolume = 500;
        voice::readSoundFile(bytes, s);
        QCOMPARE(s.lstFilename.size(), pool);
        QCOMPARE(s.lstSpeaKer[0].size(), viet);
        QCOMPARE(s.HSVolume, volume);
        for (const QString& e : s.lstFilename)
            QVERIFY(e.size() <= voice::MaxSoundLineBytes);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSoundFile)
#include "tst_soundfile.moc"
