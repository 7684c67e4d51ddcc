#pragma once

#include "voice/SoundOptions.h"

#include "queue/Announcer.h"

namespace voice {

class SoundMain;

// The announcer the counter handlers and the maintenance test hand a call to:
// the sound window's options through their reader, the two composing
// operations straight on the voice core.
class CallAnnouncer : public queue::Announcer {
public:
    CallAnnouncer(SoundMain& core, const SoundOptions& options) : core_(core), options_(options) {}

    bool languageChecked(int box) const override { return options_.languageChecked(box); }
    bool versionTwo() const override { return options_.versionTwo(); }
    void PlayFormatNewNotify(const QString& formats, quint8 Language) override;
    void PlayCallNewModify(const QString& formats, quint8 Language) override;

private:
    SoundMain& core_;
    const SoundOptions& options_;
};

} // namespace voice
