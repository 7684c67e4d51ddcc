#pragma once

// The tickets layer's logging categories, one per topic (see platform/Logging.h).

#include "platform/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcTickets) // quintaro.tickets.ticket: ticket text and printing
Q_DECLARE_LOGGING_CATEGORY(lcTitle)   // quintaro.tickets.title: the ticket title settings
Q_DECLARE_LOGGING_CATEGORY(lcStats)   // quintaro.tickets.stats: day files counted, the daily printout
