/*
 * Keeps the announcement ring of 200 entries. queue() writes whole rows at SndWrite, takeNext()
 * and peekNext() read at SndRead, and State marks which entries wait. SndRead may stand at 201,
 * which each reader treats as 1.
 */
#include "SoundQueue.h"

#include <algorithm>

namespace voice {

void SndQueue::InitSoundQueue() {
    SndWrite = 1;
    SndRead = 1;
    for (SndEntry& e : SndQueue_) {
        e.Sound = 0;
        e.State = 0;
        e.Lang = 0;
    }
}

int SndQueue::waiting() const {
    // Counts every waiting entry in the whole ring, not just those between the two positions.
    return int(
        std::count_if(SndQueue_.begin(), SndQueue_.end(), [](const SndEntry& e) { return e.State == 1; }));
}

bool SndQueue::queue(const std::vector<Sound>& row) {
    // A row of 6 sounds with 5 free entries returns false and writes nothing.
    if (int(row.size()) > freeEntries()) return false;
    for (const Sound& s : row) {
        SndEntry& e = SndQueue_[size_t(SndWrite - 1)];
        e.Sound = qint16(s.sound);
        e.State = 1;
        e.Lang = qint16(s.lang);
        // SndWrite wraps from 200 to 1 and never stands at 201.
        if (++SndWrite > Size) SndWrite = 1;
    }
    return true;
}

std::optional<Sound> SndQueue::takeNext() {
    if (SndRead > Size) SndRead = 1;
    SndEntry& e = SndQueue_[size_t(SndRead - 1)];
    if (e.State == 0) return std::nullopt;
    e.State = 0;
    // SndRead may become 201 here; the next reader wraps it to 1.
    ++SndRead;
    return Sound{e.Sound, e.Lang};
}

std::optional<Sound> SndQueue::peekNext() const {
    const SndEntry& e = SndQueue_[size_t((SndRead > Size ? 1 : SndRead) - 1)];
    if (e.State == 0) return std::nullopt;
    return Sound{e.Sound, e.Lang};
}

bool SndQueue::IsSoundQueueEmpty() const {
    const int at = SndRead > Size ? 1 : SndRead;
    return SndQueue_[size_t(at - 1)].State == 0;
}

} // namespace voice
