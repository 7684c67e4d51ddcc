/*
 * Fuzzes the RTF reader and the message layer built on it, with inputs made either from random
 * bytes mixed with tokens or by mutating three seed documents. Each input is read into spans,
 * which are flattened to characters paired with their colour. Those characters are checked for
 * length and for stray control characters or unpaired surrogates. The spans are then written and
 * re-read, and the message conversion is run both ways, to check that each round trip is stable. A
 * failure prints the input in hex.
 */
#include "platform/Rtf.h"
#include "station/ui/MessageText.h"

#include <QRandomGenerator>
#include <QtTest>

namespace rtf = platform::rtf;
using station::ColourRun;

namespace {

// Each input costs two reads, one write and three message conversions.
constexpr int Inputs = 100'000;

// Pieces that steer random input into the reader's corners.
const char* const Tokens[] = {"{",
                              "}",
                              "\\",
                              "\\'",
                              "\\'e",
                              "\\'c0",
                              "\\u",
                              "\\u-",
                              "\\u-10179?",
                              "\\u56832",
                              "\\uc0",
                              "\\uc5",
                              "\\par",
                              "\\line",
                              "\\tab",
                              "\\cf",
                              "\\cf1 ",
                              "\\cf99",
                              "\\f",
                              "\\f1 ",
                              "\\plain",
                              "\\*",
                              "\\bin",
                              "\\bin5 ",
                              "\\bin99999999999",
                              "{\\fonttbl{\\f1 vni-times;}}",
                              "{\\colortbl;\\red255;\\green255\\blue9;}",
                              "\\red",
                              "\\deff1",
                              ";",
                              " ",
                              "\r\n",
                              "\\~",
                              "\\{",
                              "\\}",
                              "\\\\",
                              "{\\*\\generator x;}",
                              "{\\pict 0102}",
                              "\\fonttbl",
                              "\\colortbl"};

// One character of the text as read, with its colour.
QList<QPair<QChar, qint32>> flat(const QList<rtf::Span>& spans) {
    // The characters are flattened so that comparisons ignore where span boundaries fall: two
    // results that split the same coloured text differently still compare equal.
    QList<QPair<QChar, qint32>> out;
    for (const rtf::Span& s : spans)
        for (QChar ch : s.text)
            out.append({ch, s.colour});
    return out;
}

QList<QByteArray> seeds() {
    QList<QByteArray> s;
    s << station::messageToRtf(
        {{QStringLiteral("XIN CHÀO QUÝ KHÁCH"), 255}, {QStringLiteral("\nLẦU 2"), 65280}});
    s << station::messageToRtf(
        {{QStringLiteral("€ ω 😀 {\\}"), 65535}, {QStringLiteral("Ưu tiên"), rtf::Auto}});
    s << QByteArray(
        "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fnil VNI-Times;\\f1\\fswiss Arial;}{\\colortbl ;\\red0"
        "\\green255\\blue0;}{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs24 LA\\'c0U"
        "\\par\r\n\\f1\\uc0\\u8364 x\\par\r\n}");
    return s;
}

QByteArray mutate(QByteArray b, QRandomGenerator& rng) {
    const int ops = 1 + int(rng.bounded(4));
    for (int k = 0; k < ops; ++k) {
        const qsizetype n = b.size();
        // The position ranges over 0..n inclusive, so an insert can land at the very end; an empty
        // array always uses 0.
        const qsizetype at = n ? qsizetype(rng.bounded(quint32(n + 1))) : 0;
        switch (rng.bounded(6)) {
        case 0: // change a byte
            // Here at may equal n, so it is clamped to the last byte.
            if (n) b[qMin(at, n - 1)] = char(rng.bounded(256));
            break;
        case 1: // insert a token
            b.insert(at, Tokens[rng.bounded(quint32(std::size(Tokens)))]);
            break;
        case 2: // delete a range
            // A length that runs past the end removes only up to the end.
            b.remove(at, qsizetype(rng.bounded(16)));
            break;
        case 3: // repeat a range
            // The copy is taken before the insert, so it repeats up to 31 bytes of the old
            // contents; at n it is empty and nothing changes.
            b.insert(at, b.mid(at, qsizetype(rng.bounded(32))));
            break;
        case 4: // cut the end off
            // The array may be cut to nothing, which also tests empty input.
            b.truncate(at);
            break;
        default: // random bytes
            for (int j = int(rng.bounded(8)); j > 0; --j)
                b.insert(at, char(rng.bounded(256)));
            break;
        }
    }
    return b;
}

QByteArray randomInput(QRandomGenerator& rng) {
    QByteArray b;
    // The target length is 0..299 bytes; a token appended near the end can overshoot it by its own
    // length.
    const int len = int(rng.bounded(300));
    while (b.size() < len) {
        if (rng.bounded(4) == 0)
            b += Tokens[rng.bounded(quint32(std::size(Tokens)))];
        else
            b += char(rng.bounded(256));
    }
    return b;
}

} // namespace

class TestRtfFuzz : public QObject {
    Q_OBJECT

private slots:
    // Whatever the input, the reader ends, reads no more text than bytes, gives
    // clean text, and what it read is written and read back unchanged; the same
    // holds for the message files' VNI layer above it.
    void randomAndMutatedInputs() {
        // The fixed seed makes every run produce the same inputs, so a failure reproduces.
        QRandomGenerator rng(20261213);
        const QList<QByteArray> corpus = seeds();
        for (int i = 0; i < Inputs; ++i) {
            const QByteArray input =
                rng.bounded(3) == 0 ? randomInput(rng) : mutate(corpus.at(i % corpus.size()), rng);
            const QList<rtf::Span> spans = rtf::read(input);
            const auto chars = flat(spans);
            // The reader must give no more UTF-16 units than the input has bytes.
            if (chars.size() > input.size()) QFAIL(qPrintable("more text than input: " + input.toHex()));
            for (int c = 0; c < chars.size(); ++c) {
                const QChar ch = chars.at(c).first;
                // A surrogate counts as paired only next to its partner in the right order: D83D
                // followed by DE00 passes, while a lone DE00 or DE00 before D83D fails.
                const bool pairedHigh =
                    ch.isHighSurrogate() && c + 1 < chars.size() && chars.at(c + 1).first.isLowSurrogate();
                const bool pairedLow =
                    ch.isLowSurrogate() && c > 0 && chars.at(c - 1).first.isHighSurrogate();
                if ((ch.isSurrogate() && !pairedHigh && !pairedLow) ||
                    (ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n'))
                    QFAIL(qPrintable("unclean text from " + input.toHex()));
            }
            // This compares flattened characters, not spans, so the writer may regroup text as
            // long as every character keeps its colour.
            if (flat(rtf::read(rtf::write(spans))) != chars)
                QFAIL(qPrintable("not stable through the writer: " + input.toHex()));
            // The runs read from the raw input must survive one write and a read back through the
            // message layer unchanged.
            const QList<ColourRun> runs = station::messageFromRtf(input);
            if (station::messageFromRtf(station::messageToRtf(runs)) != runs)
                QFAIL(qPrintable("message not stable: " + input.toHex()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRtfFuzz)
#include "tst_rtffuzz.moc"
