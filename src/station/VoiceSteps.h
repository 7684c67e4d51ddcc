#pragma once

namespace station {

// What start-up, shut-down and the count tick ask of the voice: the sound
// tables and the announcement queue at load, the voice player opened at load
// and closed at exit, and whether anything still waits to be announced.
class VoiceSteps {
public:
    virtual ~VoiceSteps() = default;
    virtual void LoadSoundTables() = 0;
    virtual void InitSoundQueue() = 0;
    virtual void Snd_init() = 0;
    virtual void closeVoicePlayer() = 0;
    virtual bool IsSoundQueueEmpty() = 0;
};

} // namespace station
