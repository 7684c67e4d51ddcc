/*
 * Checks the VNI codec, the RTF reader and writer, and the station layer that joins them to store
 * message boxes. vni::encode and decode map Vietnamese letters to VNI bytes and back. rtf::write
 * and rtf::read turn spans of text, font and colour into RTF and back, carrying VNI bytes as
 * Latin-1 characters under a VNI font. messageToRtf and messageFromRtf combine the two, so colour
 * runs of Vietnamese text survive a file. Later cases feed foreign, damaged and huge RTF to show
 * that reading still returns the readable text, quickly.
 */
#include "platform/Rtf.h"
#include "platform/VniCodec.h"
#include "station/ui/MessageText.h"

#include <QElapsedTimer>
#include <QtTest>

namespace rtf = platform::rtf;
namespace vni = platform::vni;
using station::ColourRun;

namespace {

// These are the 73 lower-case letters; vniEveryLetterRoundTrips gets the upper-case ones from
// toUpper.
const QString Lower =
    QStringLiteral("aáàảãạăắằẳẵặâấầẩẫậeéèẻẽẹêếềểễệiíìỉĩịoóòỏõọôốồổỗộơớờởỡợuúùủũụưứừửữựyýỳỷỹỵđ");

// Font and colour are dropped, so the damaged-input cases compare only the text a read recovers.
QString textOf(const QList<rtf::Span>& spans) {
    QString t;
    for (const rtf::Span& s : spans)
        t += s.text;
    return t;
}

} // namespace

class TestMessageFile : public QObject {
    Q_OBJECT

private slots:
    void vniKnownAnswers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Each row must hold in both directions: encode gives the bytes and decode gives the text
        // back.
        QTest::newRow("floor word") << QStringLiteral("LẦU") << QByteArray("LA\xC0U");
        QTest::newRow("circumflex and dot") << QStringLiteral("Việt Nam") << QByteArray("Vie\xE4t Nam");
        QTest::newRow("circumflex and acute") << QStringLiteral("tiếng") << QByteArray("tie\xE1ng");
        QTest::newRow("d with stroke") << QStringLiteral("đĐ") << QByteArray("\xF1\xD1");
        QTest::newRow("horn letters") << QStringLiteral("ơƯớỰ") << QByteArray("\xF4\xD6\xF4\xF9\xD6\xCF");
        QTest::newRow("breve") << QStringLiteral("ăẶ")
                               << QByteArray("a\xEA"
                                             "A\xCB");
        QTest::newRow("marked i") << QStringLiteral("íìỉĩịĨ") << QByteArray("\xED\xEC\xE6\xF3\xF2\xD3");
        QTest::newRow("y with dot") << QStringLiteral("ỵỴ") << QByteArray("\xEE\xCE");
        QTest::newRow("y with dot after a letter") << QStringLiteral("kỵ KỴ") << QByteArray("k\xEE K\xCE");
        // A plain y must stay a plain y next to a marked one.
        QTest::newRow("y before y with dot") << QStringLiteral("yỵYỴ") << QByteArray("y\xEEY\xCE");
        QTest::newRow("caption") << QStringLiteral("LÚC KHỞI ĐỘNG")
                                 << QByteArray("LU\xD9"
                                               "C KH\xD4\xDBI \xD1O\xC4NG");
    }
    void vniKnownAnswers() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(vni::encode(text), bytes);
        QCOMPARE(vni::decode(bytes), text);
    }

    // Every Vietnamese letter, both cases, has its own bytes and comes back.
    void vniEveryLetterRoundTrips() {
        const QString all = Lower + Lower.toUpper();
        QSet<QByteArray> seen;
        for (QChar ch : all) {
            // An empty result would mean the letter has no encoding, and a repeat in seen would
            // mean two letters encode alike.
            const QByteArray b = vni::encodeChar(ch);
            QVERIFY2(!b.isEmpty(), qPrintable(QString(ch)));
            QVERIFY2(!seen.contains(b), qPrintable(QString(ch)));
            seen.insert(b);
        }
        // The whole string encoded at once must also decode back, not only each letter alone.
        QCOMPARE(vni::decode(vni::encode(all)), all);
        QCOMPARE(Lower.size(), 73);
    }

    void vniOutsideTheTable() {
        QVERIFY(!vni::canEncode(QStringLiteral("ä")));
        QVERIFY(!vni::canEncode(QStringLiteral("€")));
        // A character outside the table becomes a single ? in the encoded bytes.
        QCOMPARE(vni::encode(QStringLiteral("a€b")), QByteArray("a?b"));
        // A mark of the other case still makes one letter; the base gives the case.
        QCOMPARE(vni::decode("A\xF9"
                             "a\xD9"),
                 QStringLiteral("Áá"));
        // A mark byte with no base before it is read as its Latin-1 character.
        QCOMPARE(vni::decode("\xE4"), QStringLiteral("ä"));
    }

    // The writer's file, byte for byte.
    void writerGolden() {
        // Colours are red + 256 × green + 65536 × blue, as the expected colour table shows: 255 is
        // \red255\green0\blue0 and 65280 is \red0\green255\blue0. rtf::Auto writes \cf0 and adds
        // no table entry.
        const QList<rtf::Span> spans = {{QStringLiteral("A{b}\\"), QStringLiteral("vni-times"), 255},
                                        {QStringLiteral("\n\xE9"), QStringLiteral("vni-times"), 65280},
                                        {QStringLiteral("€ω"), QStringLiteral("Times New Roman"), rtf::Auto}};
        rtf::WriteOptions o;
        o.defaultFont = QStringLiteral("vni-times");
        o.bold = true;
        o.halfPoints = 24;
        const QByteArray expected =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 vni-times;}"
            "{\\f1\\fnil\\fcharset0 Times New Roman;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
            "\\viewkind4\\uc1\\pard\\b\\fs24 \\f0\\cf1 A\\{b\\}\\\\"
            "\\f0\\cf2 \\par\r\n\\'e9\\f1\\cf0 \\'80\\u969?\\par\r\n}\r\n";
        QCOMPARE(rtf::write(spans, o), expected);
        // Reading the golden bytes must give the same three spans back.
        QCOMPARE(rtf::read(expected), spans);
    }

    // A file as a word processor writes it: generator, stylesheet, \uc0, a
    // font table without inner groups, colours by index.
    void readsForeignFile() {
        const QByteArray file =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl\\f0\\fnil VNI-Times;"
            "\\f1\\fswiss Arial;}\r\n{\\colortbl ;\\red0\\green255\\blue0;\\red255\\green255\\blue0;}"
            "{\\*\\generator Riched20 10.0;}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1 "
            "\\pard\\cf1\\b\\f0\\fs24 LA\\'c0U\\cf2  1\\par\r\n\\f1\\cf0\\uc0\\u8364 x\\par\r\n}";
        const QList<rtf::Span> spans = rtf::read(file);
        QCOMPARE(spans.size(), 3);
        // rtf::read leaves the VNI bytes as Latin-1 characters; messageFromRtf turns them into
        // Vietnamese letters, accepting the VNI-Times spelling as well as the writer's vni-times.
        QCOMPARE(spans.at(0), (rtf::Span{QStringLiteral("LA\xC0U"), QStringLiteral("VNI-Times"), 65280}));
        // \cf2 is the second table entry, with red and green both 255, giving 65535.
        QCOMPARE(spans.at(1), (rtf::Span{QStringLiteral(" 1\n"), QStringLiteral("VNI-Times"), 65535}));
        QCOMPARE(spans.at(2), (rtf::Span{QStringLiteral("€x"), QStringLiteral("Arial"), rtf::Auto}));
        const QList<ColourRun> runs = station::messageFromRtf(file);
        QCOMPARE(runs, (QList<ColourRun>{{QStringLiteral("LẦU"), 65280},
                                         {QStringLiteral(" 1\n"), 65535},
                                         {QStringLiteral("€x"), rtf::Auto}}));
    }

    // The five boxes' text and colours survive the file, and a file read back
    // and written again is the same file.
    void messageRoundTrip() {
        const QList<QList<ColourRun>> boxes = {
            {{QStringLiteral("XIN CHÀO QUÝ KHÁCH"), 255}},
            {{QStringLiteral("Mời "), 65280},
             {QStringLiteral("quý khách"), 65535},
             {QStringLiteral(" chờ"), 255}},
            {{QStringLiteral("HẾT GIỜ\nGIAO DỊCH"), 65535}, {QStringLiteral("\n{\\}\t"), 255}},
            {{QStringLiteral("Ưu tiên: ỵ ẫ ặ ở Ö ä € 😀 ω"), 255}},
            {},
        };
        // The boxes cover several runs, newlines, RTF special characters, characters with no VNI
        // encoding, and an empty box.
        for (const QList<ColourRun>& box : boxes) {
            const QByteArray file = station::messageToRtf(box);
            QCOMPARE(station::messageFromRtf(file), box);
            // Writing what was read must reproduce the same bytes, so given runs always produce
            // one fixed file.
            QCOMPARE(station::messageToRtf(station::messageFromRtf(file)), file);
        }
        // The VNI text is what the file carries, under the VNI font.
        const QByteArray file = station::messageToRtf(boxes.at(0));
        QVERIFY(file.contains("{\\f0\\fnil\\fcharset0 vni-times;}"));
        QVERIFY(file.contains("CHA\\'d8O QUY\\'d9"));
    }

    // A letter whose mark lies in a run of another colour is still one letter,
    // in the colour of its base.
    void letterAcrossRuns() {
        const QByteArray file = "{\\rtf1{\\fonttbl{\\f0 VNI-Times;}}{\\colortbl;\\red255\\green0\\blue0;"
                                "\\red0\\green255\\blue0;}\\f0\\cf1 La\\cf2\\'e0u}";
        // The mark byte after \cf2 joins the base a from the \cf1 run, so ầ takes the base's
        // colour 255 and only u is 65280.
        QCOMPARE(station::messageFromRtf(file),
                 (QList<ColourRun>{{QStringLiteral("Lầ"), 255}, {QStringLiteral("u"), 65280}}));
    }

    // Damaged input gives what can be read, at once.
    void damagedInput_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        // Unbalanced braces are tolerated in both directions; only the text is checked.
        QTest::newRow("unbalanced open") << QByteArray("{{{{\\rtf1 abc") << QStringLiteral("abc");
        QTest::newRow("unbalanced close") << QByteArray("}}}ab}}c{") << QStringLiteral("abc");
        // An unfinished or non-hex \' escape yields no character, and the characters after it are
        // kept as text.
        QTest::newRow("truncated hex") << QByteArray("{\\rtf1 a\\'4") << QStringLiteral("a4");
        QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zz}") << QStringLiteral("azz");
        QTest::newRow("backslash at end") << QByteArray("ab\\") << QStringLiteral("ab");
        QTest::newRow("bare u") << QByteArray("a\\u b\\u-") << QStringLiteral("ab-");
        QTest::newRow("huge parameter")
            << QByteArray("\\u99999999999999999999 x\\cf-99999999999 y") << QStringLiteral("y");
        // A \bin count larger than the remaining input ends the text after the a.
        QTest::newRow("bin past the end") << QByteArray("a\\bin999999999 bbbb") << QStringLiteral("a");
        QTest::newRow("uc skips") << QByteArray("\\uc2\\u8364\\'80\\'80x") << QStringLiteral("€x");
        // -10179 + 65536 = 55357, a lone high surrogate, so it becomes U+FFFD and its ? fallback
        // is skipped.
        QTest::newRow("lone surrogate") << QByteArray("\\u-10179?a") << QStringLiteral("\uFFFDa");
        // The explicit length 10 keeps the embedded NUL; NUL, the raw control byte and the escaped
        // \'01 all drop out.
        QTest::newRow("nul and controls") << QByteArray("a\0b\x01\\'01c", 10) << QStringLiteral("abc");
        // A \cf index beyond the one-entry table does not stop the text.
        QTest::newRow("colour index out of range")
            << QByteArray("{\\colortbl;\\red1;}\\cf9 a") << QStringLiteral("a");
    }
    void damagedInput() {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QCOMPARE(textOf(rtf::read(input)), text);
    }

    void hugeInputsStayLinear() {
        QElapsedTimer t;
        t.start();
        // A control word of 1 MB, nesting a million deep, a million closing braces.
        const QByteArray word = "a\\" + QByteArray(1 << 20, 'x') + " b";
        // The 1 MB control word ends at its space delimiter, leaving a and b as text.
        QCOMPARE(textOf(rtf::read(word)), QStringLiteral("ab"));
        const QByteArray deep = QByteArray(1'000'000, '{') + "deep" + QByteArray(1'000'000, '}') + "!";
        // Nesting a million deep still yields the inner text and the text after the groups close.
        QCOMPARE(textOf(rtf::read(deep)), QStringLiteral("deep!"));
        const QByteArray fonts = "{\\fonttbl " + QByteArray(1 << 20, 'n') + ";}" + "z";
        // The content of the font table is not text, however long it is.
        QCOMPARE(textOf(rtf::read(fonts)), QStringLiteral("z"));
        // One five-second limit covers all three reads together.
        QVERIFY2(t.elapsed() < 5000, "linear reading");
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, since no widgets are used.
QTEST_GUILESS_MAIN(TestMessageFile)
#include "tst_messagefile.moc"
