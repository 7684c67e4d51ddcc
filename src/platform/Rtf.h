#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::rtf {

// Colour of a run: red + 256 green + 65536 blue, or Auto for the reader's default.
constexpr qint32 Auto = -1;

// A run of text in one font and one colour. Paragraph ends are "\n" in the text.
struct Span {
    QString text;
    QString font; // font name as the font table gives it; empty when the run names no known font
    qint32 colour = Auto;
    bool operator==(const Span&) const = default;
};

// What the writer puts around the runs.
struct WriteOptions {
    QString defaultFont = QStringLiteral("Times New Roman"); // font 0, for runs that name none
    bool bold = false;
    int halfPoints = 0; // font size in half points; 0 writes none
};

// Reads the text of an RTF document: the font table, the colour table, \f, \cf,
// \plain, \par and \line, \tab, \'hh (Windows-1252), \u with \uc, and the
// escaped braces and backslash; other destinations are skipped, other control
// words ignored. Any input is read to its end in one pass; damaged input gives
// what could be read and never fails.
QList<Span> read(const QByteArray& rtf);

// Writes the runs as an RTF document (ANSI, code page 1252) that word
// processors open: a font table and a colour table of the fonts and colours
// used, each run as \f and \cf, characters outside ASCII as \'hh where
// Windows-1252 has them and as \u otherwise, CR LF after each \par.
QByteArray write(const QList<Span>& spans, const WriteOptions& options = {});

// Windows-1252, the code page of \'hh: a byte to its character and back
// (-1 when the character has no byte). The five unassigned bytes map to U+0081 etc.
QChar fromCp1252(unsigned char byte);
int toCp1252(QChar ch);

} // namespace platform::rtf
