#include "library/KeyboardShortcutManager.h"
#include "platform/AppContext.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QKeyEvent>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Binding = std::optional<ShortcutBinding>;
constexpr std::uint32_t kCommandShift = 0x300;

std::string text(const QString& s) { return s.toStdString(); }

struct Shortcuts : ::testing::Test {
    TestContext test;
    int notifications = 0;

    Shortcuts()
    {
        test.context().notifications().addObserver(NotificationName::orvellaShortcutsChanged, &test.context(),
                                                   [this](const QVariantMap&) { ++notifications; });
    }
    UserDefaults& defaults() { return test.context().defaults(); }
    static QString key(OrvellaShortcut s) { return KeyboardShortcutManager::defaultsKey(s); }
    static QVariantMap chord(const QVariant& keyCode, const QVariant& modifiers)
    {
        return {{"keyCode", keyCode}, {"modifiers", modifiers}};
    }
};

TEST_F(Shortcuts, TheShortcutListHasFixedNamesIdsAndDefaults)
{
    struct Row {
        OrvellaShortcut shortcut;
        const char* raw;
        const char* name;
        std::uint32_t id;
        const char* display;
    };
    const Row rows[] = {
        {OrvellaShortcut::playPause, "playPause", "Play / Pause", 1, "\u21E7\u2318 Space"},
        {OrvellaShortcut::nextTrack, "nextTrack", "Next Track", 2, "\u21E7\u2318 \u2192"},
        {OrvellaShortcut::previousTrack, "previousTrack", "Previous Track", 3, "\u21E7\u2318 \u2190"},
    };
    ASSERT_EQ(OrvellaShortcuts::allCases.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(OrvellaShortcuts::allCases[i], row.shortcut);
        EXPECT_EQ(text(OrvellaShortcuts::rawValue(row.shortcut)), row.raw);
        EXPECT_EQ(OrvellaShortcuts::fromRawValue(row.raw), row.shortcut);
        EXPECT_EQ(text(OrvellaShortcuts::displayName(row.shortcut)), row.name);
        EXPECT_EQ(OrvellaShortcuts::carbonID(row.shortcut), row.id);
        // A fresh installation: nothing stored, the defaults in force.
        const Binding loaded = KeyboardShortcutManager::shared().binding(row.shortcut);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(text(loaded->displayString()), row.display);
        EXPECT_EQ(loaded->modifiers, kCommandShift);
    }
    EXPECT_EQ(OrvellaShortcuts::fromRawValue("PlayPause"), std::nullopt);
    EXPECT_EQ(KeyboardShortcutManager::shared().bindings().size(), 3u);
    EXPECT_EQ(key(OrvellaShortcut::playPause), "orvella.shortcut.playPause");
}

TEST(ShortcutLoading, StoredEntriesLoadOrFallBackToTheDefault)
{
    const auto key = [](OrvellaShortcut s) { return KeyboardShortcutManager::defaultsKey(s); };
    const auto chord = [](const QVariant& keyCode, const QVariant& modifiers) {
        return QVariantMap{{"keyCode", keyCode}, {"modifiers", modifiers}};
    };
    const ShortcutBinding fallback = OrvellaShortcuts::defaultBinding(OrvellaShortcut::nextTrack);
    struct Case {
        const char* name;
        QVariant stored; // invalid: no entry
        Binding expected;
    };
    const Case cases[] = {
        {"no entry", QVariant(), fallback},
        {"disabled", QVariant("disabled"), std::nullopt},
        {"another text", QVariant("Disabled"), fallback},
        {"a number", QVariant(qlonglong(5)), fallback},
        {"an empty dictionary", QVariant(QVariantMap{}), fallback},
        {"a chord", QVariant(chord(qlonglong(0), qlonglong(256))), ShortcutBinding(0, 256)},
        {"unknown modifier bits kept", QVariant(chord(qlonglong(3), qlonglong(0x10300))), ShortcutBinding(3, 0x10300)},
        {"a mask of 0", QVariant(chord(qlonglong(49), qlonglong(0))), ShortcutBinding(49, 0)},
        {"the largest numbers", QVariant(chord(qlonglong(4294967295LL), qlonglong(4294967295LL))),
         ShortcutBinding(4294967295u, 4294967295u)},
        {"without modifiers", QVariant(QVariantMap{{"keyCode", qlonglong(3)}}), fallback},
        {"a negative key code", QVariant(chord(qlonglong(-1), qlonglong(256))), fallback},
        {"a key code above 32 bits", QVariant(chord(qlonglong(4294967296LL), qlonglong(256))), fallback},
        {"a fractional member", QVariant(chord(3.0, qlonglong(256))), fallback},
        {"a text member", QVariant(chord("3", qlonglong(256))), fallback},
    };
    for (const Case& c : cases) {
        TestContext fresh; // each case is a new launch
        if (c.stored.isValid()) {
            ASSERT_TRUE(fresh.context().defaults().setValue(key(OrvellaShortcut::nextTrack), c.stored)) << c.name;
        }
        EXPECT_EQ(KeyboardShortcutManager::shared().binding(OrvellaShortcut::nextTrack), c.expected) << c.name;
        // The other shortcuts are not touched by a bad neighbour.
        EXPECT_EQ(KeyboardShortcutManager::shared().binding(OrvellaShortcut::playPause),
                  OrvellaShortcuts::defaultBinding(OrvellaShortcut::playPause))
            << c.name;
        // A fallback leaves the stored entry as it was.
        if (c.stored.isValid()) {
            EXPECT_TRUE(fresh.context().defaults().contains(key(OrvellaShortcut::nextTrack))) << c.name;
        }
    }
}

TEST_F(Shortcuts, SettingAChordStoresItAnnouncesItAndSurvivesARestart)
{
    KeyboardShortcutManager& manager = KeyboardShortcutManager::shared();
    manager.setBinding(ShortcutBinding(0, 0x1100), OrvellaShortcut::playPause);
    manager.setBinding(std::nullopt, OrvellaShortcut::nextTrack);
    // The same chord on two shortcuts is accepted for both.
    manager.setBinding(ShortcutBinding(0, 0x1100), OrvellaShortcut::previousTrack);
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(manager.bindings().size(), 3u);
    EXPECT_EQ(manager.binding(OrvellaShortcut::nextTrack), std::nullopt);

    const QVariantMap expected = chord(qlonglong(0), qlonglong(0x1100));
    EXPECT_EQ(defaults().dictionary(key(OrvellaShortcut::playPause)), expected);
    EXPECT_EQ(defaults().string(key(OrvellaShortcut::nextTrack)), QString("disabled"));
    EXPECT_EQ(defaults().dictionary(key(OrvellaShortcut::previousTrack)), expected);

    // The settings file as the next launch reads it.
    defaults().flush();
    UserDefaults reread(defaults().filePath());
    EXPECT_EQ(reread.dictionary(key(OrvellaShortcut::playPause)), expected);
    KeyboardShortcutManager relaunched;
    EXPECT_EQ(relaunched.binding(OrvellaShortcut::playPause), ShortcutBinding(0, 0x1100));
    EXPECT_EQ(relaunched.binding(OrvellaShortcut::nextTrack), std::nullopt);
    EXPECT_EQ(relaunched.binding(OrvellaShortcut::previousTrack), ShortcutBinding(0, 0x1100));
}

TEST_F(Shortcuts, ResetRewritesAllThreeAndAnnouncesEachOne)
{
    KeyboardShortcutManager& manager = KeyboardShortcutManager::shared();
    manager.setBinding(std::nullopt, OrvellaShortcut::playPause);
    manager.setBinding(ShortcutBinding(1, 0x800), OrvellaShortcut::nextTrack);
    notifications = 0;
    // Each announcement already sees the shortcuts reset before it.
    QList<int> defaultsSeen;
    test.context().notifications().addObserver(
        NotificationName::orvellaShortcutsChanged, &test.context(), [&](const QVariantMap&) {
            int count = 0;
            for (const OrvellaShortcut s : OrvellaShortcuts::allCases)
                count += manager.binding(s) == OrvellaShortcuts::defaultBinding(s);
            defaultsSeen.append(count);
        });
    manager.resetToDefaults();
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(defaultsSeen, QList<int>({2, 3, 3})); // previous track was already at its default
    const std::uint32_t codes[] = {49, 124, 123};
    for (std::size_t i = 0; i < 3; ++i) {
        const OrvellaShortcut s = OrvellaShortcuts::allCases[i];
        EXPECT_EQ(manager.binding(s), ShortcutBinding(codes[i], 768));
        EXPECT_EQ(defaults().dictionary(key(s)), chord(qlonglong(codes[i]), qlonglong(768)));
    }
}

TEST(ShortcutBindingText, GlyphsInFixedOrderThenTheKeyName)
{
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0x100, "\u2318 A"},
        {200, 0x1000, "\u2303 Key(200)"},
        {49, 0, "Space"},
        {7, 0x1B00, "\u2303\u2325\u21E7\u2318 X"},
        {3, 0x10200, "\u21E7 F"}, // unknown bits show nothing
        {36, 0x800, "\u2325 \u21A9"},
        {42, 0, "\\"},
        {43, 0, ","},
        {50, 0, "`"},
        {53, 0, "\u238B"},
        {117, 0, "\u2326"},
        {126, 0, "\u2191"},
        {99, 0, "F3"},
        {10, 0, "Key(10)"},
        {52, 0, "Key(52)"},
        {65, 0, "Key(65)"},
        {127, 0, "Key(127)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(ShortcutBinding(c.keyCode, c.modifiers).displayString()), c.expected) << c.keyCode;
}

TEST(ShortcutBindingText, SeventyThreeCodesHaveNames)
{
    int named = 0;
    for (std::uint32_t code = 0; code < 300; ++code)
        named += !ShortcutBinding::keyName(code).startsWith("Key(");
    EXPECT_EQ(named, 73);
}

TEST(ShortcutBindingFromKeyEvent, NeedsAModifierAndAKeyWithACode)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Binding expected;
    };
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    const Case cases[] = {
        {"no modifier", Qt::Key_F, Qt::NoModifier, std::nullopt},
        {"only the keypad flag", Qt::Key_1, Qt::KeypadModifier, std::nullopt},
        {"shift alone with a key", Qt::Key_F, Qt::ShiftModifier, ShortcutBinding(3, 0x200)},
        {"all four", Qt::Key_X, all, ShortcutBinding(7, 0x1B00)},
        {"super is command", Qt::Key_Space, Qt::MetaModifier, ShortcutBinding(49, 0x100)},
        {"alt is option", Qt::Key_Left, Qt::AltModifier, ShortcutBinding(123, 0x800)},
        {"ctrl is control", Qt::Key_Right, Qt::ControlModifier, ShortcutBinding(124, 0x1000)},
        {"shifted digit keeps its key", Qt::Key_Exclam, Qt::ShiftModifier, ShortcutBinding(18, 0x200)},
        {"keypad digit", Qt::Key_1, Qt::MetaModifier | Qt::KeypadModifier, ShortcutBinding(83, 0x100)},
        {"a modifier key alone", Qt::Key_Control, Qt::ControlModifier, std::nullopt},
        {"a key without a code", Qt::Key_VolumeUp, Qt::MetaModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(ShortcutBinding::from(event), c.expected) << c.name;
    }
}

TEST(ShortcutBindingFromKeyEvent, TakesTheKeyByItsPositionWhenTheEventNamesIt)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keycode;
        Binding expected;
    };
    const Case cases[] = {
        {"a Cyrillic letter on the A key", 0x0424, Qt::MetaModifier, 38, ShortcutBinding(0, 0x100)},
        {"German Shift+2 is the 2 key", Qt::Key_QuoteDbl, Qt::ShiftModifier | Qt::MetaModifier, 11,
         ShortcutBinding(19, 0x300)},
        {"German Z sits where US has Y", Qt::Key_Z, Qt::ControlModifier, 29, ShortcutBinding(16, 0x1000)},
        {"keypad 1 by position", Qt::Key_End, Qt::AltModifier, 87, ShortcutBinding(83, 0x800)},
        {"the ISO key beside left Shift", Qt::Key_Less, Qt::MetaModifier, 94, ShortcutBinding(10, 0x100)},
        {"Super alone", Qt::Key_Meta, Qt::MetaModifier, 133, std::nullopt},
        {"a known Qt key on a key without a position", Qt::Key_A, Qt::MetaModifier, 171, std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.keycode, 0, 0);
        EXPECT_EQ(ShortcutBinding::from(event), c.expected) << c.name;
    }
}

TEST(ShortcutBindingText, CharacterKeysShowWhatTheLayoutPrintsOnThem)
{
    TestContext test;
    test.hotKeys().labels = {{6, QStringLiteral("Y")}, {0, QStringLiteral("\u0424")}, {124, QStringLiteral("X")}};
    EXPECT_EQ(text(ShortcutBinding(6, 0x100).displayString()), "\u2318 Y");
    EXPECT_EQ(text(ShortcutBinding(0, 0x200).displayString()), "\u21E7 \u0424");
    // Keys without a character keep their names; so do keys the layout leaves blank.
    EXPECT_EQ(text(ShortcutBinding(124, 0x300).displayString()), "\u21E7\u2318 \u2192");
    EXPECT_EQ(text(ShortcutBinding(7, 0).displayString()), "X");
}

} // namespace
