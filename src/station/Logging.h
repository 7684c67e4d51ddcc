#pragma once

// The station layer's logging categories, one per topic (see platform/Logging.h).

#include "platform/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcStation)  // quintaro.station.main: start-up, day file, day reset, shut-down
Q_DECLARE_LOGGING_CATEGORY(lcTools)    // quintaro.station.tools: the maintenance tools
Q_DECLARE_LOGGING_CATEGORY(lcPassword) // quintaro.station.password: the password store
Q_DECLARE_LOGGING_CATEGORY(lcMenu)     // quintaro.station.menu: the setup menus
Q_DECLARE_LOGGING_CATEGORY(lcMsg)      // quintaro.station.messages: the board message editor
