#include "platform/SystemLog.h"

Q_LOGGING_CATEGORY(onlineLog, "orvella.online")
Q_LOGGING_CATEGORY(libraryLog, "orvella.library")
Q_LOGGING_CATEGORY(platformLog, "orvella.platform")
