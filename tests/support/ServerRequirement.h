#pragma once

#include <QString>

#include <gtest/gtest.h>

// A server a test needs could not start: skip with the reason, but fail
// under CI=true, where everything must be there.
#define ORVELLA_REQUIRE_SERVER(ok, reason)                                                                             \
    do {                                                                                                               \
        if (!(ok)) {                                                                                                   \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                FAIL() << "required server did not start: " << QString(reason).toStdString();                          \
            GTEST_SKIP() << "server did not start: " << QString(reason).toStdString();                                 \
        }                                                                                                              \
    } while (false)
