/*
 * Passes both composing calls unchanged to the SoundMain core; the option queries are answered in
 * the header.
 */
#include "voice/CallAnnouncer.h"

#include "voice/SoundMain.h"

namespace voice {

void CallAnnouncer::PlayFormatNewNotify(const QString& formats, quint8 Language) {
    core_.PlayFormatNewNotify(formats, Language);
}

void CallAnnouncer::PlayCallNewModify(const QString& formats, quint8 Language) {
    core_.PlayCallNewModify(formats, Language);
}

} // namespace voice
