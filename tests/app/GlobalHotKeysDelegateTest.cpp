#include "app/AppDelegate.h"
#include "library/KeyboardShortcutManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "platform/DebugLog.h"
#include "support/FakePlayerHost.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using MediaKey = KeyEventPoster::MediaKey;
using Registration = FakeGlobalHotKeys::Registration;

struct HotKeys : ::testing::Test {
    TestContext test;
    FakePlayerHost host{test};
    std::unique_ptr<AppDelegate> delegate;

    FakeGlobalHotKeys& system() { return test.hotKeys(); }
    KeyboardShortcutManager& shortcuts() { return KeyboardShortcutManager::shared(); }

    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        TestContext::flushMainQueue();
    }
    void TearDown() override { delegate.reset(); }

    QStringList logLines()
    {
        QFile file(test.context().log().path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .filter(QStringLiteral("HotKeys"));
    }

    // (key code, modifiers, id) of what is registered now.
    static QList<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> chords(const QList<Registration>& list)
    {
        QList<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> out;
        for (const Registration& r : list)
            out.append({r.keyCode, r.modifiers, r.hotKey.id});
        return out;
    }
};

TEST_F(HotKeys, LaunchRegistersTheThreeDefaultChordsUnderTheProgramsSignature)
{
    launch();
    EXPECT_TRUE(system().hasHandler());
    EXPECT_EQ(chords(system().live()),
              (QList<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                  {49, 0x300, 1}, {124, 0x300, 2}, {123, 0x300, 3}}));
    for (const Registration& r : system().live())
        EXPECT_EQ(r.hotKey.signature, 0x4F525600u); // "ORV\0"
    EXPECT_EQ(delegate->hotKeyRefs().size(), 3u);
}

TEST_F(HotKeys, EveryChangeReplacesTheWholeSetWithoutDuplicates)
{
    launch();
    shortcuts().setBinding(std::nullopt, OrvellaShortcut::nextTrack);
    EXPECT_EQ(system().unregistered.size(), 3);
    EXPECT_EQ(chords(system().live()),
              (QList<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{{49, 0x300, 1}, {123, 0x300, 3}}));
    EXPECT_EQ(delegate->hotKeyRefs().size(), 2u);

    shortcuts().setBinding(ShortcutBinding(35, 0x1800), OrvellaShortcut::playPause);
    shortcuts().setBinding(ShortcutBinding(45, 0x1800), OrvellaShortcut::nextTrack);
    shortcuts().resetToDefaults(); // three announcements, three re-registrations
    EXPECT_EQ(chords(system().live()),
              (QList<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                  {49, 0x300, 1}, {124, 0x300, 2}, {123, 0x300, 3}}));
    EXPECT_EQ(delegate->hotKeyRefs().size(), 3u);
}

TEST_F(HotKeys, ARefusedChordLeavesAnEmptyEntryThatIsSkippedNextTimeAndWritesOneLogLine)
{
    system().refusedKeyCodes = {124};
    launch();
    ASSERT_EQ(delegate->hotKeyRefs().size(), 3u);
    EXPECT_FALSE(delegate->hotKeyRefs()[1].has_value());
    EXPECT_EQ(system().live().size(), 2);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("HotKeys: Next Track shortcut \u21E7\u2318 \u2192 refused")))
        << lines[0].toStdString();

    system().refusedKeyCodes.clear();
    shortcuts().setBinding(ShortcutBinding(3, 0x100), OrvellaShortcut::previousTrack);
    EXPECT_EQ(system().unregistered.size(), 2); // only the two real references
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(chords(system().live()),
              (QList<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                  {49, 0x300, 1}, {124, 0x300, 2}, {3, 0x100, 3}}));
}

TEST_F(HotKeys, APressRunsItsCommandOnTheMainQueueAndUnknownIdsDoNothing)
{
    AudioSourceManager::shared().setEnabledSources(AudioSources{7}); // no player runs: commands go to system audio
    launch();
    test.keyEvents().events.clear();

    EXPECT_TRUE(system().deliver(GlobalHotKeys::HotKeyId{0x4F525600, 2}));
    EXPECT_TRUE(test.keyEvents().pressedMediaKeys().isEmpty()); // not inside the handler
    TestContext::flushMainQueue();
    EXPECT_EQ(test.keyEvents().pressedMediaKeys(), QList<MediaKey>{MediaKey::next});

    // The signature is not compared.
    system().deliver(GlobalHotKeys::HotKeyId{0, 3});
    system().deliver(GlobalHotKeys::HotKeyId{0x4F525600, 1});
    TestContext::flushMainQueue();
    EXPECT_EQ(test.keyEvents().pressedMediaKeys(),
              (QList<MediaKey>{MediaKey::next, MediaKey::previous, MediaKey::playPause}));

    for (const auto& unknown :
         {std::optional<GlobalHotKeys::HotKeyId>{}, std::optional(GlobalHotKeys::HotKeyId{0x4F525600, 0}),
          std::optional(GlobalHotKeys::HotKeyId{0x4F525600, 4})})
        EXPECT_TRUE(system().deliver(unknown));
    TestContext::flushMainQueue();
    EXPECT_EQ(test.keyEvents().pressedMediaKeys().size(), 3);
}

TEST_F(HotKeys, APressAfterTheDelegateIsGoneIsNotHandled)
{
    launch();
    delegate.reset();
    EXPECT_FALSE(system().deliver(GlobalHotKeys::HotKeyId{0x4F525600, 1}));
    TestContext::flushMainQueue();
    EXPECT_TRUE(test.keyEvents().pressedMediaKeys().isEmpty());
}

} // namespace
