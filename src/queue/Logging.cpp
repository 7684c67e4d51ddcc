/*
 * Defines the queue layer's five logging categories, each reporting info messages and above by
 * default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcIssue, "quintaro.queue.tickets", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHandlers, "quintaro.queue.counters", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTime, "quintaro.queue.time", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettingsFiles, "quintaro.queue.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcClock, "quintaro.queue.clock", QtInfoMsg)
