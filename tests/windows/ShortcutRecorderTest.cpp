#include "library/KeyboardShortcutManager.h"
#include "library/ShortcutBinding.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationCenter.h"
#include "support/TestContext.h"
#include "windows/GeneralSection.h"
#include "windows/SettingsView.h"
#include "windows/SettingsWindowController.h"
#include "windows/ShortcutRow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Section = SettingsView::Section;
constexpr std::uint32_t kCmd = ShortcutBinding::kCommand;
constexpr std::uint32_t kShift = ShortcutBinding::kShift;
constexpr std::uint32_t kOpt = ShortcutBinding::kOption;
constexpr std::uint32_t kCtrl = ShortcutBinding::kControl;

// Counts the key presses that get past the monitor.
struct KeySink : QWidget {
    int presses = 0;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return QWidget::event(event);
    }
};

struct Recorder : ::testing::Test {
    TestContext test;
    KeyboardShortcutManager& mgr = KeyboardShortcutManager::shared();
    int changes = 0;

    void SetUp() override
    {
        test.context().notifications().addObserver(NotificationName::orvellaShortcutsChanged, &test.context(),
                                                   [this](const QVariantMap&) { ++changes; });
    }

    GeneralSection& generalPage()
    {
        SettingsWindowController::shared().show();
        SettingsView& view = *SettingsWindowController::shared().view();
        view.setSection(Section::general);
        return *dynamic_cast<GeneralSection*>(view.page());
    }
};

TEST_F(Recorder, KeysWhileRecordingTable)
{
    const ShortcutBinding before = OrvellaShortcuts::defaultBinding(OrvellaShortcut::nextTrack);
    // X11 key state bits and the keycode of the key a US keyboard has A on.
    constexpr quint32 kLock = 0x02;
    constexpr quint32 kSuper = 0x40;
    constexpr quint32 kKeycodeA = 30 + 8;
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 x11Keycode;
        quint32 x11State;
        const char* text;
        bool swallowed;
        bool recordingAfter;
        std::optional<ShortcutBinding> stored;
        const char* shown;
    } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 0, 0, "", true, false, std::nullopt, "\u21E7\u2318 \u2192"},
        {"Escape with modifiers", Qt::Key_Escape, Qt::ShiftModifier | Qt::MetaModifier, 0, 0, "", true, false,
         std::nullopt, "\u21E7\u2318 \u2192"},
        {"A alone", Qt::Key_A, Qt::NoModifier, 0, 0, "a", false, true, std::nullopt, "Press keys\u2026"},
        // Caps Lock is a lock, not a modifier of the chord: alone with A it is
        // still no chord, and with Command it is the same key as without.
        {"caps lock A", Qt::Key_A, Qt::NoModifier, kKeycodeA, kLock, "A", false, true, std::nullopt,
         "Press keys\u2026"},
        {"caps lock command A", Qt::Key_A, Qt::MetaModifier, kKeycodeA, kLock | kSuper, "A", true, false,
         ShortcutBinding(0, kCmd), "\u2318 A"},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, 0, 0, "", false, true, std::nullopt, "Press keys\u2026"},
        {"shift A", Qt::Key_A, Qt::ShiftModifier, 0, 0, "A", true, false, ShortcutBinding(0, kShift), "\u21E7 A"},
        {"all four X", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, 0, 0,
         "", true, false, ShortcutBinding(7, kCtrl | kOpt | kShift | kCmd), "\u2303\u2325\u21E7\u2318 X"},
        {"shift Tab", Qt::Key_Backtab, Qt::ShiftModifier, 0, 0, "", true, false, ShortcutBinding(48, kShift),
         "\u21E7 \u21E5"},
        {"shift 2", Qt::Key_At, Qt::ShiftModifier, 0, 0, "@", true, false, ShortcutBinding(19, kShift), "\u21E7 2"},
        {"command F5", Qt::Key_F5, Qt::MetaModifier, 0, 0, "", true, false, ShortcutBinding(96, kCmd), "\u2318 F5"},
        {"unnamed key", Qt::Key_F13, Qt::MetaModifier, 0, 0, "", true, false, ShortcutBinding(105, kCmd),
         "\u2318 Key(105)"},
        // By position: the key where a US keyboard has A, whatever it prints.
        {"physical key", Qt::Key_unknown, Qt::ControlModifier, kKeycodeA, 0, "", true, false, ShortcutBinding(0, kCtrl),
         "\u2303 A"},
        {"physical Escape", Qt::Key_unknown, Qt::ShiftModifier, 1 + 8, 0, "", true, false, std::nullopt,
         "\u21E7\u2318 \u2192"},
    };
    for (const auto& c : cases) {
        mgr.setBinding(before, OrvellaShortcut::nextTrack);
        changes = 0;
        KeySink sink;
        ShortcutRow row(OrvellaShortcut::nextTrack, mgr);
        row.startRecording();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.x11Keycode, 0, c.x11State, QString::fromUtf8(c.text));
        QApplication::sendEvent(&sink, &press);
        EXPECT_EQ(sink.presses, c.swallowed ? 0 : 1) << c.name;
        EXPECT_EQ(row.isRecording(), c.recordingAfter) << c.name;
        EXPECT_EQ(mgr.binding(OrvellaShortcut::nextTrack), c.stored.value_or(before)) << c.name;
        EXPECT_EQ(changes, c.stored ? 1 : 0) << c.name;
        EXPECT_EQ(row.chordText(), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(KeyMonitor::installedCount(), c.recordingAfter ? 1 : 0) << c.name;
    }
}

TEST_F(Recorder, TheMonitorAndTheHotKeySuspensionLastExactlyAsLongAsTheRecording)
{
    const int baseline = KeyMonitor::installedCount();
    ASSERT_EQ(baseline, 0);
    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        KeySink sink;
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&sink, &event);
    };
    // Each way a recording can end, after it started.
    const struct {
        const char* name;
        std::function<void(Recorder&, ShortcutRow*&)> end;
    } endings[] = {
        {"chord", [&](Recorder&, ShortcutRow*&) { press(Qt::Key_K, Qt::ControlModifier); }},
        {"Cancel", [](Recorder&, ShortcutRow*& row) { QTest::mouseClick(row->changeButton(), Qt::LeftButton); }},
        {"Escape", [&](Recorder&, ShortcutRow*&) { press(Qt::Key_Escape, Qt::NoModifier); }},
        {"section change",
         [](Recorder&, ShortcutRow*& row) {
             SettingsWindowController::shared().view()->setSection(Section::about);
             row = nullptr;
         }},
        {"window closed", [](Recorder&, ShortcutRow*&) { SettingsWindowController::shared().window()->close(); }},
        {"another row starts",
         [](Recorder& self, ShortcutRow*&) { self.generalPage().shortcutRows()[2]->startRecording(); }},
    };
    for (const auto& ending : endings) {
        GeneralSection& page = generalPage();
        ShortcutRow* row = page.shortcutRows()[1];
        changes = 0;
        row->startRecording();
        row->startRecording(); // a second start installs nothing more
        EXPECT_EQ(KeyMonitor::installedCount(), 1) << ending.name;
        EXPECT_EQ(test.hotKeys().suspended, 1) << ending.name;
        EXPECT_TRUE(row->hasMonitor());
        EXPECT_EQ(row->changeButton()->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(row->bindingButton()->isHidden());
        ending.end(*this, row);
        const bool other = QString::fromUtf8(ending.name) == QStringLiteral("another row starts");
        EXPECT_EQ(KeyMonitor::installedCount(), other ? 1 : 0) << ending.name;
        EXPECT_EQ(test.hotKeys().suspended, other ? 1 : 0) << ending.name;
        if (row) {
            EXPECT_FALSE(row->isRecording()) << ending.name;
            EXPECT_FALSE(row->hasMonitor()) << ending.name;
            EXPECT_EQ(row->changeButton()->text(), QStringLiteral("Change")) << ending.name;
        }
        EXPECT_EQ(changes, QString::fromUtf8(ending.name) == QStringLiteral("chord") ? 1 : 0) << ending.name;
        if (other)
            generalPage().shortcutRows()[2]->stopRecording();
    }
    EXPECT_EQ(mgr.binding(OrvellaShortcut::nextTrack), ShortcutBinding(40, kCtrl));
    {
        ShortcutRow row(OrvellaShortcut::playPause, mgr);
        row.startRecording();
        EXPECT_EQ(KeyMonitor::installedCount(), 1);
    }
    EXPECT_EQ(KeyMonitor::installedCount(), 0) << "destruction removes it";
    EXPECT_EQ(test.hotKeys().suspended, 0);
}

TEST_F(Recorder, TypingReachesOtherFieldsButChordsAndEscapeDoNot)
{
    GeneralSection& page = generalPage();
    QWidget window;
    auto* field = new QLineEdit(&window);
    int escapes = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++escapes; });
    window.show();
    field->setFocus();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_EQ(escapes, 1) << "the window shortcut works while nothing records";

    ShortcutRow* row = page.shortcutRows()[0];
    row->startRecording();
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_TRUE(row->isRecording());
    QTest::keyClick(field, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(mgr.binding(OrvellaShortcut::playPause), ShortcutBinding(0, kShift));
    EXPECT_EQ(row->chordText(), QStringLiteral("\u21E7 A"));

    row->startRecording();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1) << "Escape ends the recording instead";
    EXPECT_FALSE(row->isRecording());
    EXPECT_EQ(mgr.binding(OrvellaShortcut::playPause), ShortcutBinding(0, kShift));
}

TEST_F(Recorder, DisableSetDefaultAndResetShowOnEveryRow)
{
    GeneralSection& page = generalPage();
    ShortcutRow* play = page.shortcutRows()[0];
    ShortcutRow* next = page.shortcutRows()[1];
    ShortcutRow* previous = page.shortcutRows()[2];
    EXPECT_EQ(play->titleLabel()->text(), QStringLiteral("Play / Pause"));
    EXPECT_EQ(play->chordText(), QStringLiteral("\u21E7\u2318 Space"));
    EXPECT_EQ(play->bindingButton()->text(), QStringLiteral("Disable"));

    QTest::mouseClick(play->bindingButton(), Qt::LeftButton);
    EXPECT_EQ(mgr.binding(OrvellaShortcut::playPause), std::nullopt);
    EXPECT_EQ(play->chordText(), QStringLiteral("Disabled"));
    EXPECT_EQ(play->changeButton()->text(), QStringLiteral("Change"));
    EXPECT_EQ(play->bindingButton()->text(), QStringLiteral("Set Default"));
    QTest::mouseClick(play->bindingButton(), Qt::LeftButton);
    EXPECT_EQ(play->chordText(), QStringLiteral("\u21E7\u2318 Space"));
    EXPECT_EQ(play->bindingButton()->text(), QStringLiteral("Disable"));

    QTest::mouseClick(next->bindingButton(), Qt::LeftButton);
    mgr.setBinding(ShortcutBinding(0, kCtrl), OrvellaShortcut::playPause);
    previous->startRecording();
    changes = 0;
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(play->chordText(), QStringLiteral("\u21E7\u2318 Space"));
    EXPECT_EQ(next->chordText(), QStringLiteral("\u21E7\u2318 \u2192"));
    EXPECT_TRUE(previous->isRecording()) << "a recording row goes on recording";
    EXPECT_EQ(previous->chordText(), QStringLiteral("Press keys\u2026"));
    previous->stopRecording();
    EXPECT_EQ(previous->chordText(), QStringLiteral("\u21E7\u2318 \u2190"));
}

} // namespace
