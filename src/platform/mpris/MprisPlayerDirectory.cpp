#include "platform/mpris/MprisPlayerDirectory.h"

#include "platform/ScriptRunner.h"
#include "platform/mpris/MprisPlayerState.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace {

const QString kSpotifyName = Mpris::kNamePrefix + QStringLiteral("spotify");
const QString kInstanceMark = QStringLiteral(".instance");
const QString kDaemon = QStringLiteral("org.freedesktop.DBus");
const QString kPlaybackStatus = QStringLiteral("PlaybackStatus");
constexpr qint64 kPlayingRecency = qint64(1) << 62;

QString firstNamePart(const QString& name)
{
    return name.mid(Mpris::kNamePrefix.size()).section(QLatin1Char('.'), 0, 0).toLower();
}

QDBusMessage propertyRequest(const QString& owner, const QString& interface, const QString& property)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(owner, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("Get"));
    message.setArguments({interface, property});
    return message;
}

std::optional<QVariant> firstArgument(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first();
}

} // namespace

const QStringList& MprisPlayerDirectory::browserNames()
{
    // Chrome, Brave and the other Chromium builds all register as chromium.
    static const QStringList names{
        QStringLiteral("firefox"),     QStringLiteral("librewolf"),
        QStringLiteral("waterfox"),    QStringLiteral("chromium"),
        QStringLiteral("chrome"),      QStringLiteral("google-chrome"),
        QStringLiteral("brave"),       QStringLiteral("vivaldi"),
        QStringLiteral("opera"),       QStringLiteral("msedge"),
        QStringLiteral("epiphany"),    QStringLiteral("falkon"),
        QStringLiteral("qutebrowser"), QStringLiteral("plasma-browser-integration"),
    };
    return names;
}

const QStringList& MprisPlayerDirectory::proxyNames()
{
    // They show other players (or a phone's, or MPD's) a second time.
    static const QStringList names{
        QStringLiteral("playerctld"), QStringLiteral("kdeconnect"), QStringLiteral("mpris-proxy"),
        QStringLiteral("mpd"),        QStringLiteral("mpdris2"),
    };
    return names;
}

QString MprisPlayerDirectory::bundleId(MprisRole role) { return PlayerApps::bundleId(role); }

std::optional<MprisRole> MprisPlayerDirectory::roleForBundleId(const QString& bundleId)
{
    return PlayerApps::fromBundleId(bundleId);
}

QString MprisPlayerDirectory::appName(MprisRole role) { return PlayerApps::appName(role); }

qint64 MprisPlayerDirectory::Entry::recency() const { return playing ? kPlayingRecency + startedAt : stoppedAt; }

MprisPlayerDirectory::MprisPlayerDirectory(const QDBusConnection& bus)
    : bus_(bus)
{
    // Subscribe before listing, so no name or change can slip between the two.
    bus_.connect(kDaemon, QStringLiteral("/org/freedesktop/DBus"), kDaemon, QStringLiteral("NameOwnerChanged"), this,
                 SLOT(onNameOwnerChanged(QString, QString, QString)));
    // Play-state changes are listened to per player (listen()), and only
    // from those that can take a role or that the browser commands need.
    QDBusConnectionInterface* daemon = bus_.interface();
    if (!daemon)
        return;
    const QDBusReply<QStringList> names = daemon->registeredServiceNames();
    if (!names.isValid())
        return;
    for (const QString& name : names.value()) {
        if (!name.startsWith(Mpris::kNamePrefix))
            continue;
        const QDBusReply<QString> owner = daemon->serviceOwner(name);
        if (owner.isValid())
            setOwner(name, owner.value(), true);
    }
    remap();
}

std::optional<MprisPlayerDirectory::Player> MprisPlayerDirectory::player(MprisRole role) const
{
    return role == MprisRole::spotify ? spotify_ : music_;
}

QList<MprisPlayerDirectory::BrowserPlayer> MprisPlayerDirectory::browserPlayers() const
{
    std::vector<std::pair<qint64, BrowserPlayer>> found;
    for (const auto& [name, entry] : names_) {
        if (entry.kind == Kind::browser && entry.decided())
            found.push_back({entry.recency(), BrowserPlayer{name, entry.owner, entry.pid}});
    }
    // Stable: equals stay in bus-name order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<BrowserPlayer> players;
    for (const auto& item : found)
        players.append(item.second);
    return players;
}

bool MprisPlayerDirectory::isSettled() const
{
    return std::all_of(names_.begin(), names_.end(), [](const auto& entry) { return entry.second.decided(); });
}

bool MprisPlayerDirectory::isSpotifyName(const QString& name)
{
    return name == kSpotifyName || name.startsWith(kSpotifyName + kInstanceMark);
}

MprisPlayerDirectory::Kind MprisPlayerDirectory::kindOf(const QString& name)
{
    if (isSpotifyName(name))
        return Kind::spotify;
    const QString part = firstNamePart(name);
    if (browserNames().contains(part))
        return Kind::browser;
    if (proxyNames().contains(part))
        return Kind::other;
    return Kind::candidate;
}

void MprisPlayerDirectory::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(Mpris::kNamePrefix))
        return;
    setOwner(name, newOwner, false);
    remap();
}

void MprisPlayerDirectory::listen(const QString& owner)
{
    // The bus then sends only this connection's changes, not every player's.
    if (listening_[owner]++ == 0)
        bus_.connect(owner, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QDBusMessage)));
}

void MprisPlayerDirectory::unlisten(const QString& owner)
{
    auto found = listening_.find(owner);
    if (found == listening_.end() || --found->second > 0)
        return;
    listening_.erase(found);
    bus_.disconnect(owner, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onPropertiesChanged(QDBusMessage)));
}

bool MprisPlayerDirectory::isListenedTo(Kind kind) { return kind == Kind::candidate || kind == Kind::browser; }

std::optional<QString> MprisPlayerDirectory::changedStatus(const QVariant& changed, bool* carried)
{
    // Only the play state is read; a track's metadata is skipped unread.
    *carried = false;
    if (changed.metaType() != QMetaType::fromType<QDBusArgument>()) {
        const QVariantMap map = Mpris::mapOf(changed);
        *carried = map.contains(kPlaybackStatus);
        return *carried ? Mpris::textOf(map.value(kPlaybackStatus)) : std::nullopt;
    }
    const QDBusArgument argument = changed.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return std::nullopt;
    std::optional<QString> status;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QString key;
        QDBusVariant value;
        argument >> key >> value;
        argument.endMapEntry();
        if (key == kPlaybackStatus) {
            *carried = true;
            status = Mpris::textOf(value.variant());
        }
    }
    argument.endMap();
    return status;
}

void MprisPlayerDirectory::onPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || Mpris::textOf(arguments.at(0)) != Mpris::kPlayerInterface)
        return;
    bool carried = false;
    const std::optional<QString> status = changedStatus(arguments.at(1), &carried);
    QStringList invalidated;
    if (!carried && arguments.size() > 2 && arguments.at(2).metaType() == QMetaType::fromType<QStringList>())
        invalidated = arguments.at(2).toStringList();
    if (!carried && !invalidated.contains(kPlaybackStatus))
        return;
    bool touched = false;
    for (auto& [name, entry] : names_) {
        // Only the name's owner speaks for it.
        if (entry.owner != message.service() || (entry.kind != Kind::candidate && entry.kind != Kind::browser))
            continue;
        if (carried) {
            applyStatus(entry, status);
            touched = true;
        } else {
            lookUpStatus(name, entry.owner);
        }
    }
    if (touched) {
        changeSender_ = message.service();
        remap();
        changeSender_.clear();
    }
}

void MprisPlayerDirectory::setOwner(const QString& name, const QString& owner, bool atStart)
{
    auto found = names_.find(name);
    if (found != names_.end() && found->second.owner == owner)
        return;
    if (found != names_.end() && isListenedTo(found->second.kind))
        unlisten(found->second.owner);
    if (owner.isEmpty()) {
        names_.erase(name);
        return;
    }
    Entry entry;
    entry.owner = owner;
    entry.kind = kindOf(name);
    entry.seenAtStart = atStart;
    entry.identityKnown = entry.kind != Kind::candidate;
    entry.statusKnown = entry.kind != Kind::candidate && entry.kind != Kind::browser;
    entry.pidKnown = entry.kind != Kind::browser;
    names_[name] = entry;
    // Before the first read of its state, so no change slips between the two.
    if (isListenedTo(entry.kind))
        listen(owner);
    if (!entry.identityKnown)
        lookUpIdentity(name, owner);
    if (!entry.statusKnown)
        lookUpStatus(name, owner);
    if (!entry.pidKnown)
        lookUpPid(name, owner);
}

template <typename Done>
void MprisPlayerDirectory::whenAnswered(const QDBusMessage& request, const QString& name, const QString& owner,
                                        Done done)
{
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(request, ScriptRunner::kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, owner, done](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                auto found = names_.find(name);
                if (found == names_.end() || found->second.owner != owner)
                    return; // the name has changed hands since
                done(found->second, answered->reply());
                remap();
            });
}

void MprisPlayerDirectory::lookUpIdentity(const QString& name, const QString& owner)
{
    whenAnswered(propertyRequest(owner, Mpris::kRootInterface, QStringLiteral("Identity")), name, owner,
                 [](Entry& entry, const QDBusMessage& reply) {
                     // An Identity that cannot be read is not Spotify's.
                     const auto value = firstArgument(reply);
                     const auto identity = value ? Mpris::textOf(*value) : std::nullopt;
                     entry.identityKnown = true;
                     entry.identityIsSpotify =
                         identity && identity->trimmed().compare(QLatin1String("Spotify"), Qt::CaseInsensitive) == 0;
                 });
}

void MprisPlayerDirectory::lookUpStatus(const QString& name, const QString& owner)
{
    whenAnswered(propertyRequest(owner, Mpris::kPlayerInterface, kPlaybackStatus), name, owner,
                 [this](Entry& entry, const QDBusMessage& reply) {
                     // A state that cannot be read is not playing.
                     const auto value = firstArgument(reply);
                     applyStatus(entry, value ? Mpris::textOf(*value) : std::nullopt);
                 });
}

void MprisPlayerDirectory::lookUpPid(const QString& name, const QString& owner)
{
    QDBusMessage request = QDBusMessage::createMethodCall(kDaemon, QStringLiteral("/org/freedesktop/DBus"), kDaemon,
                                                          QStringLiteral("GetConnectionUnixProcessID"));
    request.setArguments({owner});
    whenAnswered(request, name, owner, [](Entry& entry, const QDBusMessage& reply) {
        const auto value = firstArgument(reply);
        const auto pid = value ? Mpris::integerOf(*value) : std::nullopt;
        entry.pidKnown = true;
        entry.pid = pid && *pid > 0 ? *pid : 0;
    });
}

void MprisPlayerDirectory::applyStatus(Entry& entry, const std::optional<QString>& status)
{
    const bool playing = status == QStringLiteral("Playing");
    const bool first = !entry.statusKnown;
    entry.statusKnown = true;
    if (playing && !entry.playing)
        // Those already playing when we first looked count below every later start.
        entry.startedAt = first && entry.seenAtStart ? 0 : ++events_;
    else if (!playing && entry.playing)
        entry.stoppedAt = ++events_;
    entry.playing = playing;
}

void MprisPlayerDirectory::remap()
{
    std::optional<Player> spotify;
    const Entry* best = nullptr;
    QString bestName;
    bool anyPlaying = false;
    bool undecided = false;
    for (const auto& [name, entry] : names_) {
        if (!spotify && entry.kind == Kind::spotify)
            spotify = Player{name, entry.owner};
        if (entry.kind != Kind::candidate)
            continue;
        if (!entry.decided()) {
            undecided = true;
            continue;
        }
        if (entry.identityIsSpotify)
            continue;
        anyPlaying = anyPlaying || entry.playing;
        // Strictly newer only, so equals go to the first in name order.
        if (!best || entry.recency() > best->recency()) {
            best = &entry;
            bestName = name;
        }
    }
    std::optional<Player> kept;
    if (music_) {
        const auto current = names_.find(music_->busName);
        if (current != names_.end() && current->second.owner == music_->owner && current->second.decided()
            && !current->second.identityIsSpotify)
            kept = music_;
    }
    std::optional<Player> music;
    // While a player's Identity or state is still being read, Music stays
    // what it was, so it does not flap between two players.
    if (undecided || (!anyPlaying && kept))
        music = kept;
    else if (best)
        music = Player{bestName, best->owner};

    const auto announce = [this](MprisRole role, std::optional<Player>& current, const std::optional<Player>& next) {
        const QString before = current ? current->owner : QString();
        const QString after = next ? next->owner : QString();
        const bool sameName = (current ? current->busName : QString()) == (next ? next->busName : QString());
        if (before == after && sameName)
            return;
        current = next;
        Q_EMIT playerChanged(role, before, after);
    };
    announce(MprisRole::spotify, spotify_, spotify);
    announce(MprisRole::music, music_, music);
}
