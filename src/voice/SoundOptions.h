#pragma once

namespace voice {

// The voice options as the sound setup window holds them, read at every call.
class SoundOptions {
public:
    virtual ~SoundOptions() = default;
    // Box 0 Vietnamese, 1 English, 2 Chinese (language codes 0, 2, 1).
    virtual bool languageChecked(int box) const = 0;
    // "Version 2.0": one "next" press completes a call instead of two.
    virtual bool versionTwo() const = 0;
    // "Join Number": counters 10 to 39 spoken as whole numbers.
    virtual bool joinNumber() const = 0;
};

} // namespace voice
