#pragma once

#include "queue/Languages.h"

#include <QString>
#include <QStringList>

#include <array>

namespace voice {

// Language codes of the announcements. Any other code selects the Vietnamese table.
using queue::LangChi;
using queue::LangEng;
using queue::LangViet;

// Sound indexes, the same in every language.
namespace snd {
constexpr int BeforeNumber = 10;     // phrase before the ticket number
constexpr int BeforeCounter = 11;    // phrase before the counter number
constexpr int Notify = 15;           // notification sound
constexpr int BeforeFloor = 16;      // phrase before the floor
constexpr int Closing = 17;          // closing phrase (Chinese only)
constexpr int WholeCounterBase = 11; // counters 10 to 39 as whole numbers: index = counter + 11
constexpr int Count = 51;            // indexes 0 to 50
} // namespace snd

// The three sound tables: per language, the path of the file of each sound index.
struct SoundTables {
    using Table = std::array<QString, snd::Count>;
    Table SndViet, SndEng, SndChi;

    // Entry i of each table is entry i of the language list (Vietnamese,
    // English, Chinese); indexes a list does not reach are empty, list entries
    // past index 50 are not used.
    void LoadSoundTables(const QStringList& viet, const QStringList& eng, const QStringList& chi);

    const Table& table(int lang) const;
    // The file of sound `sound` in language `lang`; empty outside 0 to 50.
    QString file(int lang, int sound) const;
};

} // namespace voice
