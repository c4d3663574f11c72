#include "library/AudioDeviceManager.h"

#include "platform/AudioOutputDevices.h"
#include "support/PulseServer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Sink = AudioOutputDevices::Sink;

struct OutputDevices : ::testing::Test {
    TestContext test;
    FakeAudioOutputDevices& server() { return test.audioOutputs(); }
    AudioDeviceManager manager;

    void SetUp() override
    {
        // The server's first sink is number 0, as PulseAudio numbers them.
        server().sinkList = {{0, QStringLiteral("alsa_output.speakers"), QStringLiteral("Speakers")},
                             {3, QStringLiteral("bluez_sink.headphones"), QStringLiteral("Headphones")},
                             {7, QStringLiteral("hdmi_output"), QStringLiteral("HDMI")}};
        server().defaultSink = QStringLiteral("alsa_output.speakers");
    }
};

TEST_F(OutputDevices, ListsTheSinksInServerOrderWithNonZeroIds)
{
    const QList<AudioOutputDevice> expected = {
        AudioOutputDevice(1, QStringLiteral("Speakers"), QStringLiteral("alsa_output.speakers")),
        AudioOutputDevice(4, QStringLiteral("Headphones"), QStringLiteral("bluez_sink.headphones")),
        AudioOutputDevice(8, QStringLiteral("HDMI"), QStringLiteral("hdmi_output")),
    };
    EXPECT_EQ(manager.outputDevices(), expected);
    // The first sink is the default: it must be told apart from "none".
    EXPECT_EQ(manager.currentOutputDevice(), 1u);
}

TEST_F(OutputDevices, ASinkWithoutANameOrIdentifierIsLeftOutWhileTheOthersStay)
{
    server().sinkList.insert(1, Sink{4, QString(), QStringLiteral("No identifier")});
    server().sinkList.insert(2, Sink{5, QStringLiteral("no_description"), QString()});
    QStringList names;
    for (const AudioOutputDevice& device : manager.outputDevices())
        names.append(device.name);
    EXPECT_EQ(names, (QStringList{"Speakers", "Headphones", "HDMI"}));
}

TEST_F(OutputDevices, AnUnreadableListGivesNoDevicesAndNoCurrentOne)
{
    server().listReadable = false;
    EXPECT_TRUE(manager.outputDevices().isEmpty());
    EXPECT_EQ(manager.currentOutputDevice(), 0u);
    manager.setOutputDevice(4);
    EXPECT_TRUE(server().setRequests.isEmpty());
}

TEST_F(OutputDevices, NoDeviceIsMarkedWhenTheDefaultIsUnreadableOrUnlisted)
{
    for (const std::optional<QString>& defaultSink :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("gone_sink"))}) {
        server().defaultSink = defaultSink;
        const std::uint32_t current = manager.currentOutputDevice();
        EXPECT_EQ(current, 0u);
        for (const AudioOutputDevice& device : manager.outputDevices())
            EXPECT_NE(device.id, current) << device.name.toStdString();
    }
}

TEST_F(OutputDevices, ChoosingADeviceMakesItsSinkTheDefaultAlsoWhenItAlreadyIs)
{
    manager.setOutputDevice(4);
    EXPECT_EQ(manager.currentOutputDevice(), 4u);
    manager.setOutputDevice(4);
    EXPECT_EQ(server().setRequests, (QStringList{"bluez_sink.headphones", "bluez_sink.headphones"}));
}

TEST_F(OutputDevices, AnUnknownIdOrZeroSwitchesNothing)
{
    for (std::uint32_t id : {0u, 2u, 9u})
        manager.setOutputDevice(id);
    EXPECT_TRUE(server().setRequests.isEmpty());
    EXPECT_EQ(manager.currentOutputDevice(), 1u);
}

TEST_F(OutputDevices, ARefusedSwitchKeepsThePreviousOutput)
{
    server().refuseSwitch = true;
    manager.setOutputDevice(8);
    EXPECT_EQ(server().setRequests, QStringList{"hdmi_output"});
    EXPECT_EQ(manager.currentOutputDevice(), 1u);
}

TEST_F(OutputDevices, EveryCallReadsTheServersCurrentView)
{
    manager.outputDevices();
    server().sinkList.removeFirst();
    server().defaultSink = QStringLiteral("hdmi_output");
    EXPECT_EQ(manager.outputDevices().size(), 2);
    EXPECT_EQ(manager.currentOutputDevice(), 8u);
}

// The whole path against a private PulseAudio with two null sinks.
struct OutputDevicesOnASoundServer : ::testing::Test {
    TestContext test;
    PulseServer server;
    const QString second = QStringLiteral("orvella_second_sink");

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
        ASSERT_EQ(QProcess::execute(QStringLiteral("pactl"),
                                    {QStringLiteral("--server=") + server.address(), QStringLiteral("load-module"),
                                     QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + second}),
                  0);
        test.context().platform().audioOutputs = AudioOutputDevices::createPulse(server.address());
    }
};

TEST_F(OutputDevicesOnASoundServer, TheMenuListMarksTheDefaultAndAChoiceMovesIt)
{
    AudioDeviceManager manager;
    ASSERT_TRUE(waitFor([&] { return manager.outputDevices().size() == 2; }));
    const QList<AudioOutputDevice> devices = manager.outputDevices();
    EXPECT_EQ(devices[0].uid, server.sinkName());
    EXPECT_EQ(devices[1].uid, second);
    EXPECT_NE(devices[0].id, 0u);
    EXPECT_EQ(manager.currentOutputDevice(), devices[0].id);

    manager.setOutputDevice(devices[1].id);
    EXPECT_TRUE(waitFor([&] { return manager.currentOutputDevice() == devices[1].id; }));
    EXPECT_EQ(manager.outputDevices(), devices);
}

// A menu built while the server hangs shows what was last known, and a choice
// made then is carried out once the server goes on.
TEST_F(OutputDevicesOnASoundServer, AHungServerNeitherEmptiesNorHoldsUpTheMenu)
{
    AudioDeviceManager manager;
    ASSERT_TRUE(waitFor([&] { return manager.outputDevices().size() == 2; }));
    const QList<AudioOutputDevice> devices = manager.outputDevices();

    server.pause();
    for (int menu = 0; menu < 3; ++menu) {
        EXPECT_EQ(manager.outputDevices(), devices);
        EXPECT_EQ(manager.currentOutputDevice(), devices[0].id);
    }
    manager.setOutputDevice(devices[1].id);
    EXPECT_EQ(manager.currentOutputDevice(), devices[0].id);

    server.resume();
    EXPECT_TRUE(waitFor([&] { return manager.currentOutputDevice() == devices[1].id; }));
}

} // namespace
