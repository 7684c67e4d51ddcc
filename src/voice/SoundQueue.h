#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace voice {

// One announcement entry: a sound index of a language's table, and whether it waits.
struct SndEntry {
    qint16 Sound = 0;
    qint16 State = 0; // 0 idle (played or never filled), 1 waiting
    qint16 Lang = 0;
    QString Text; // never set
};

// What a composition queues: sound index and language code.
struct Sound {
    int sound;
    int lang;
    bool operator==(const Sound&) const = default;
};

// The announcement queue: a ring of 200 entries, written at SndWrite and taken
// at SndRead, strictly in order, each entry once whichever player takes it.
// Writers never overwrite a waiting entry: a row of sounds that does not fit
// in the free part of the ring is refused whole.
class SndQueue {
public:
    static constexpr int Size = 200;

    SndQueue() { InitSoundQueue(); }

    // Empties the ring: both positions at 1, every entry idle.
    void InitSoundQueue();

    // Queues the row at SndWrite, all of it, or nothing when it does not fit
    // in the free entries (returns false then).
    bool queue(const std::vector<Sound>& row);

    // Takes the entry at SndRead when it waits: marks it idle, moves SndRead on
    // and returns it. Nothing when the entry at SndRead is idle (drained).
    std::optional<Sound> takeNext();
    // The entry takeNext() would take, left waiting.
    std::optional<Sound> peekNext() const;

    // The entry at SndRead is idle (201 counts as 1).
    bool IsSoundQueueEmpty() const;
    int waiting() const;
    int freeEntries() const { return Size - waiting(); }

    // 1-based, as the positions are.
    const SndEntry& entry(int i) const { return SndQueue_[size_t(i - 1)]; }
    qint16 SndWrite = 1; // next entry to fill, 1 to 200
    qint16 SndRead = 1;  // next entry to play, 1 to 201

private:
    std::array<SndEntry, Size> SndQueue_;
};

} // namespace voice
