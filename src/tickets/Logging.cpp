#include "Logging.h"

// Each category logs info and above by default; debug output stays off unless enabled.
Q_LOGGING_CATEGORY(lcTickets, "quintaro.tickets.ticket", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTitle, "quintaro.tickets.title", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStats, "quintaro.tickets.stats", QtInfoMsg)
