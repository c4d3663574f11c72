#include "app/ClassicMenuBuilder.h"

#include "app/AppDelegate.h"
#include "audio/PowerModeManager.h"
#include "library/AudioDeviceManager.h"
#include "library/ListeningStats.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/NowPlayingService.h"
#include "nowplaying/TrackTimeText.h"
#include "online/SpotifyAPI.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/WidgetManager.h"

#include <QPointer>

namespace {

using Sender = const MenuModelItem&;

// Items hold the delegate weakly: a menu outliving it does nothing.
class Actions {
public:
    explicit Actions(AppDelegate& delegate)
        : delegate_(&delegate)
    {}

    MenuModelItem make(const QString& title, const char* name, void (AppDelegate::*method)(Sender)) const
    {
        MenuModelItem item;
        item.title = title;
        item.action = QString::fromLatin1(name);
        QPointer<AppDelegate> weak = delegate_;
        item.handler = [weak, method](Sender sender) {
            if (weak)
                (weak.data()->*method)(sender);
        };
        return item;
    }

    MenuModelItem make(const QString& title, const char* name, void (AppDelegate::*method)()) const
    {
        MenuModelItem item;
        item.title = title;
        item.action = QString::fromLatin1(name);
        QPointer<AppDelegate> weak = delegate_;
        item.handler = [weak, method](Sender) {
            if (weak)
                (weak.data()->*method)();
        };
        return item;
    }

private:
    QPointer<AppDelegate> delegate_;
};

MenuModelItem submenu(const QString& title, MenuModel children, std::optional<QString> image = std::nullopt)
{
    MenuModelItem item;
    item.title = title;
    item.image = std::move(image);
    item.submenu = std::make_shared<MenuModel>(std::move(children));
    item.submenu->title = title;
    return item;
}

void addNowPlaying(std::vector<MenuModelItem>& items, AppDelegate& delegate, const Actions& actions)
{
    NowPlayingService& service = delegate.service();
    MenuVisibilityManager& visibility = MenuVisibilityManager::shared();

    MenuModelItem header = MenuModelItem::info(ClassicMenuBuilder::joined(service.title(), service.artist()));
    header.boldPointSize = 12;
    items.push_back(header);
    items.push_back(MenuModelItem::separator());

    MenuModelItem preview =
        actions.make(QStringLiteral("Now Playing\u2026"), "togglePreview", &AppDelegate::togglePreview);
    preview.keyEquivalent = QKeySequence(Qt::Key_Space);
    items.push_back(preview);
    items.push_back(actions.make(QStringLiteral("Open in Music App"), "openInApp", &AppDelegate::openInApp));
    items.push_back(actions.make(QStringLiteral("Copy Song Link"), "copySongLink", &AppDelegate::copySongLink));

    if (service.supportsLoveAction() && visibility.showReactions()) {
        if (service.supportsDislikeAction()) {
            const NowPlayingService::TrackReaction reaction = service.currentTrackReaction();
            MenuModelItem love = actions.make(reaction.loved ? QStringLiteral("Loved") : QStringLiteral("Love Track"),
                                              "toggleLoveTrack:", &AppDelegate::toggleLoveTrack);
            love.checked = reaction.loved;
            love.image = reaction.loved ? QStringLiteral("heart.fill") : QStringLiteral("heart");
            items.push_back(love);
            MenuModelItem dislike = actions.make(reaction.disliked ? QStringLiteral("Suggesting Less")
                                                                   : QStringLiteral("Suggest Less Like This"),
                                                 "toggleDislikeTrack:", &AppDelegate::toggleDislikeTrack);
            dislike.checked = reaction.disliked;
            dislike.image =
                reaction.disliked ? QStringLiteral("hand.thumbsdown.fill") : QStringLiteral("hand.thumbsdown");
            items.push_back(dislike);
        } else {
            MenuModelItem save =
                actions.make(QStringLiteral("Save to Liked Songs"), "toggleLoveTrack:", &AppDelegate::toggleLoveTrack);
            save.image = QStringLiteral("heart");
            items.push_back(save);
        }
    }

    const QList<NowPlayingService::UpNextTrack> upNext = service.upNextTracks(NowPlayingService::kDefaultUpNextLimit);
    const bool waitingForQueue = upNext.isEmpty() && service.activePlayer() == NowPlayingService::Player::spotify
        && SpotifyAuthManager::shared().isAuthorized();
    if (visibility.showUpNext() && (!upNext.isEmpty() || waitingForQueue)) {
        MenuModel queue;
        if (upNext.isEmpty()) {
            SpotifyAPI::shared().refreshQueueAsync();
            queue.items.push_back(MenuModelItem::info(QStringLiteral("Loading\u2026")));
        }
        for (const NowPlayingService::UpNextTrack& track : upNext) {
            MenuModelItem row = actions.make(ClassicMenuBuilder::trackTitle(track.title, track.artist),
                                             "playUpNextTrack:", &AppDelegate::playUpNextTrack);
            row.tag = track.playlistIndex;
            queue.items.push_back(row);
        }
        items.push_back(submenu(QStringLiteral("Up Next"), std::move(queue), QStringLiteral("list.bullet")));
    }
    items.push_back(MenuModelItem::separator());
}

} // namespace

QString ClassicMenuBuilder::joined(const QString& title, const QString& artist)
{
    return title + QStringLiteral(" \u2014 ") + artist;
}

QString ClassicMenuBuilder::trackTitle(const QString& title, const QString& artist)
{
    return artist.isEmpty() ? title : joined(title, artist);
}

QString ClassicMenuBuilder::cancelTimerTitle(double remainingSeconds)
{
    return QStringLiteral("Cancel Timer (%1 left)").arg(TrackTimeText::minutesSeconds(remainingSeconds));
}

QString ClassicMenuBuilder::streakText(int days)
{
    return QStringLiteral("Streak: %1 day%2").arg(days).arg(days == 1 ? QString() : QStringLiteral("s"));
}

MenuModel ClassicMenuBuilder::build(AppDelegate& delegate)
{
    const Actions actions(delegate);
    NowPlayingService& service = delegate.service();
    MenuVisibilityManager& visibility = MenuVisibilityManager::shared();
    MenuModel menu;
    std::vector<MenuModelItem>& items = menu.items;

    if (service.title() != kNotPlaying)
        addNowPlaying(items, delegate, actions);

    MenuModel sleep;
    for (int minutes : kSleepTimerMinutes) {
        MenuModelItem row =
            actions.make(QStringLiteral("%1 minutes").arg(minutes), "setSleepTimer:", &AppDelegate::setSleepTimer);
        row.tag = minutes;
        sleep.items.push_back(row);
    }
    sleep.items.push_back(MenuModelItem::separator());
    if (const std::optional<double> remaining = service.sleepTimerRemaining())
        sleep.items.push_back(
            actions.make(cancelTimerTitle(*remaining), "cancelSleepTimer", &AppDelegate::cancelSleepTimer));
    else
        sleep.items.push_back(MenuModelItem::info(QStringLiteral("No Timer Active")));
    items.push_back(submenu(QStringLiteral("Sleep Timer"), std::move(sleep)));

    MenuModel output;
    AudioDeviceManager& devices = delegate.audioManager();
    const std::uint32_t current = devices.currentOutputDevice();
    for (const AudioOutputDevice& device : devices.outputDevices()) {
        MenuModelItem row = actions.make(device.name, "switchAudioDevice:", &AppDelegate::switchAudioDevice);
        row.tag = device.id;
        row.checked = device.id == current;
        output.items.push_back(row);
    }
    items.push_back(submenu(QStringLiteral("Audio Output"), std::move(output)));
    items.push_back(MenuModelItem::separator());

    if (visibility.showListeningStats()) {
        ListeningStats& stats = service.stats();
        MenuModel rows;
        rows.items.push_back(
            MenuModelItem::info(QStringLiteral("Today: ") + ListeningStats::formatTime(stats.todayListeningTime())));
        rows.items.push_back(
            MenuModelItem::info(QStringLiteral("This Week: ") + ListeningStats::formatTime(stats.weekListeningTime())));
        rows.items.push_back(MenuModelItem::info(streakText(stats.currentStreak())));
        const QList<ListeningStats::ArtistTime> top = stats.topArtists(5);
        if (!top.isEmpty()) {
            rows.items.push_back(MenuModelItem::separator());
            MenuModelItem label = MenuModelItem::info(QStringLiteral("Top Artists"));
            label.boldPointSize = 11;
            rows.items.push_back(label);
            for (qsizetype i = 0; i < top.size(); ++i)
                rows.items.push_back(
                    MenuModelItem::info(QStringLiteral("  %1. %2 (%3)")
                                            .arg(i + 1)
                                            .arg(top[i].name, ListeningStats::formatTime(top[i].seconds))));
        }
        items.push_back(submenu(QStringLiteral("Listening Stats"), std::move(rows)));
    }

    const QList<PlayedTrack>& recent = RecentlyPlayedManager::shared().tracks();
    if (visibility.showRecentlyPlayed() && !recent.isEmpty()) {
        MenuModel rows;
        for (qsizetype i = 0; i < recent.size(); ++i) {
            MenuModelItem row = actions.make(trackTitle(recent[i].title, recent[i].artist),
                                             "copyRecentTrack:", &AppDelegate::copyRecentTrack);
            row.tag = i;
            row.representedObject = QVariant::fromValue(recent[i]);
            rows.items.push_back(row);
        }
        rows.items.push_back(MenuModelItem::separator());
        rows.items.push_back(
            actions.make(QStringLiteral("Clear History"), "clearRecentlyPlayed", &AppDelegate::clearRecentlyPlayed));
        items.push_back(submenu(QStringLiteral("Recently Played"), std::move(rows)));
    }
    items.push_back(MenuModelItem::separator());

    if (visibility.showPowerMode()) {
        PowerModeManager& power = PowerModeManager::shared();
        const PowerMode effective = power.effectiveMode();
        MenuModel modes;
        for (PowerMode mode : PowerModes::allCases()) {
            MenuModelItem row =
                actions.make(PowerModes::displayName(mode), "setPowerMode:", &AppDelegate::setPowerMode);
            row.representedObject = PowerModes::rawValue(mode);
            row.checked = mode == effective;
            modes.items.push_back(row);
        }
        if (power.systemLowPowerEnabled()) {
            modes.items.push_back(MenuModelItem::separator());
            modes.items.push_back(MenuModelItem::info(QStringLiteral("macOS Low Power Mode is on")));
        }
        modes.items.push_back(MenuModelItem::separator());
        modes.items.push_back(actions.make(QStringLiteral("Power Mode Settings\u2026"), "openPowerModeSettings",
                                           &AppDelegate::openPowerModeSettings));
        items.push_back(
            submenu(QStringLiteral("Power Mode (%1)").arg(PowerModes::displayName(effective)), std::move(modes)));
    }

    if (visibility.showAudioSources()) {
        AudioSourceManager& sources = AudioSourceManager::shared();
        struct Source {
            const char* title;
            const char* raw;
            bool on;
        };
        const Source table[] = {
            {"Apple Music", "appleMusic", sources.includesAppleMusic()},
            {"Spotify", "spotify", sources.includesSpotify()},
            {"System Audio", "systemAudio", sources.includesSystemAudio()},
        };
        MenuModel rows;
        for (const Source& source : table) {
            MenuModelItem row =
                actions.make(QString::fromLatin1(source.title), "toggleAudioSource:", &AppDelegate::toggleAudioSource);
            row.representedObject = QString::fromLatin1(source.raw);
            row.checked = source.on;
            rows.items.push_back(row);
        }
        items.push_back(submenu(QStringLiteral("Audio Sources"), std::move(rows)));
    }

    const bool widgetOn = WidgetManager::shared().isEnabled();
    MenuModelItem widget = actions.make(widgetOn ? QStringLiteral("Hide Widget") : QStringLiteral("Show Widget"),
                                        "toggleWidget", &AppDelegate::toggleWidget);
    widget.checked = widgetOn;
    items.push_back(widget);

    MenuModelItem settings = actions.make(QStringLiteral("Settings\u2026"), "showSettings", &AppDelegate::showSettings);
    settings.keyEquivalent = ClassicMenuBuilder::kSettingsKey;
    items.push_back(settings);
    items.push_back(MenuModelItem::separator());
    MenuModelItem quit = actions.make(QStringLiteral("Quit Orvella"), "quitApp", &AppDelegate::quitApp);
    quit.keyEquivalent = ClassicMenuBuilder::kQuitKey;
    items.push_back(quit);
    return menu;
}
