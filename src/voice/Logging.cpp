#include "Logging.h"

// Messages of info level and above are enabled for this category by default.
Q_LOGGING_CATEGORY(lcVoice, "quintaro.voice.announce", QtInfoMsg)
