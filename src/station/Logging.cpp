/*
 * Defines the five station logging categories declared in Logging.h; each has info as its default
 * lowest level, so debug messages stay off unless enabled.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcStation, "quintaro.station.main", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTools, "quintaro.station.tools", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPassword, "quintaro.station.password", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMenu, "quintaro.station.menu", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMsg, "quintaro.station.messages", QtInfoMsg)
