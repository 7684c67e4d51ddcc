#pragma once

// The platform layer's logging categories, one per topic, all named
// "quintaro.<layer>.<topic>". Every quintaro category logs info and above by
// default; QT_LOGGING_RULES turns them up or down. Lines go to stderr; a line
// that cannot be written there (a pipe whose reader has gone) is lost, and
// the station goes on.

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPort)       // quintaro.platform.port: the serial device
Q_DECLARE_LOGGING_CATEGORY(lcPrint)      // quintaro.platform.print: LPT1 and the window printer
Q_DECLARE_LOGGING_CATEGORY(lcFiles)      // quintaro.platform.files: atomic writes
Q_DECLARE_LOGGING_CATEGORY(lcSettings)   // quintaro.platform.settings: the settings store
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)     // quintaro.platform.player: the sound players
Q_DECLARE_LOGGING_CATEGORY(lcMessageBox) // quintaro.platform.messagebox: every box's text

namespace platform {

// Bytes from the line or a file, fit for a log line: printable ASCII as it is,
// a backslash doubled, every other byte as \xHH.
QString escaped(QByteArrayView bytes);
// Text that holds bytes from the line or a file (one character per byte, as
// Latin-1 reads them, or text decoded from a file such as a sound file's name),
// escaped the same way: printable ASCII as it is, a backslash doubled, every
// other character as \xHH below U+0100 (so the byte FF reads \xFF here too),
// \uHHHH above, \UHHHHHHHH beyond the first plane.
QString escapedText(const QString& text);
// The operator's own text (a message box, a caption) on one log line: what
// prints stays as it is, so Vietnamese stays readable; a backslash doubled;
// controls (C0, DEL, C1), line and paragraph separators, other spaces than the
// plain one and anything that does not print are escaped as escapedText does.
QString readableText(const QString& text);

} // namespace platform
