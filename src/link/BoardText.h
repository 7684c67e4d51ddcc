#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QTextDocument;

namespace bus {

// The text side of the display boards: the last three call texts, the board
// character table read from "VNICode.mdx", and the conversions of a text into
// the boards' character stream (per character "2", a colour digit, the board
// character code; line breaks as CR LF).
class BoardText {
public:
    static constexpr int FirstVniCode = 28;
    static constexpr int LastVniCode = 255;
    static constexpr int VniLines = LastVniCode - FirstVniCode + 1; // 228
    // A table file larger than this is not read (a full table is a few hundred bytes).
    static constexpr qint64 MaxVniFileBytes = 1 << 20;
    // Bytes kept of a table entry; a longer entry can match nothing anyway.
    static constexpr int MaxKeptEntry = 8;
    static constexpr int RtfListSize = 64000;
    static constexpr int TextListSize = 6400;

    // Call texts, newest first.
    std::array<QByteArray, 3> BoardLines;
    // VniCode[k] is the VNI form (1 or 2 bytes) of board character k, for k 28 to 255;
    // an empty entry never matches.
    std::array<QByteArray, 256> VniCode;

    // Shifts the lines down and puts text first.
    void PushMsg(const QByteArray& text);
    // Empties the three lines (day reset).
    void clearLines();

    // Fills VniCode from the file (one entry per line, from code 28 on; lines end at
    // CR or CR LF, a lone LF belongs to its line). A missing file is created empty. False when the file
    // cannot be read or created, or holds more than 228 lines; the caller then reports and ends.
    // The file is opened without blocking and only when it is a regular file. `error`, when
    // given, says why it failed.
    bool LoadVniCode(const QString& path, QString* error = nullptr);
    // The same for "VNICode.mdx" in the program folder.
    bool LoadVniCode(QString* error = nullptr);

    // Finds the board character at the start of t. On success code and length are set;
    // on failure they are left as they were.
    bool VniLookup(const QByteArray& t, quint8& code, int& length) const;

    // Colour value (red + 256 green + 65536 blue) of colour index 0 red, 1 green, 2 yellow; else 0.
    static qint32 VniColor(qint32 index);

    // The box's text (characters U+0000..U+00FF as the VNI bytes, line breaks CR LF) with the
    // colour of each character, as a board stream ending in three NULs; nullopt over 64,000 entries.
    std::optional<QByteArray> RtfToBoard(const QTextDocument& doc) const;
    // The same over plain data: text and the colour value of each of its bytes.
    std::optional<QByteArray> colouredToBoard(const QByteArray& text, const QList<qint32>& colours) const;
    // A VNI text in one colour (1 to 3, else red), through the table; nullopt over 6,400 entries.
    std::optional<QByteArray> VniToBoard(const QByteArray& text, quint8 colour) const;
    // A plain text in one colour (1 to 3, else red), each byte its own code; nullopt over 6,400 entries.
    static std::optional<QByteArray> TextToBoard(const QByteArray& text, quint8 colour);

    // The stream for the third board: a line holding the VNI word "LAÀU" goes through
    // TextToBoard before the word and VniToBoard from it on, both red; any other line
    // through TextToBoard in red. No terminator. nullopt when a conversion fails.
    std::optional<QByteArray> LineToBoard(const QByteArray& line) const;

private:
    struct Entry {
        quint8 code;
        quint8 colourDigit; // 0 to 3; unused for CR and LF
        bool lineBreak;     // the entry is the CR or LF byte itself
    };
    std::optional<QList<Entry>> lookupEntries(const QByteArray& text, const QList<qint32>* colours,
                                              quint8 colourDigit, int limit) const;
    static QByteArray streamOf(const QList<Entry>& entries);
};

} // namespace bus
