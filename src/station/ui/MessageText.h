#pragma once

#include "platform/Rtf.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace station {

// A board message as the editor holds it: Unicode text in coloured runs
// (colour red + 256 green + 65536 blue, or platform::rtf::Auto).
struct ColourRun {
    QString text;
    qint32 colour = platform::rtf::Auto;
    bool operator==(const ColourRun&) const = default;
};

// The font under which message files carry their text as VNI bytes.
inline constexpr char MessageFont[] = "vni-times";
// The font for the few characters that have no VNI form (written as Unicode).
inline constexpr char UnicodeFont[] = "Times New Roman";

// The message as a file: RTF whose text is VNI bytes under MessageFont, bold,
// 12 points; a character without a VNI form goes as Unicode under UnicodeFont.
QByteArray messageToRtf(const QList<ColourRun>& runs);

// A message file read back: text under a font whose name begins with "vni" is
// decoded from VNI bytes (a letter takes the colour of its base byte); text
// under any other font is taken as it stands. Damaged files give what can be read.
QList<ColourRun> messageFromRtf(const QByteArray& rtf);

// Appends text in a colour, joining it to the last run when the colour is the same.
void appendRun(QList<ColourRun>& runs, const QString& text, qint32 colour);

} // namespace station
