#pragma once

#include "SoundQueue.h"

#include <QString>

#include <vector>

namespace voice {

// The rows of sounds an announcement is made of, for one language.
//
// The call text `formats`: characters 1-2 the counter (a space before a single
// digit), 3-9 the ticket number and three spaces, 10-11 the counter's floor
// (empty when it has none). A field past the end of a shorter text is shorter
// or empty.

// The notification: sound 15.
std::vector<Sound> composeNotify(int lang);

struct CallRow {
    std::vector<Sound> row;
    // A character that is not a digit where a number was read: the row ends
    // before it (what came before still stands).
    bool failed = false;
};

// The spoken call: the phrase before the number and its digits, the phrase
// before the counter and the counter (a whole-number sound for counters 10 to
// 39 with `joinNumber`), the floor when there is one, and the closing phrase in
// Chinese. A number field of "FFFFFFF" or "AAAAAAA" speaks nothing.
CallRow composeCall(const QString& formats, int lang, bool joinNumber);

} // namespace voice
