#pragma once

// The voice layer's logging categories, one per topic (see platform/Logging.h).

#include "platform/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcVoice) // quintaro.voice.announce: announcements and their players
