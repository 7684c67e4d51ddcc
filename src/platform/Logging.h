#pragma once

// The platform layer's logging categories, one per topic, all named
// "quintaro.<layer>.<topic>". Every quintaro category logs info and above by
// default; QT_LOGGING_RULES turns them up or down.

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
// Text for a log line on one line: a control character as \xHH (a line end
// too), a backslash doubled, everything else as it is.
QString escapedText(const QString& text);

} // namespace platform
