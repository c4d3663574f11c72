#pragma once

#include <QLoggingCategory>

// The system log: Qt's logging, one category per area, on standard error
// where the session's journal keeps it. Lines start with "[Orvella] ".
Q_DECLARE_LOGGING_CATEGORY(onlineLog)
Q_DECLARE_LOGGING_CATEGORY(libraryLog)
Q_DECLARE_LOGGING_CATEGORY(platformLog)
