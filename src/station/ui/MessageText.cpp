/*
 * Converts a board message between coloured Unicode runs and an RTF message file. Writing splits
 * each run into spans whose characters are either all VNI-encodable or all not. Reading decodes
 * VNI-font text from its bytes, pooling those bytes across spans before decoding.
 */
#include "MessageText.h"

#include "platform/VniCodec.h"

namespace station {

namespace rtf = platform::rtf;

void appendRun(QList<ColourRun>& runs, const QString& text, qint32 colour) {
    // Empty text adds no run; "c" in red after a red "ab" gives the one run "abc".
    if (text.isEmpty()) return;
    if (!runs.isEmpty() && runs.last().colour == colour)
        runs.last().text += text;
    else
        runs.append({text, colour});
}

QByteArray messageToRtf(const QList<ColourRun>& runs) {
    QList<rtf::Span> spans;
    const QString vniFont = QString::fromLatin1(MessageFont);
    const QString otherFont = QString::fromLatin1(UnicodeFont);
    for (const ColourRun& run : runs) {
        qsizetype i = 0;
        while (i < run.text.size()) {
            const bool vni = !platform::vni::encodeChar(run.text.at(i)).isEmpty();
            rtf::Span span{QString(), vni ? vniFont : otherFont, run.colour};
            for (; i < run.text.size(); ++i) {
                const QByteArray bytes = platform::vni::encodeChar(run.text.at(i));
                // The span ends where encodability flips: "aXb" with a and b encodable and X not
                // gives three spans, under the VNI, Unicode and VNI fonts.
                if (bytes.isEmpty() == vni) break;
                if (vni) {
                    for (char b : bytes)
                        span.text += rtf::fromCp1252(static_cast<unsigned char>(b));
                } else {
                    span.text += run.text.at(i);
                }
            }
            spans.append(span);
        }
    }
    rtf::WriteOptions options;
    options.defaultFont = vniFont;
    options.bold = true;
    // 24 half-points make the 12 points the file carries.
    options.halfPoints = 24;
    return rtf::write(spans, options);
}

QList<ColourRun> messageFromRtf(const QByteArray& rtfBytes) {
    QList<ColourRun> runs;
    // VNI bytes of consecutive runs are decoded together, so a letter whose mark
    // lies in the next run is still one letter.
    QByteArray bytes;
    QList<qint32> colours;
    auto flush = [&] {
        for (qsizetype pos = 0; pos < bytes.size();) {
            QChar ch;
            // A character takes the colour of its first byte; the count decodeChar returns moves
            // pos past all of its bytes.
            const qint32 colour = colours.at(pos);
            pos += platform::vni::decodeChar(bytes, pos, ch);
            appendRun(runs, QString(ch), colour);
        }
        bytes.clear();
        colours.clear();
    };
    for (const rtf::Span& span : rtf::read(rtfBytes)) {
        if (!span.font.startsWith(QLatin1String("vni"), Qt::CaseInsensitive)) {
            flush();
            appendRun(runs, span.text, span.colour);
            continue;
        }
        for (QChar ch : span.text) {
            const int b = rtf::toCp1252(ch);
            // A character outside code page 1252 cannot be a VNI byte: the pooled bytes are
            // decoded first, then the character is taken as it stands.
            if (b >= 0) {
                bytes += char(b);
                colours += span.colour;
            } else {
                flush();
                appendRun(runs, QString(ch), span.colour);
            }
        }
    }
    flush();
    return runs;
}

} // namespace station
