#include "support/FakeMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaType>

#include <atomic>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QString nextConnectionName(const QString& kind)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-mpris-%1-%2").arg(kind).arg(++counter);
}

QString argumentText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

class FakeMprisPlayer::Object final : public QDBusVirtualObject {
public:
    explicit Object(FakeMprisPlayer& player)
        : player_(player)
    {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.mpris.MediaPlayer2\"/>"
                              "<interface name=\"org.mpris.MediaPlayer2.Player\"/>"
                              "<interface name=\"org.mpris.MediaPlayer2.TrackList\"/>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        return player_.handle(message, connection);
    }

private:
    FakeMprisPlayer& player_;
};

FakeMprisPlayer::FakeMprisPlayer(const QString& busAddress, const QString& busName, const QString& identity)
    : address_(busAddress)
    , busName_(busName)
    , connectionName_(nextConnectionName(QStringLiteral("player")))
    , identity_(identity)
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
    for (const char* name : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek", "CanControl", "CanRaise"})
        capabilities_.insert(QString::fromLatin1(name), true);
    object_ = std::make_unique<Object>(*this);
    thread_.start();
    object_->moveToThread(&thread_);
    QDBusConnection connection = QDBusConnection::connectToBus(address_, connectionName_);
    registered_ = connection.isConnected()
        && connection.registerVirtualObject(kPath, object_.get(), QDBusConnection::SingleNode)
        && connection.registerService(busName_);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    {
        QDBusConnection connection(connectionName_);
        connection.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(connectionName_);
    if (!impostorName_.isEmpty())
        QDBusConnection::disconnectFromBus(impostorName_);
    thread_.quit();
    thread_.wait();
}

QString FakeMprisPlayer::uniqueName() const { return QDBusConnection(connectionName_).baseService(); }

QVariantMap FakeMprisPlayer::metadataOf(const Track& track)
{
    QVariantMap metadata;
    if (!track.id.isEmpty())
        metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(track.id)));
    if (!track.title.isNull())
        metadata.insert(QStringLiteral("xesam:title"), track.title);
    metadata.insert(QStringLiteral("xesam:artist"), track.artists);
    metadata.insert(QStringLiteral("xesam:album"), track.album);
    metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(track.lengthUs));
    if (!track.artUrl.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    return metadata;
}

QVariantMap FakeMprisPlayer::currentMetadataLocked() const { return rawMetadata_ ? *rawMetadata_ : metadataOf(track_); }

QVariantMap FakeMprisPlayer::propertiesLocked(const QString& interface) const
{
    QVariantMap properties;
    if (interface == kRoot) {
        properties.insert(QStringLiteral("Identity"), identity_);
        properties.insert(QStringLiteral("CanQuit"), false);
        properties.insert(QStringLiteral("CanRaise"), capabilities_.value(QStringLiteral("CanRaise")));
        properties.insert(QStringLiteral("HasTrackList"), trackList_.has_value());
        properties.insert(QStringLiteral("SupportedUriSchemes"), QStringList());
        properties.insert(QStringLiteral("SupportedMimeTypes"), QStringList());
    } else if (interface == kPlayer) {
        properties.insert(QStringLiteral("PlaybackStatus"), status_);
        properties.insert(QStringLiteral("Metadata"), currentMetadataLocked());
        if (!positionMissing_)
            properties.insert(QStringLiteral("Position"),
                              QVariant::fromValue(positionStuck_ ? qint64(0) : positionUs_));
        properties.insert(QStringLiteral("Rate"), rate_);
        properties.insert(QStringLiteral("Volume"), 1.0);
        for (auto it = capabilities_.cbegin(); it != capabilities_.cend(); ++it)
            if (it.key() != QLatin1String("CanRaise"))
                properties.insert(it.key(), it.value());
    } else if (interface == kTrackList && trackList_) {
        QList<QDBusObjectPath> ids;
        for (const Track& track : *trackList_)
            ids.append(QDBusObjectPath(track.id));
        properties.insert(QStringLiteral("Tracks"), QVariant::fromValue(ids));
        properties.insert(QStringLiteral("CanEditTracks"), false);
    }
    return properties;
}

bool FakeMprisPlayer::handle(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    QStringList changed;
    QList<QDBusMessage> signalsToSend;
    QDBusMessage reply;
    {
        std::lock_guard lock(mutex_);
        if (hung_) {
            ++unanswered_;
            unansweredChanged_.notify_all();
            return true; // taken, never answered
        }
        if (interface == kProperties) {
            const QString target = args.value(0).toString();
            const QVariantMap properties = propertiesLocked(target);
            if (member == QLatin1String("GetAll")) {
                reply = message.createReply(QVariant::fromValue(properties));
            } else if (member == QLatin1String("Get") && properties.contains(args.value(1).toString())) {
                reply =
                    message.createReply(QVariant::fromValue(QDBusVariant(properties.value(args.value(1).toString()))));
            } else {
                reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                                 QStringLiteral("no such property"));
            }
        } else if (interface == kRoot || interface == kPlayer || (interface == kTrackList && trackList_)) {
            QStringList words{member};
            for (const QVariant& arg : args)
                words.append(argumentText(arg));
            if (member != QLatin1String("GetTracksMetadata"))
                calls_.append(words.join(QLatin1Char(' ')));
            reply = message.createReply();
            const auto moveTo = [&](const Track& track) {
                track_ = track;
                rawMetadata_.reset();
                positionUs_ = 0;
                changed.append(QStringLiteral("Metadata"));
            };
            const auto seeked = [&] {
                QDBusMessage signal = QDBusMessage::createSignal(kPath, kPlayer, QStringLiteral("Seeked"));
                signal.setArguments({QVariant::fromValue(positionUs_)});
                signalsToSend.append(signal);
            };
            if (member == QLatin1String("PlayPause")) {
                status_ = status_ == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
                changed.append(QStringLiteral("PlaybackStatus"));
            } else if (member == QLatin1String("Play") || member == QLatin1String("Pause")
                       || member == QLatin1String("Stop")) {
                status_ = member == QLatin1String("Play") ? QStringLiteral("Playing")
                    : member == QLatin1String("Pause")    ? QStringLiteral("Paused")
                                                          : QStringLiteral("Stopped");
                changed.append(QStringLiteral("PlaybackStatus"));
            } else if ((member == QLatin1String("Next") || member == QLatin1String("Previous")) && trackList_) {
                qsizetype at = 0;
                while (at < trackList_->size() && trackList_->at(at).id != track_.id)
                    ++at;
                const qsizetype to = member == QLatin1String("Next") ? at + 1 : at - 1;
                if (to >= 0 && to < trackList_->size())
                    moveTo(trackList_->at(to));
            } else if (member == QLatin1String("GoTo") && trackList_) {
                for (const Track& track : *trackList_)
                    if (track.id == argumentText(args.value(0)))
                        moveTo(track);
            } else if (member == QLatin1String("SetPosition")) {
                if (argumentText(args.value(0)) == track_.id) {
                    positionUs_ = args.value(1).toLongLong();
                    seeked();
                }
            } else if (member == QLatin1String("Seek")) {
                positionUs_ = std::max<qint64>(0, positionUs_ + args.value(0).toLongLong());
                seeked();
            } else if (member == QLatin1String("GetTracksMetadata")) {
                QList<QVariantMap> list;
                const QVariant wanted = args.value(0);
                QStringList ids;
                if (wanted.metaType() == QMetaType::fromType<QDBusArgument>())
                    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(wanted))
                        ids.append(path.path());
                for (const Track& track : *trackList_)
                    if (ids.contains(track.id))
                        list.append(metadataOf(track));
                reply = message.createReply(QVariant::fromValue(list));
            }
        } else {
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                             QStringLiteral("no such method"));
        }
    }
    connection.send(reply);
    for (const QDBusMessage& signal : signalsToSend)
        connection.send(signal);
    announce(changed);
    return true;
}

void FakeMprisPlayer::announce(const QStringList& properties)
{
    if (properties.isEmpty())
        return;
    QVariantMap changed;
    {
        std::lock_guard lock(mutex_);
        const QVariantMap all = propertiesLocked(kPlayer);
        for (const QString& name : properties)
            changed.insert(name, all.value(name));
    }
    sendChange(changed);
}

void FakeMprisPlayer::sendFrom(QDBusConnection connection, const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    signal.setArguments({kPlayer, QVariant::fromValue(changed), QVariant::fromValue(QStringList())});
    connection.send(signal);
}

void FakeMprisPlayer::sendChange(const QVariantMap& changed) { sendFrom(QDBusConnection(connectionName_), changed); }

void FakeMprisPlayer::sendImpersonatedChange(const QVariantMap& changed)
{
    if (impostorName_.isEmpty()) {
        impostorName_ = nextConnectionName(QStringLiteral("impostor"));
        QDBusConnection::connectToBus(address_, impostorName_);
    }
    sendFrom(QDBusConnection(impostorName_), changed);
}

void FakeMprisPlayer::setTrack(const Track& track)
{
    {
        std::lock_guard lock(mutex_);
        track_ = track;
        rawMetadata_.reset();
    }
    announce({QStringLiteral("Metadata")});
}

void FakeMprisPlayer::setRawMetadata(const QVariantMap& metadata)
{
    {
        std::lock_guard lock(mutex_);
        rawMetadata_ = metadata;
    }
    announce({QStringLiteral("Metadata")});
}

void FakeMprisPlayer::setStatus(const QString& status)
{
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    announce({QStringLiteral("PlaybackStatus")});
}

void FakeMprisPlayer::setPositionUs(qint64 us)
{
    std::lock_guard lock(mutex_);
    positionUs_ = us;
}

void FakeMprisPlayer::setPositionStuck(bool stuck)
{
    std::lock_guard lock(mutex_);
    positionStuck_ = stuck;
}

void FakeMprisPlayer::setPositionMissing(bool missing)
{
    std::lock_guard lock(mutex_);
    positionMissing_ = missing;
}

void FakeMprisPlayer::setRate(double rate)
{
    std::lock_guard lock(mutex_);
    rate_ = rate;
}

void FakeMprisPlayer::setCapability(const QString& name, bool can)
{
    std::lock_guard lock(mutex_);
    capabilities_.insert(name, can);
}

void FakeMprisPlayer::setTrackList(const QList<Track>& tracks)
{
    std::lock_guard lock(mutex_);
    trackList_ = tracks;
}

void FakeMprisPlayer::setHung(bool hung)
{
    std::lock_guard lock(mutex_);
    hung_ = hung;
}

void FakeMprisPlayer::quit()
{
    QDBusConnection(connectionName_).unregisterService(busName_);
    registered_ = false;
}

void FakeMprisPlayer::vanish()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    registered_ = false;
}

bool FakeMprisPlayer::waitForUnansweredCall(std::chrono::milliseconds deadline)
{
    std::unique_lock lock(mutex_);
    return unansweredChanged_.wait_for(lock, deadline, [this] { return unanswered_ > 0; });
}

QStringList FakeMprisPlayer::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

QString FakeMprisPlayer::status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

qint64 FakeMprisPlayer::positionUs() const
{
    std::lock_guard lock(mutex_);
    return positionUs_;
}

QString FakeMprisPlayer::currentTrackId() const
{
    std::lock_guard lock(mutex_);
    return track_.id;
}

MprisTestBus::MprisTestBus()
    : name_(nextConnectionName(QStringLiteral("program")))
{
    if (session_.isRunning())
        QDBusConnection::connectToBus(session_.address(), name_);
}

MprisTestBus::~MprisTestBus() { QDBusConnection::disconnectFromBus(name_); }
