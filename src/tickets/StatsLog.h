#pragma once

#include <QLoggingCategory>

// The statistics views, the served-number list and the daily printout.
Q_DECLARE_LOGGING_CATEGORY(lcStats)
