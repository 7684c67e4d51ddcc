/*
 * Defines the link's frame category, logging info and above by default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcLink, "quintaro.link.frames", QtInfoMsg)
