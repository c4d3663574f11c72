#include "design/SwitchToggle.h"
#include "design/ThemeManager.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/WidgetManager.h"
#include "pill/PillVisibilityManager.h"
#include "platform/UserDefaults.h"
#include "support/FakeWidgetWindow.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"
#include "windows/CustomizationSection.h"
#include "windows/SettingsGroup.h"
#include "windows/SettingsHeader.h"
#include "windows/SettingsToggleRow.h"
#include "windows/SettingsView.h"
#include "windows/SettingsWindowController.h"
#include "windows/WidgetSection.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Section = SettingsView::Section;

struct SettingsWindow : ::testing::Test {
    TestContext test;

    UserDefaults& defaults() { return test.context().defaults(); }

    SettingsView& shownView()
    {
        SettingsWindowController::shared().show();
        return *SettingsWindowController::shared().view();
    }

    template <typename Page>
    Page& page(Section section)
    {
        SettingsView& view = shownView();
        view.setSection(section);
        auto* shown = dynamic_cast<Page*>(view.page());
        EXPECT_NE(shown, nullptr);
        return *shown;
    }

    static void clickRow(SettingsToggleRow* row)
    {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(SettingsToggleRow::kSymbolWidth + 20, row->height() / 2));
    }
};

TEST(SettingsSections, TableOrderAndExactRawValues)
{
    struct Row {
        Section section;
        const char* raw;
        const char* title;
        const char* icon;
    };
    const Row rows[] = {
        {Section::customization, "customization", "Customization", "slider.horizontal.3"},
        {Section::widget, "widget", "Widget", "rectangle.on.rectangle"},
        {Section::general, "general", "General", "gear"},
        {Section::accounts, "accounts", "Accounts", "person.crop.circle"},
        {Section::about, "about", "About", "info.circle"},
    };
    const QList<Section> all = SettingsView::allSections();
    ASSERT_EQ(all.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(all[i], rows[i].section);
        EXPECT_EQ(SettingsView::rawValue(rows[i].section), QString::fromLatin1(rows[i].raw));
        EXPECT_EQ(SettingsView::fromRawValue(QString::fromLatin1(rows[i].raw)), rows[i].section);
        EXPECT_EQ(SettingsView::title(rows[i].section), QString::fromLatin1(rows[i].title));
        EXPECT_EQ(SettingsView::icon(rows[i].section), QString::fromLatin1(rows[i].icon));
    }
    for (const char* other : {"Customization", "WIDGET", "widget ", "", "settings"})
        EXPECT_EQ(SettingsView::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST_F(SettingsWindow, VersionAndBuildFallBackForMissingOrNonTextValues)
{
    using Keys = ApplicationVersion;
    const struct {
        QVariantMap info;
        const char* version;
        const char* build;
    } cases[] = {
        {{{Keys::kVersionKey, QStringLiteral("2.4.1")}, {Keys::kBuildKey, QStringLiteral("318")}}, "2.4.1", "318"},
        {{}, "1.0", "1"},
        {{{Keys::kVersionKey, 2.5}, {Keys::kBuildKey, 318}}, "1.0", "1"},
        {{{Keys::kVersionKey, QStringLiteral("3.0")}}, "3.0", "1"},
    };
    for (const auto& c : cases) {
        int reads = 0;
        SettingsView view([&] {
            ++reads;
            return c.info;
        });
        view.setSection(Section::about);
        EXPECT_EQ(view.aboutVersion().version, QString::fromLatin1(c.version));
        EXPECT_EQ(view.aboutVersion().build, QString::fromLatin1(c.build));
        view.setSection(Section::general);
        view.setSection(Section::about);
        EXPECT_EQ(reads, 2) << "read each time the About page is built";
    }
}

TEST_F(SettingsWindow, OneFixedCentredWindowThatComesBackAsItWasLeft)
{
    SettingsWindowController& settings = SettingsWindowController::shared();
    settings.show();
    QWidget* window = settings.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvella Settings"));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(settings.view()->size(), QSize(720, 540));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->frameGeometry())) << "fits the screen's available area";
    // Within the rounding of two odd sizes.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - available.center().x()), 2);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - available.center().y()), 2);

    SettingsView* view = settings.view();
    EXPECT_EQ(view->section(), Section::customization);
    EXPECT_NE(dynamic_cast<CustomizationSection*>(view->page()), nullptr);

    view->setSection(Section::widget);
    window->move(window->pos() + QPoint(23, 9));
    const QPoint moved = window->pos();
    window->close();
    settings.show();
    settings.show();
    EXPECT_EQ(settings.window(), window);
    EXPECT_EQ(settings.view(), view);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved) << "not re-centred";
    EXPECT_EQ(view->section(), Section::widget);
    EXPECT_NE(dynamic_cast<WidgetSection*>(view->page()), nullptr);
}

TEST_F(SettingsWindow, SidebarRowsStandInTableOrderAndTheSelectedOneIsHighlighted)
{
    SettingsView& view = shownView();
    int lastY = -1;
    for (Section section : SettingsView::allSections()) {
        QAbstractButton* row = view.sidebarRow(section);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(), SettingsView::title(section));
        EXPECT_GT(row->y(), lastY);
        EXPECT_EQ(row->isChecked(), section == Section::customization);
        lastY = row->y();
    }

    // Clicking the selected row keeps the page; another row makes a fresh page.
    QWidget* first = view.page();
    QSignalSpy changes(&view, &SettingsView::sectionChanged);
    QTest::mouseClick(view.sidebarRow(Section::customization), Qt::LeftButton);
    EXPECT_EQ(view.page(), first);
    EXPECT_EQ(changes.count(), 0);
    QTest::mouseClick(view.sidebarRow(Section::widget), Qt::LeftButton);
    EXPECT_EQ(view.section(), Section::widget);
    EXPECT_NE(dynamic_cast<WidgetSection*>(view.page()), nullptr);
    test.advance(0.3);

    // The highlight is drawn behind the selected row only.
    const QImage image = ImageProbe::render(view);
    QAbstractButton* widgetRow = view.sidebarRow(Section::widget);
    QAbstractButton* customRow = view.sidebarRow(Section::customization);
    const QPointF inWidget(widgetRow->geometry().right() - 6, widgetRow->geometry().center().y());
    const QPointF inCustom(customRow->geometry().right() - 6, customRow->geometry().center().y());
    const QPointF offRow(customRow->geometry().right() - 6, customRow->geometry().bottom() + 2.5);
    EXPECT_GT(ImageProbe::at(image, widgetRow->parentWidget()->mapTo(&view, inWidget.toPoint())).lightness(),
              ImageProbe::at(image, customRow->parentWidget()->mapTo(&view, inCustom.toPoint())).lightness());
    EXPECT_NEAR(ImageProbe::at(image, customRow->parentWidget()->mapTo(&view, inCustom.toPoint())).lightness(),
                ImageProbe::at(image, customRow->parentWidget()->mapTo(&view, offRow.toPoint())).lightness(), 3);
}

TEST_F(SettingsWindow, GroupsWithoutTitleOrFooterStartAndEndWithTheirCard)
{
    SettingsGroup bare(std::nullopt, std::nullopt);
    bare.addRow(new QLabel(QStringLiteral("x")));
    bare.resize(bare.sizeHint());
    bare.layout()->setGeometry(bare.rect());
    EXPECT_EQ(bare.titleLabel(), nullptr);
    EXPECT_EQ(bare.footerLabel(), nullptr);
    EXPECT_EQ(bare.card()->geometry(), bare.rect());

    SettingsGroup full(QStringLiteral("Right-Click Menu"), QStringLiteral("A note."));
    full.addRow(new QLabel(QStringLiteral("x")));
    full.resize(400, full.heightForWidth(400) > 0 ? full.heightForWidth(400) : full.sizeHint().height());
    full.layout()->setGeometry(full.rect());
    EXPECT_EQ(full.title(), QStringLiteral("Right-Click Menu")) << "keeps its case";
    EXPECT_EQ(full.titleLabel()->text(), QStringLiteral("RIGHT-CLICK MENU"));
    EXPECT_EQ(full.card()->y(), full.titleLabel()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(full.footerLabel()->y(), full.card()->geometry().bottom() + 1 + 8);
}

// The Customization switches in display order, each with the owner value it
// must flip and nothing else.
struct OwnerSwitch {
    const char* title;
    const char* symbol;
    std::function<bool()> value;
};

QList<OwnerSwitch> customizationSwitches()
{
    PillVisibilityManager& pill = PillVisibilityManager::shared();
    MenuVisibilityManager& menu = MenuVisibilityManager::shared();
    return {
        {"Album art", "photo", [&] { return pill.showAlbumArt(); }},
        {"Live visualizer", "waveform", [&] { return pill.showVisualizer(); }},
        {"Previous track button", "backward.fill", [&] { return pill.showPrevButton(); }},
        {"Next track button", "forward.fill", [&] { return pill.showNextButton(); }},
        {"Track title", "text.alignleft", [&] { return pill.showTitle(); }},
        {"Up Next", "list.bullet", [&] { return menu.showUpNext(); }},
        {"Love / Suggest Less", "heart", [&] { return menu.showReactions(); }},
        {"Audio Sources", "dot.radiowaves.left.and.right", [&] { return menu.showAudioSources(); }},
        {"Power Mode", "bolt", [&] { return menu.showPowerMode(); }},
        {"Listening Stats", "chart.bar", [&] { return menu.showListeningStats(); }},
        {"Recently Played", "clock.arrow.circlepath", [&] { return menu.showRecentlyPlayed(); }},
    };
}

QList<OwnerSwitch> widgetSwitches()
{
    WidgetManager& w = WidgetManager::shared();
    return {
        {"Show widget", "rectangle.on.rectangle", [&] { return w.isEnabled(); }},
        {"Always on top", "square.stack.3d.up", [&] { return w.alwaysOnTop(); }},
        {"Album art", "photo", [&] { return w.showArtwork(); }},
        {"Track title", "text.alignleft", [&] { return w.showTitle(); }},
        {"Artist", "person", [&] { return w.showArtist(); }},
        {"Progress bar + timestamps", "ruler", [&] { return w.showProgress(); }},
        {"Transport buttons", "play.circle", [&] { return w.showTransport(); }},
        {"Current lyric line", "quote.bubble", [&] { return w.showLyric(); }},
    };
}

// Each click flips its own owner value only, and a second click flips it back.
void expectEachRowFlipsOnlyItsOwnSwitch(const QList<SettingsToggleRow*>& rows, const QList<OwnerSwitch>& switches,
                                        const std::function<void(SettingsToggleRow*)>& click)
{
    ASSERT_EQ(rows.size(), switches.size());
    const auto snapshot = [&] {
        QList<bool> values;
        for (const OwnerSwitch& s : switches)
            values.append(s.value());
        return values;
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(switches[i].title);
        EXPECT_EQ(rows[i]->title(), QString::fromUtf8(switches[i].title));
        EXPECT_EQ(rows[i]->symbol(), QString::fromLatin1(switches[i].symbol));
        const QList<bool> before = snapshot();
        EXPECT_EQ(rows[i]->isOn(), before[i]);
        click(rows[i]);
        QList<bool> expected = before;
        expected[i] = !expected[i];
        EXPECT_EQ(snapshot(), expected);
        EXPECT_EQ(rows[i]->isOn(), expected[i]);
        click(rows[i]);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SettingsWindow, EachCustomizationSwitchFlipsItsOwnOwnerValue)
{
    auto& customization = page<CustomizationSection>(Section::customization);
    for (SettingsToggleRow* row : customization.toggles())
        EXPECT_TRUE(row->isOn()) << "all on by default: " << row->title().toStdString();
    expectEachRowFlipsOnlyItsOwnSwitch(customization.toggles(), customizationSwitches(), &SettingsWindow::clickRow);
    // The switch itself takes the click as well as the row.
    SettingsToggleRow* title = customization.toggles()[4];
    QTest::mouseClick(title->switchButton(), Qt::LeftButton);
    EXPECT_FALSE(PillVisibilityManager::shared().showTitle());
    EXPECT_EQ(defaults().boolValue(PillVisibilityManager::kShowTitleKey), false);
}

TEST_F(SettingsWindow, EachWidgetSwitchFlipsItsOwnOwnerValue)
{
    WidgetManager::shared().setEnabled(true); // so that "Always on top" takes clicks
    auto& widget = page<WidgetSection>(Section::widget);
    expectEachRowFlipsOnlyItsOwnSwitch(widget.toggles(), widgetSwitches(), [](SettingsToggleRow* row) {
        QTest::mouseClick(row->switchButton(), Qt::LeftButton);
    });
}

TEST_F(SettingsWindow, ChangesMadeElsewhereShowOnTheOpenPageWithoutBeingWrittenBack)
{
    auto& customization = page<CustomizationSection>(Section::customization);
    QSignalSpy writes(&defaults(), &UserDefaults::changed);
    PillVisibilityManager::shared().setShowTitle(false);
    MenuVisibilityManager::shared().setShowUpNext(false);
    EXPECT_FALSE(customization.toggles()[4]->isOn());
    EXPECT_FALSE(customization.toggles()[5]->isOn());
    EXPECT_TRUE(customization.toggles()[0]->isOn());
    EXPECT_EQ(writes.count(), 2) << "only the owners' own writes";

    WidgetManager::shared().setEnabled(true);
    auto& widget = page<WidgetSection>(Section::widget);
    EXPECT_TRUE(widget.toggles()[0]->isOn());
    EXPECT_TRUE(widget.toggles()[1]->isEnabled());
    writes.clear();
    WidgetManager::shared().disable(); // the widget's own close button
    EXPECT_FALSE(widget.toggles()[0]->isOn());
    EXPECT_FALSE(widget.toggles()[1]->isEnabled());
    WidgetManager::shared().setShowLyric(true);
    EXPECT_TRUE(widget.toggles()[7]->isOn());
    EXPECT_EQ(writes.count(), 2);
}

TEST_F(SettingsWindow, ReselectingTheCurrentThemeOrStyleWritesNothing)
{
    auto& customization = page<CustomizationSection>(Section::customization);
    ThemeManager& theme = ThemeManager::shared();
    MenuStyleManager& style = MenuStyleManager::shared();
    EXPECT_TRUE(customization.themeRow(OrvellaTheme::classic)->isChecked());
    EXPECT_TRUE(customization.styleSegment(OrvellaMenuStyle::classic)->isChecked());
    EXPECT_FALSE(customization.styleSegment(OrvellaMenuStyle::liquidGlass)->isChecked());

    QSignalSpy writes(&defaults(), &UserDefaults::changed);
    QSignalSpy themes(&theme, &ThemeManager::modeChanged);
    QSignalSpy styles(&style, &MenuStyleManager::styleChanged);
    QTest::mouseClick(customization.themeRow(OrvellaTheme::classic), Qt::LeftButton);
    QTest::mouseClick(customization.styleSegment(OrvellaMenuStyle::classic), Qt::LeftButton);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(themes.count(), 0);
    EXPECT_EQ(styles.count(), 0);

    QTest::mouseClick(customization.styleSegment(OrvellaMenuStyle::liquidGlass), Qt::LeftButton);
    EXPECT_EQ(style.style(), OrvellaMenuStyle::liquidGlass);
    EXPECT_EQ(defaults().string(MenuStyleManager::kStyleKey), QStringLiteral("liquidGlass"));
    EXPECT_TRUE(customization.styleSegment(OrvellaMenuStyle::liquidGlass)->isChecked());
    EXPECT_FALSE(customization.styleSegment(OrvellaMenuStyle::classic)->isChecked());
}

// Whether the row draws its check mark: secondary-text pixels near its right end.
bool drawsCheckMark(QAbstractButton* row)
{
    const QImage image = ImageProbe::render(*row);
    const QRect corner(int((row->width() - 30) * 2), 0, 60, image.height());
    return ImageProbe::contentBounds(image.copy(corner), ImageProbe::at(image, QPointF(row->width() - 40, 2)), 40)
        .isValid();
}

TEST_F(SettingsWindow, ChoosingWarmthMovesTheCheckMarkAndStoresIt)
{
    auto& customization = page<CustomizationSection>(Section::customization);
    QAbstractButton* classic = customization.themeRow(OrvellaTheme::classic);
    QAbstractButton* warmth = customization.themeRow(OrvellaTheme::warmth);
    EXPECT_TRUE(drawsCheckMark(classic));
    EXPECT_FALSE(drawsCheckMark(warmth));

    QTest::mouseClick(warmth, Qt::LeftButton);
    EXPECT_EQ(ThemeManager::shared().mode(), OrvellaTheme::warmth);
    EXPECT_EQ(defaults().string(ThemeManager::kModeKey), QStringLiteral("warmth"));
    EXPECT_TRUE(warmth->isChecked());
    EXPECT_FALSE(classic->isChecked());
    EXPECT_TRUE(drawsCheckMark(warmth));
    EXPECT_FALSE(drawsCheckMark(classic));

    // The tiles: warmth's own tint, album art's gradient from purple to orange.
    const QImage tile = ImageProbe::render(*warmth);
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(tile, QPointF(23, warmth->height() / 2.0)),
                                 OrvellaThemes::staticTint(OrvellaTheme::warmth).value(), 10));
    QAbstractButton* album = customization.themeRow(OrvellaTheme::albumArt);
    const QImage gradient = ImageProbe::render(*album);
    const double top = album->height() / 2.0 - 11;
    const QColor start = ImageProbe::at(gradient, QPointF(14, top + 2));
    const QColor end = ImageProbe::at(gradient, QPointF(32, top + 20));
    EXPECT_GT(start.blue(), end.blue()) << "purple at the top leading corner";
    EXPECT_GT(end.green(), start.green()) << "orange at the bottom trailing corner";
}

TEST_F(SettingsWindow, AlwaysOnTopIsDimmedWhileTheWidgetIsOffAndShowsItsValue)
{
    defaults().setBool(WidgetManager::kAlwaysOnTopKey, false);
    auto& widget = page<WidgetSection>(Section::widget);
    SettingsToggleRow* onTop = widget.toggles()[1];
    EXPECT_FALSE(onTop->isEnabled());
    EXPECT_FALSE(onTop->isOn()) << "shows the stored value";

    QSignalSpy writes(&defaults(), &UserDefaults::changed);
    QTest::mouseClick(onTop->switchButton(), Qt::LeftButton);
    clickRow(onTop);
    EXPECT_FALSE(WidgetManager::shared().alwaysOnTop());
    EXPECT_EQ(writes.count(), 0);

    // The element switches work while the widget is off.
    QTest::mouseClick(widget.toggles()[7]->switchButton(), Qt::LeftButton);
    EXPECT_TRUE(WidgetManager::shared().showLyric());

    // Dimmed: the same switch, fainter; enabled once the widget is shown.
    WidgetManager::shared().setAlwaysOnTop(true);
    const QPoint track = onTop->switchButton()->geometry().topLeft() + QPoint(8, 9);
    const QColor dimmed = ImageProbe::at(ImageProbe::render(*onTop), track);
    QTest::mouseClick(widget.toggles()[0]->switchButton(), Qt::LeftButton);
    EXPECT_TRUE(onTop->isEnabled());
    const QColor lit = ImageProbe::at(ImageProbe::render(*onTop), track);
    EXPECT_GT(lit.green(), 150);
    EXPECT_GT(lit.alpha(), dimmed.alpha() + 60);
}

TEST_F(SettingsWindow, ResetPositionAsksTheOwnerOnce)
{
    NowPlayingService service;
    auto windows = std::make_shared<FakeWidgetWindowJournal>();
    WidgetManager& owner = WidgetManager::shared();
    owner.setWindowFactory(FakeWidgetWindow::factory(windows));
    owner.setMainScreenArea([] { return std::optional<QRectF>(QRectF(0, 0, 1440, 875)); });
    owner.setService(&service);
    owner.setEnabled(true);
    auto& widget = page<WidgetSection>(Section::widget);
    defaults().setDictionary(WidgetManager::keyFrame, {{QStringLiteral("x"), 5.0}});

    QTest::mouseClick(widget.resetButton(), Qt::LeftButton);
    EXPECT_FALSE(defaults().contains(WidgetManager::keyFrame));
    ASSERT_EQ(windows->windows.size(), 1);
    EXPECT_EQ(windows->windows[0].frames, QList<QRectF>{QRectF(1120, 695, 300, 140)});
    EXPECT_EQ(widget.resetButton()->text(), QStringLiteral("Reset Position"));
}

// Every group of a page, in order, as "title | footer" from what is shown.
QStringList shownGroups(QWidget* page)
{
    QStringList out;
    for (const QWidget* child : page->findChildren<QWidget*>()) {
        const auto* group = dynamic_cast<const SettingsGroup*>(child); // no meta-object of its own
        if (!group)
            continue;
        const QString footer = group->footerLabel() ? group->footerLabel()->text() : QStringLiteral("<none>");
        out << group->title().value_or(QStringLiteral("<none>")) + QStringLiteral(" | ") + footer;
    }
    return out;
}

TEST_F(SettingsWindow, EachGroupShowsItsFooterText)
{
    const struct {
        Section section;
        QStringList groups;
    } cases[] = {
        {Section::customization,
         {"Menu Bar Pill | Choose which elements appear in your menu bar. The visualizer also turns off the underlying "
          "live audio analysis when disabled. The play / pause button stays \u2014 every other element is optional. "
          "The pill shrinks automatically when items are hidden.",
          "Right-Click Menu | Hide sections you don't use. The core transport actions, Settings, About, and Quit stay "
          "regardless of these toggles.",
          "Theme | Sets the pill's color treatment. \"Album art\" extracts a tint from the currently-playing artwork.",
          "Right-Click Menu Style | Classic uses the desktop's standard menu. Liquid Glass uses Orvella's custom "
          "translucent panel."}},
        {Section::widget,
         {"Visibility | When on, a small floating window appears wherever you last placed it. Click and drag anywhere "
          "on the widget to move it. Click the \u00d7 that appears on hover (or come back here) to hide it.",
          "Widget Display | Pick which elements appear inside the widget. The widget resizes to fit only what's "
          "visible \u2014 turn things off to make it more compact.",
          "Position | Drop the widget back into the top-right corner of your main screen. Useful if you ever lose it "
          "off the edge of a disconnected display."}},
        {Section::general,
         {"Startup | Set Orvella to start automatically whenever you log in. Uses a standard XDG autostart entry "
          "\u2014 no background helper.",
          "Audio Analysis | Powers the live visualizer when system audio is the active source. Off by default in the "
          "menu bar pill (that's a separate Customization toggle); this controls the underlying audio-capture engine, "
          "which listens to the monitor of your sound output.",
          "Privacy | Anonymous usage data helps us prioritize bug fixes and improvements. No personal info, no "
          "listening history \u2014 only a random install ID, app and OS version, once a day.",
          "Keyboard Shortcuts | Click Change to record a new chord. Hold at least one modifier (\u2318 \u2325 \u2303 "
          "\u21E7) plus a key. Press Esc to cancel mid-recording. Disable a shortcut to free its chord for other "
          "apps."}},
        {Section::accounts,
         {"Spotify | This build of Orvella doesn't ship with a Spotify Client ID. Account connection is disabled."}},
        {Section::about,
         {"Orvella | Orvella is built natively for the Linux desktop with Qt.",
          "Permissions | Re-run the onboarding flow if Orvella ever loses touch with your players over MPRIS or the "
          "sound output's monitor (used for live audio capture).",
          "Updates | New versions of Orvella arrive through your system's packages or a newer build from its sources. "
          "Nothing is downloaded or installed from within the app itself."}},
    };
    SettingsView& view = shownView();
    for (const auto& c : cases) {
        view.setSection(c.section);
        EXPECT_EQ(shownGroups(view.page()), c.groups) << SettingsView::rawValue(c.section).toStdString();
    }
}

TEST_F(SettingsWindow, AConfiguredSpotifyAccountShowsWhatConnectingEnables)
{
    test.context().install(std::make_unique<SpotifyAuthManager>(SpotifyAuthManager::Settings{
        QStringLiteral("0123456789abcdef0123456789abcdef"), QUrl(QStringLiteral("http://127.0.0.1:9")), 0}));
    SettingsView& view = shownView();
    view.setSection(Section::accounts);
    EXPECT_EQ(shownGroups(view.page()),
              QStringList{"Spotify | Enables the Up Next queue when Spotify is the active player, plus track-link "
                          "copying for Spotify tracks. Uses OAuth with PKCE \u2014 your credentials never touch "
                          "Orvella directly."});
}

TEST_F(SettingsWindow, PagesOpenWithTheirHeaders)
{
    const struct {
        Section section;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {Section::customization, "Customization", "Tailor what shows up in the menu bar and how Orvella looks."},
        {Section::widget, "Widget",
         "An always-on floating window with the same info as the preview, customizable to your taste."},
    };
    SettingsView& view = shownView();
    for (const auto& c : cases) {
        view.setSection(c.section);
        auto* header = view.page()->findChild<SettingsHeader*>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->title(), QString::fromLatin1(c.title));
        EXPECT_EQ(header->subtitle(), QString::fromLatin1(c.subtitle));
        EXPECT_EQ(view.page()->width(), view.pageArea()->viewport()->width()) << "the page fills the area's width";
    }
}

} // namespace
