#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace tickets {

// The ticket title settings as "title.txt" keeps them: six lines, each one
// value between double quotes, CR LF after each:
//   1..4  txtTitle(0..3): first and second header line, first and second footer line (TCVN3 bytes)
//   5     chkPrint, "0" or "1"
//   6     chkLPT, "0" or "1"
struct TitleSettings {
    std::array<QByteArray, 4> txtTitle;
    int chkPrint = 0;
    int chkLPT = 0;

    bool operator==(const TitleSettings&) const = default;
};

inline const QString TitleFileName = QStringLiteral("title.txt");

// Longest title line kept, in bytes: the general line limit of the settings
// loaders, so a long line written by an earlier version comes back whole.
constexpr int MaxTitleLength = 8 * 1024;

QByteArray buildTitleFile(const TitleSettings& s);

// Reads the values into `s` as far as the bytes go: a missing line, or a check
// value that is not the number 0 or 1, leaves its field as it was. Lines end
// at CR LF, CR or LF; only the first six are read and each is cut to a sane length.
void parseTitleFile(const QByteArray& bytes, TitleSettings& s);

// Reads "title.txt" at `path` into `s`; false (and `s` untouched) when there is
// no such file or it cannot be read. The file is opened without blocking and
// only when it is a regular file; `error`, when given, says why one that is
// there cannot be read (it stays empty for a missing file).
bool loadTitleFile(const QString& path, TitleSettings& s, QString* error = nullptr);

} // namespace tickets
