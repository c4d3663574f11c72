#include "platform/BuildInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(BuildInfo, CarriesTheProjectVersionAndACommitCount)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(BuildInfo::version()).hasMatch())
        << BuildInfo::version().toStdString();
    bool number = false;
    EXPECT_GE(BuildInfo::buildNumber().toLongLong(&number), 1);
    EXPECT_TRUE(number) << BuildInfo::buildNumber().toStdString();
}

} // namespace
