#pragma once

#include "app/AppDelegate.h"
#include "app/MenuModel.h"
#include "library/ListeningStats.h"
#include "nowplaying/NowPlayingService.h"
#include "panels/OrvellaMenuItem.h"
#include "platform/UserDefaults.h"
#include "support/FakePlayerHost.h"
#include "support/TestContext.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// A launched delegate over the fake players.
struct MenuFixture : ::testing::Test {
    using App = FakePlayerHost::App;

    TestContext test;
    FakePlayerHost host{test};
    std::unique_ptr<AppDelegate> delegate;

    UserDefaults& defaults() { return test.context().defaults(); }
    NowPlayingService& service() { return delegate->service(); }

    void launch()
    {
        defaults().setBool(QStringLiteral("orvella_onboarding_complete"), true);
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        TestContext::flushMainQueue();
    }

    // One track playing in the player, announced to the service.
    void play(App app, const QString& title, const QString& artist, const QString& album = QStringLiteral("Album"))
    {
        host.play(app, {title, artist, album, 300, {}});
        host.postState(app);
        TestContext::flushMainQueue();
    }

    // Today's listening, stored before launch so the service reads it.
    void storeListening(const QMap<QString, double>& artists)
    {
        DailyRecord today;
        today.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (auto it = artists.begin(); it != artists.end(); ++it)
            today.totalSeconds += it.value();
        today.artists = artists;
        defaults().setData(ListeningStats::kStorageKey, ListeningStats::encode({today}));
    }

    void TearDown() override { delegate.reset(); }
};

// Row titles, separators as "---", submenus marked with " >".
inline QStringList titles(const MenuModel& menu)
{
    QStringList out;
    for (const MenuModelItem& item : menu.items)
        out << (item.isSeparator   ? QStringLiteral("---")
                    : item.submenu ? item.title + QStringLiteral(" >")
                                   : item.title);
    return out;
}

inline const MenuModel& submenuOf(const MenuModel& menu, const QString& title)
{
    static const MenuModel empty;
    for (const MenuModelItem& item : menu.items)
        if (item.submenu && item.title == title)
            return *item.submenu;
    ADD_FAILURE() << "no submenu " << title.toStdString();
    return empty;
}

// The same for glass rows: "[kind] title".
inline QString describe(const OrvellaMenuItem& item)
{
    using Item = OrvellaMenuItem;
    if (const auto* h = std::get_if<Item::Header>(&item.kind))
        return QStringLiteral("[header] ") + h->title;
    if (const auto* i = std::get_if<Item::Info>(&item.kind))
        return QStringLiteral("[info] ") + i->title;
    if (const auto* a = std::get_if<Item::Action>(&item.kind))
        return QStringLiteral("[action] ") + a->title;
    if (const auto* t = std::get_if<Item::Toggle>(&item.kind))
        return QStringLiteral("[toggle%1] ").arg(t->isOn ? QStringLiteral(" on") : QString()) + t->title;
    if (const auto* s = std::get_if<Item::Submenu>(&item.kind))
        return QStringLiteral("[submenu] ") + s->title;
    return QStringLiteral("---");
}

inline QStringList describe(const std::vector<OrvellaMenuItem>& items)
{
    QStringList out;
    for (const OrvellaMenuItem& item : items)
        out << describe(item);
    return out;
}
