#include "tickets/StatsLog.h"

// Defines the statistics category with Qt's default enabled levels.
Q_LOGGING_CATEGORY(lcStats, "quintaro.tickets.stats")
