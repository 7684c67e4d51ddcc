#pragma once

#include <QByteArray>
#include <QStringList>

#include <array>
#include <optional>

namespace voice {

// What "sound.txt" keeps: the pool of sound files, the music list, the three
// language lists, and the voice options.
struct SoundSettings {
    QStringList lstFilename, lstMusic;
    std::array<QStringList, 3> lstSpeaKer; // Vietnamese, English, Chinese
    std::array<int, 3> chkLanguage{};      // check box values
    int HSVolume = 0;                      // 0 to 2000
    int chkPlayMusic = 0;
    int chkVersion = 1; // checked in a new window
    int chkJoinNumber = 0;
};

// Reading stops at these: a damaged file cannot make the station read or keep without end.
constexpr int MaxSoundFileBytes = 4 * 1024 * 1024;
constexpr int MaxSoundLineBytes = 4096;
constexpr int MaxListEntries = 1000;

// Why "sound.txt" cannot hold `path` as an entry (it would read back
// differently), or an empty text when it can: a double quote or a line break
// inside it, or more than MaxSoundLineBytes bytes.
QString soundFileCannotHold(const QString& path);

// "sound.txt": each list as its count less one (bare) and its entries (quoted),
// in the order pool, music, Vietnamese, English, Chinese; then, quoted, the
// three language flags ("100"), the volume, Play Music, Version 2.0 and Join
// Number. CR LF after every line. Nothing (and the reason in `why`) when a
// value cannot be held: an entry soundFileCannotHold() refuses, or a list of
// more than MaxListEntries entries.
std::optional<QByteArray> writeSoundFile(const SoundSettings& s, QString* why = nullptr);

// Reads the file over `s`, tolerantly: a value that cannot be read is skipped
// and leaves its setting as it was; a count that cannot be read repeats the
// count read before it (0 for the first list); reading ends at the end of the
// file, a list at MaxListEntries entries, a line at MaxSoundLineBytes.
void readSoundFile(const QByteArray& bytes, SoundSettings& s);

} // namespace voice
