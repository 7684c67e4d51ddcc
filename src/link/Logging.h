#pragma once

// The link layer's logging categories, one per topic (see platform/Logging.h).

#include "platform/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcLink) // quintaro.link.frames: frames received and their handlers
