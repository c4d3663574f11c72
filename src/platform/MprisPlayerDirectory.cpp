#include "platform/MprisPlayerDirectory.h"

#include "platform/MprisPlayerState.h"
#include "platform/ScriptRunner.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <algorithm>

namespace {

const QString kSpotifyName = Mpris::kNamePrefix + QStringLiteral("spotify");
const QString kInstanceMark = QStringLiteral(".instance");

QString firstNamePart(const QString& name)
{
    return name.mid(Mpris::kNamePrefix.size()).section(QLatin1Char('.'), 0, 0).toLower();
}

} // namespace

const QStringList& MprisPlayerDirectory::browserNames()
{
    // Chrome, Brave and the other Chromium builds all register as chromium.
    static const QStringList names{
        QStringLiteral("firefox"),  QStringLiteral("librewolf"), QStringLiteral("waterfox"),
        QStringLiteral("chromium"), QStringLiteral("chrome"),    QStringLiteral("google-chrome"),
        QStringLiteral("brave"),    QStringLiteral("vivaldi"),   QStringLiteral("opera"),
        QStringLiteral("msedge"),   QStringLiteral("epiphany"),  QStringLiteral("falkon"),
        QStringLiteral("qutebrowser"), QStringLiteral("plasma-browser-integration"),
    };
    return names;
}

const QStringList& MprisPlayerDirectory::proxyNames()
{
    static const QStringList names{QStringLiteral("playerctld")};
    return names;
}

QString MprisPlayerDirectory::bundleId(MprisRole role)
{
    return role == MprisRole::spotify ? QStringLiteral("com.spotify.client") : QStringLiteral("com.apple.Music");
}

std::optional<MprisRole> MprisPlayerDirectory::roleForBundleId(const QString& bundleId)
{
    if (bundleId == QLatin1String("com.spotify.client"))
        return MprisRole::spotify;
    if (bundleId == QLatin1String("com.apple.Music"))
        return MprisRole::music;
    return std::nullopt;
}

QString MprisPlayerDirectory::appName(MprisRole role)
{
    return role == MprisRole::spotify ? QStringLiteral("Spotify") : QStringLiteral("Music");
}

MprisPlayerDirectory::MprisPlayerDirectory(const QDBusConnection& bus)
    : bus_(bus)
{
    // Subscribe before listing, so no name can slip between the two.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(onNameOwnerChanged(QString, QString, QString)));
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
            setOwner(name, owner.value());
    }
    remap();
}

std::optional<MprisPlayerDirectory::Player> MprisPlayerDirectory::player(MprisRole role) const
{
    return role == MprisRole::spotify ? spotify_ : music_;
}

bool MprisPlayerDirectory::isSettled() const
{
    return std::all_of(names_.begin(), names_.end(), [](const auto& entry) { return entry.second.identityKnown; });
}

bool MprisPlayerDirectory::isSpotifyName(const QString& name)
{
    return name == kSpotifyName || name.startsWith(kSpotifyName + kInstanceMark);
}

bool MprisPlayerDirectory::mayBeMusic(const QString& name)
{
    if (isSpotifyName(name))
        return false;
    const QString part = firstNamePart(name);
    return !browserNames().contains(part) && !proxyNames().contains(part);
}

void MprisPlayerDirectory::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(Mpris::kNamePrefix))
        return;
    setOwner(name, newOwner);
    remap();
}

void MprisPlayerDirectory::setOwner(const QString& name, const QString& owner)
{
    if (owner.isEmpty()) {
        names_.erase(name);
        return;
    }
    auto found = names_.find(name);
    if (found != names_.end() && found->second.owner == owner)
        return;
    Entry entry;
    entry.owner = owner;
    // Only a possible Music player needs its Identity.
    entry.identityKnown = !mayBeMusic(name);
    names_[name] = entry;
    if (!entry.identityKnown)
        lookUpIdentity(name, owner);
}

void MprisPlayerDirectory::lookUpIdentity(const QString& name, const QString& owner)
{
    QDBusMessage message = QDBusMessage::createMethodCall(owner, Mpris::kPath, Mpris::kPropertiesInterface,
                                                          QStringLiteral("Get"));
    message.setArguments({Mpris::kRootInterface, QStringLiteral("Identity")});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, ScriptRunner::kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, owner](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        auto found = names_.find(name);
        if (found == names_.end() || found->second.owner != owner)
            return; // the name has changed hands since
        const QDBusPendingReply<QDBusVariant> reply = *done;
        // An Identity that cannot be read is not Spotify's.
        const auto identity = reply.isValid() ? Mpris::textOf(reply.value().variant()) : std::nullopt;
        found->second.identityKnown = true;
        found->second.identityIsSpotify =
            identity && identity->trimmed().compare(QLatin1String("Spotify"), Qt::CaseInsensitive) == 0;
        remap();
    });
}

void MprisPlayerDirectory::remap()
{
    std::optional<Player> spotify;
    std::optional<Player> music;
    bool musicUndecided = false;
    for (const auto& [name, entry] : names_) {
        if (!spotify && isSpotifyName(name))
            spotify = Player{name, entry.owner};
        if (!music && !musicUndecided && mayBeMusic(name)) {
            if (!entry.identityKnown)
                musicUndecided = true;
            else if (!entry.identityIsSpotify)
                music = Player{name, entry.owner};
        }
    }
    // Until an earlier name's Identity is read, Music stays what it was (while
    // that player is still there), so it does not flap between two players.
    if (musicUndecided) {
        const auto kept = music_ ? names_.find(music_->busName) : names_.end();
        music = kept != names_.end() && kept->second.owner == music_->owner ? music_ : std::nullopt;
    }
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
