// Against a private PulseAudio with two null sinks.
#include "platform/AudioOutputDevices.h"

#include "support/PulseServer.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kSecondSink = QStringLiteral("orvella_second_sink");

// Adds a second null sink, described as "Second".
bool addSecondSink(const PulseServer& server)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + server.address(), QStringLiteral("load-module"),
                                          QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + kSecondSink,
                                          QStringLiteral("sink_properties=device.description=Second")});
    return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

TEST(PulseOutputDevices, ListsBothSinksReadsAndSwitchesTheDefaultAndAnnouncesTheChange)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    ASSERT_TRUE(addSecondSink(server));
    auto outputs = AudioOutputDevices::createPulse(server.address());

    const std::optional<QList<AudioOutputDevices::Sink>> sinks = outputs->sinks();
    ASSERT_TRUE(sinks.has_value());
    ASSERT_EQ(sinks->size(), 2);
    EXPECT_EQ(sinks->at(0).name, server.sinkName());
    EXPECT_FALSE(sinks->at(0).description.isEmpty());
    EXPECT_EQ(sinks->at(1).name, kSecondSink);
    EXPECT_EQ(sinks->at(1).description, QStringLiteral("Second"));
    EXPECT_LT(sinks->at(0).index, sinks->at(1).index);
    EXPECT_EQ(outputs->defaultSinkName(), server.sinkName());

    QSignalSpy changed(outputs.get(), &AudioOutputDevices::devicesChanged);
    EXPECT_TRUE(outputs->setDefaultSink(kSecondSink));
    EXPECT_EQ(outputs->defaultSinkName(), kSecondSink);
    EXPECT_TRUE(waitFor([&] { return changed.count() > 0; }, 10s));

    EXPECT_FALSE(outputs->setDefaultSink(QStringLiteral("no_such_sink")));
    EXPECT_EQ(outputs->defaultSinkName(), kSecondSink);
}

TEST(PulseOutputDevices, WithTheServerGoneNothingIsReadAndItIsFoundAgainOnceBack)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto outputs = AudioOutputDevices::createPulse(server.address());
    ASSERT_TRUE(outputs->sinks().has_value());

    server.kill();
    EXPECT_FALSE(outputs->sinks().has_value());
    EXPECT_EQ(outputs->defaultSinkName(), std::nullopt);
    EXPECT_FALSE(outputs->setDefaultSink(server.sinkName()));

    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const std::optional<QList<AudioOutputDevices::Sink>> sinks = outputs->sinks();
    ASSERT_TRUE(sinks.has_value());
    ASSERT_EQ(sinks->size(), 1);
    EXPECT_EQ(outputs->defaultSinkName(), server.sinkName());
}

} // namespace
