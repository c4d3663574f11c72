#include "app/LiquidGlassMenuBuilder.h"

#include "app/AppDelegate.h"
#include "app/ClassicMenuBuilder.h"
#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "audio/PowerModeSettingsWindowController.h"
#include "library/AnalyticsManager.h"
#include "library/AudioDeviceManager.h"
#include "library/LaunchAtLogin.h"
#include "library/ListeningStats.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/NowPlayingService.h"
#include "online/SpotifyAPI.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/WidgetManager.h"
#include "windows/SettingsWindowController.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>

namespace {

using Item = OrvellaMenuItem;
using Player = NowPlayingService::Player;

Item header(const QString& title, const QString& subtitle) { return Item(Item::Header{title, subtitle}); }
Item info(const QString& title) { return Item(Item::Info{title}); }
Item separator() { return Item(Item::Separator{}); }

Item action(const QString& title, std::optional<QString> icon, std::function<void()> handler)
{
    return Item(Item::Action{title, std::move(icon), std::move(handler)});
}

Item toggle(const QString& title, std::optional<QString> icon, bool isOn, std::function<void()> handler)
{
    return Item(Item::Toggle{title, std::move(icon), isOn, std::move(handler)});
}

Item submenu(const QString& title, std::optional<QString> icon, std::vector<Item> children)
{
    return Item(Item::Submenu{title, std::move(icon), std::move(children)});
}

// A handler that calls the delegate while it lives.
std::function<void()> onDelegate(AppDelegate& delegate, std::function<void(AppDelegate&)> call)
{
    QPointer<AppDelegate> weak(&delegate);
    return [weak, call = std::move(call)] {
        if (weak)
            call(*weak);
    };
}

std::optional<QString> none() { return std::nullopt; }

void addNowPlaying(std::vector<Item>& items, AppDelegate& delegate)
{
    NowPlayingService& service = delegate.service();
    MenuVisibilityManager& visibility = MenuVisibilityManager::shared();

    items.push_back(header(service.title(), service.artist().isEmpty() ? service.album() : service.artist()));
    items.push_back(separator());
    items.push_back(action(QStringLiteral("Now Playing\u2026"), QStringLiteral("rectangle.expand.vertical"),
                           onDelegate(delegate, [](AppDelegate& d) { d.togglePreview(); })));
    items.push_back(action(service.activePlayer() == Player::spotify ? QStringLiteral("Open in Spotify")
                                                                     : QStringLiteral("Open in Music App"),
                           QStringLiteral("arrow.up.right.square"),
                           onDelegate(delegate, [](AppDelegate& d) { d.service().openInApp(); })));
    items.push_back(action(QStringLiteral("Copy Song Link"), QStringLiteral("link"),
                           onDelegate(delegate, [](AppDelegate& d) { d.service().copySongLink(); })));

    if (service.supportsLoveAction() && visibility.showReactions()) {
        if (service.supportsDislikeAction()) {
            const NowPlayingService::TrackReaction reaction = service.currentTrackReaction();
            const bool loved = reaction.loved;
            items.push_back(toggle(loved ? QStringLiteral("Loved") : QStringLiteral("Love Track"),
                                   loved ? QStringLiteral("heart.fill") : QStringLiteral("heart"), loved,
                                   onDelegate(delegate, [loved](AppDelegate& d) {
                                       if (loved)
                                           d.service().runScriptIfMusic(NowPlayingService::MusicStatement::clearLoved);
                                       else
                                           d.service().loveCurrentTrack();
                                   })));
            const bool disliked = reaction.disliked;
            items.push_back(
                toggle(disliked ? QStringLiteral("Suggesting Less") : QStringLiteral("Suggest Less Like This"),
                       disliked ? QStringLiteral("hand.thumbsdown.fill") : QStringLiteral("hand.thumbsdown"), disliked,
                       onDelegate(delegate, [disliked](AppDelegate& d) {
                           if (disliked)
                               d.service().runScriptIfMusic(NowPlayingService::MusicStatement::clearDisliked);
                           else
                               d.service().dislikeCurrentTrack();
                       })));
        } else {
            items.push_back(toggle(QStringLiteral("Save to Liked Songs"), QStringLiteral("heart"), false,
                                   onDelegate(delegate, [](AppDelegate& d) { d.service().loveCurrentTrack(); })));
        }
    }

    const QList<NowPlayingService::UpNextTrack> upNext = service.upNextTracks(NowPlayingService::kDefaultUpNextLimit);
    const bool waitingForQueue =
        upNext.isEmpty() && service.activePlayer() == Player::spotify && SpotifyAuthManager::shared().isAuthorized();
    if (visibility.showUpNext() && (!upNext.isEmpty() || waitingForQueue)) {
        std::vector<Item> children;
        if (upNext.isEmpty()) {
            SpotifyAPI::shared().refreshQueueAsync();
            children.push_back(info(QStringLiteral("Loading\u2026")));
        }
        for (const NowPlayingService::UpNextTrack& track : upNext) {
            const qint64 index = track.playlistIndex;
            children.push_back(
                action(ClassicMenuBuilder::trackTitle(track.title, track.artist), none(),
                       onDelegate(delegate, [index](AppDelegate& d) { d.service().playUpNextTrack(index); })));
        }
        items.push_back(submenu(QStringLiteral("Up Next"), QStringLiteral("list.bullet"), std::move(children)));
    }
    items.push_back(separator());
}

} // namespace

std::vector<OrvellaMenuItem> LiquidGlassMenuBuilder::build(AppDelegate& delegate)
{
    NowPlayingService& service = delegate.service();
    MenuVisibilityManager& visibility = MenuVisibilityManager::shared();
    std::vector<Item> items;

    if (service.title() != ClassicMenuBuilder::kNotPlaying)
        addNowPlaying(items, delegate);

    std::vector<Item> sleep;
    for (int minutes : ClassicMenuBuilder::kSleepTimerMinutes)
        sleep.push_back(
            action(QStringLiteral("%1 minutes").arg(minutes), none(),
                   onDelegate(delegate, [minutes](AppDelegate& d) { d.service().setSleepTimer(minutes); })));
    sleep.push_back(separator());
    if (const std::optional<double> remaining = service.sleepTimerRemaining())
        sleep.push_back(action(ClassicMenuBuilder::cancelTimerTitle(*remaining), QStringLiteral("xmark.circle"),
                               onDelegate(delegate, [](AppDelegate& d) { d.service().cancelSleepTimer(); })));
    else
        sleep.push_back(info(QStringLiteral("No timer active")));
    items.push_back(submenu(QStringLiteral("Sleep Timer"), QStringLiteral("moon.zzz"), std::move(sleep)));

    std::vector<Item> output;
    AudioDeviceManager& devices = delegate.audioManager();
    const std::uint32_t current = devices.currentOutputDevice();
    for (const AudioOutputDevice& device : devices.outputDevices()) {
        const std::uint32_t id = device.id;
        output.push_back(toggle(device.name, none(), id == current,
                                onDelegate(delegate, [id](AppDelegate& d) { d.audioManager().setOutputDevice(id); })));
    }
    items.push_back(submenu(QStringLiteral("Audio Output"), QStringLiteral("speaker.wave.2"), std::move(output)));
    items.push_back(separator());

    if (visibility.showAudioSources()) {
        AudioSourceManager& sources = AudioSourceManager::shared();
        auto flip = [&sources](AudioSources source) { return [&sources, source] { sources.toggle(source); }; };
        std::vector<Item> rows;
        rows.push_back(toggle(QStringLiteral("Apple Music"), none(), sources.includesAppleMusic(),
                              flip(AudioSources::appleMusic())));
        rows.push_back(
            toggle(QStringLiteral("Spotify"), none(), sources.includesSpotify(), flip(AudioSources::spotify())));
        rows.push_back(toggle(QStringLiteral("System Audio"), none(), sources.includesSystemAudio(),
                              flip(AudioSources::systemAudio())));
        items.push_back(
            submenu(QStringLiteral("Audio Sources"), QStringLiteral("dot.radiowaves.left.and.right"), std::move(rows)));
    }
    items.push_back(separator());

    if (visibility.showListeningStats()) {
        ListeningStats& stats = service.stats();
        std::vector<Item> rows;
        rows.push_back(info(QStringLiteral("Today: ") + ListeningStats::formatTime(stats.todayListeningTime())));
        rows.push_back(info(QStringLiteral("This Week: ") + ListeningStats::formatTime(stats.weekListeningTime())));
        rows.push_back(info(ClassicMenuBuilder::streakText(stats.currentStreak())));
        const QList<ListeningStats::ArtistTime> top = stats.topArtists(5);
        if (!top.isEmpty()) {
            rows.push_back(separator());
            for (qsizetype i = 0; i < top.size(); ++i)
                rows.push_back(info(QStringLiteral("%1. %2 (%3)")
                                        .arg(i + 1)
                                        .arg(top[i].name, ListeningStats::formatTime(top[i].seconds))));
        }
        items.push_back(submenu(QStringLiteral("Listening Stats"), QStringLiteral("chart.bar"), std::move(rows)));
    }

    const QList<PlayedTrack>& recent = RecentlyPlayedManager::shared().tracks();
    if (visibility.showRecentlyPlayed() && !recent.isEmpty()) {
        std::vector<Item> rows;
        for (qsizetype i = 0; i < recent.size(); ++i) {
            MenuModelItem sender;
            sender.tag = i;
            sender.representedObject = QVariant::fromValue(recent[i]);
            rows.push_back(action(ClassicMenuBuilder::trackTitle(recent[i].title, recent[i].artist), none(),
                                  onDelegate(delegate, [sender](AppDelegate& d) { d.copyRecentTrack(sender); })));
        }
        rows.push_back(separator());
        rows.push_back(action(QStringLiteral("Clear History"), QStringLiteral("trash"),
                              onDelegate(delegate, [](AppDelegate&) { RecentlyPlayedManager::shared().clear(); })));
        items.push_back(
            submenu(QStringLiteral("Recently Played"), QStringLiteral("clock.arrow.circlepath"), std::move(rows)));
    }
    items.push_back(separator());

    items.push_back(toggle(QStringLiteral("Launch at Login"), QStringLiteral("power"), LaunchAtLogin::isEnabled(),
                           [] { LaunchAtLogin::setEnabled(!LaunchAtLogin::isEnabled()); }));
    items.push_back(toggle(QStringLiteral("Send Anonymous Usage Data"), QStringLiteral("chart.line.uptrend.xyaxis"),
                           !AnalyticsManager::shared().isOptedOut(), [] {
                               AnalyticsManager& analytics = AnalyticsManager::shared();
                               analytics.setOptedOut(!analytics.isOptedOut());
                           }));
    items.push_back(
        toggle(QStringLiteral("Live Visualizer"), QStringLiteral("waveform"), AudioBridge::shared().isEnabled(), [] {
            AudioBridge& bridge = AudioBridge::shared();
            bridge.setEnabled(!bridge.isEnabled());
        }));

    if (visibility.showPowerMode()) {
        PowerModeManager& power = PowerModeManager::shared();
        const PowerMode effective = power.effectiveMode();
        std::vector<Item> rows;
        for (PowerMode mode : PowerModes::allCases())
            rows.push_back(toggle(PowerModes::displayName(mode), none(), mode == effective,
                                  [&power, mode] { power.setManualMode(mode); }));
        if (power.systemLowPowerEnabled()) {
            rows.push_back(separator());
            rows.push_back(info(QStringLiteral("macOS Low Power Mode is on")));
        }
        rows.push_back(separator());
        rows.push_back(action(QStringLiteral("Power Mode Settings\u2026"), QStringLiteral("gear"),
                              [] { PowerModeSettingsWindowController::show(); }));
        items.push_back(submenu(QStringLiteral("Power Mode (%1)").arg(PowerModes::displayName(effective)),
                                QStringLiteral("bolt"), std::move(rows)));
    }

    WidgetManager& widget = WidgetManager::shared();
    items.push_back(toggle(widget.isEnabled() ? QStringLiteral("Hide Widget") : QStringLiteral("Show Widget"),
                           QStringLiteral("rectangle.on.rectangle"), widget.isEnabled(),
                           [&widget] { widget.setEnabled(!widget.isEnabled()); }));
    items.push_back(action(QStringLiteral("Settings\u2026"), QStringLiteral("slider.horizontal.3"),
                           [] { SettingsWindowController::shared().show(); }));
    items.push_back(separator());
    items.push_back(
        action(QStringLiteral("Quit Orvella"), QStringLiteral("xmark.circle"), [] { QCoreApplication::quit(); }));
    return items;
}
