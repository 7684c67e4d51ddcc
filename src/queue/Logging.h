#pragma once

// The queue layer's logging categories, one per topic (see platform/Logging.h).

#include "platform/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcIssue)         // quintaro.queue.tickets: tickets issued, out of hours
Q_DECLARE_LOGGING_CATEGORY(lcHandlers)      // quintaro.queue.counters: calls, recalls, finishes, transfers
Q_DECLARE_LOGGING_CATEGORY(lcTime)          // quintaro.queue.time: working hours and timed sounds
Q_DECLARE_LOGGING_CATEGORY(lcSettingsFiles) // quintaro.queue.settings: the engine's settings files
Q_DECLARE_LOGGING_CATEGORY(lcClock)         // quintaro.queue.clock: the day change, the daily printout
