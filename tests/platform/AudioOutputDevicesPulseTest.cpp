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

// Adds a null sink, described as given.
bool addSink(const PulseServer& server, const QString& name, const QString& description)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + server.address(), QStringLiteral("load-module"),
                 QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
                 QStringLiteral("sink_properties=device.description=") + description});
    return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

qsizetype sinkCount(AudioOutputDevices& outputs)
{
    const auto sinks = outputs.sinks();
    return sinks ? sinks->size() : -1;
}

TEST(PulseOutputDevices, ListsBothSinksReadsAndSwitchesTheDefaultAndAnnouncesTheChange)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    ASSERT_TRUE(addSink(server, kSecondSink, QStringLiteral("Second")));
    auto outputs = AudioOutputDevices::createPulse(server.address());

    ASSERT_TRUE(waitFor([&] { return sinkCount(*outputs) == 2; }, 10s));
    const QList<AudioOutputDevices::Sink> sinks = *outputs->sinks();
    EXPECT_EQ(sinks.at(0).name, server.sinkName());
    EXPECT_FALSE(sinks.at(0).description.isEmpty());
    EXPECT_EQ(sinks.at(1).name, kSecondSink);
    EXPECT_EQ(sinks.at(1).description, QStringLiteral("Second"));
    EXPECT_LT(sinks.at(0).index, sinks.at(1).index);
    EXPECT_EQ(outputs->defaultSinkName(), server.sinkName());

    QSignalSpy changed(outputs.get(), &AudioOutputDevices::devicesChanged);
    outputs->setDefaultSink(kSecondSink);
    EXPECT_TRUE(waitFor([&] { return outputs->defaultSinkName() == kSecondSink; }, 10s));
    EXPECT_GT(changed.count(), 0);

    // A refused switch changes nothing; the sink added after it shows that
    // the server has dealt with it.
    outputs->setDefaultSink(QStringLiteral("no_such_sink"));
    ASSERT_TRUE(addSink(server, QStringLiteral("orvella_third_sink"), QStringLiteral("Third")));
    EXPECT_TRUE(waitFor([&] { return sinkCount(*outputs) == 3; }, 10s));
    EXPECT_EQ(outputs->defaultSinkName(), kSecondSink);
}

TEST(PulseOutputDevices, WithTheServerGoneNothingIsKnownAndItIsFoundAgainOnceBack)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto outputs = AudioOutputDevices::createPulse(server.address());
    ASSERT_TRUE(waitFor([&] { return sinkCount(*outputs) == 1; }, 10s));

    server.kill();
    EXPECT_TRUE(waitFor([&] { return !outputs->sinks().has_value(); }, 10s));
    EXPECT_EQ(outputs->defaultSinkName(), std::nullopt);
    outputs->setDefaultSink(server.sinkName()); // nowhere to go; returns

    // Back without anyone asking.
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    EXPECT_TRUE(waitFor([&] { return sinkCount(*outputs) == 1; }, 10s));
    EXPECT_EQ(outputs->defaultSinkName(), server.sinkName());
}

TEST(PulseOutputDevices, AServerThatStopsAnsweringKeepsTheLastViewAndCatchesUpWhenItGoesOn)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    ASSERT_TRUE(addSink(server, kSecondSink, QStringLiteral("Second")));
    auto outputs = AudioOutputDevices::createPulse(server.address());
    ASSERT_TRUE(waitFor([&] { return sinkCount(*outputs) == 2; }, 10s));
    const QList<AudioOutputDevices::Sink> before = *outputs->sinks();

    server.pause();
    // Asking waits for nothing: a query to the stopped server would only end
    // at its time-out, with nothing to show.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outputs->sinks(), before);
        EXPECT_EQ(outputs->defaultSinkName(), server.sinkName());
    }
    outputs->setDefaultSink(kSecondSink);
    EXPECT_EQ(outputs->sinks(), before);

    server.resume();
    EXPECT_TRUE(waitFor([&] { return outputs->defaultSinkName() == kSecondSink; }, 10s));
    EXPECT_EQ(outputs->sinks(), before);
}

} // namespace
