#include "nowplaying/ArtworkLookup.h"

#include "platform/AppContext.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <mutex>

namespace {

// The platform's whitespace set without line breaks: tab and the space separators.
bool isTrimmedSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isFetchable(const QUrl& address)
{
    const QString scheme = address.scheme();
    return address.isValid() && (scheme == QStringLiteral("https") || scheme == QStringLiteral("http")) &&
           !address.host().isEmpty();
}

// The picked result of a search reply: the first whose collection name holds
// the album, else the first. None when the reply is not a non-empty array of
// objects under "results".
std::optional<QJsonObject> pickResult(const QByteArray& reply, const QString& album)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue resultsValue = document.object().value(QStringLiteral("results"));
    if (!resultsValue.isArray())
        return std::nullopt;
    const QJsonArray results = resultsValue.toArray();
    if (results.isEmpty())
        return std::nullopt;
    for (const QJsonValue& result : results)
        if (!result.isObject())
            return std::nullopt;
    if (!album.isEmpty()) {
        for (const QJsonValue& result : results) {
            const QJsonValue collection = result.toObject().value(QStringLiteral("collectionName"));
            if (collection.isString() && collection.toString().contains(album, Qt::CaseInsensitive))
                return result.toObject();
        }
    }
    return results.first().toObject();
}

} // namespace

// Lets the owner stop a blocking download that is under way on the queue.
struct ArtworkLookup::Cancellation {
    std::mutex mutex;
    bool cancelled = false;
    QNetworkReply* reply = nullptr;

    bool isCancelled()
    {
        std::lock_guard lock(mutex);
        return cancelled;
    }

    void cancel()
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        if (reply)
            QMetaObject::invokeMethod(reply, [target = reply] { target->abort(); }, Qt::QueuedConnection);
    }
};

ArtworkLookup::ArtworkLookup()
    : ArtworkLookup(QUrl(
          AppContext::current().defaults().string(kSearchAddressKey).value_or(kDefaultSearchAddress)))
{
}

ArtworkLookup::ArtworkLookup(QUrl searchAddress)
    : searchAddress_(std::move(searchAddress))
    , cancellation_(std::make_shared<Cancellation>())
    , queue_(std::make_unique<SerialQueue>(kQueueLabel))
{
}

ArtworkLookup::~ArtworkLookup()
{
    // Queued work that has not started is skipped; a running download is cut short.
    cancellation_->cancel();
    queue_.reset();
}

QString ArtworkLookup::musicSourceKey(const QString& title, const QString& artist, const QString& album)
{
    return QStringLiteral("am-its-") + artist + QLatin1Char('|') + title + QLatin1Char('|') + album;
}

void ArtworkLookup::fetchMusic(const QString& key, const QString& title, const QString& artist,
                               const QString& album, Apply apply)
{
    enqueue(key, [this, title, artist, album] { return lookupiTunesArtwork(title, artist, album); },
            std::move(apply));
}

void ArtworkLookup::fetchImage(const QString& address, Apply apply)
{
    enqueue(address, [this, address] { return downloadImage(QUrl(address, QUrl::StrictMode)); }, std::move(apply));
}

void ArtworkLookup::waitUntilIdle() { queue_->drain(); }

void ArtworkLookup::enqueue(const QString& key, std::function<std::optional<QImage>()> work, Apply apply)
{
    if (inFlight_.contains(key))
        return;
    inFlight_.insert(key);
    queue_->async([this, cancellation = cancellation_, key, work = std::move(work), apply = std::move(apply)] {
        if (cancellation->isCancelled())
            return;
        const std::optional<QImage> image = work();
        // The network objects of this thread are gone before the next task.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dispatchMain(this, [this, key, image, apply] {
            inFlight_.remove(key);
            if (image)
                apply(*image);
        });
    });
}

std::optional<QImage> ArtworkLookup::lookupiTunesArtwork(const QString& title, const QString& artist,
                                                         const QString& album) const
{
    const QString term = trimSpaces(artist + QLatin1Char(' ') + title);
    if (term.isEmpty())
        return std::nullopt;

    QUrl address = searchAddress_;
    QString path = address.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.setPath(path + QStringLiteral("/search"));
    address.setQuery(QStringLiteral("term=") + QString::fromLatin1(QUrl::toPercentEncoding(term)) +
                         QStringLiteral("&media=music&entity=song&limit=5"),
                     QUrl::StrictMode);
    if (!isFetchable(address))
        return std::nullopt;

    const std::optional<QByteArray> reply = get(address, kSearchTimeoutMs);
    if (!reply)
        return std::nullopt;
    const std::optional<QString> imageAddress = artworkAddress(*reply, album);
    if (!imageAddress)
        return std::nullopt;
    return downloadImage(QUrl(*imageAddress, QUrl::StrictMode));
}

std::optional<QString> ArtworkLookup::artworkAddress(const QByteArray& reply, const QString& album)
{
    const std::optional<QJsonObject> picked = pickResult(reply, album);
    if (!picked)
        return std::nullopt;
    const QJsonValue artwork = picked->value(QStringLiteral("artworkUrl100"));
    if (!artwork.isString())
        return std::nullopt;
    QString imageAddress = artwork.toString();
    imageAddress.replace(QStringLiteral("100x100"), QStringLiteral("600x600"));
    return imageAddress;
}

std::optional<QImage> ArtworkLookup::downloadImage(const QUrl& address) const
{
    const std::optional<QByteArray> body = get(address, kImageTimeoutMs);
    if (!body || body->isEmpty())
        return std::nullopt;
    QImage image = QImage::fromData(*body);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// A blocking GET on the calling (queue) thread. None on any failure, an error
// status, or a body over the size limit.
std::optional<QByteArray> ArtworkLookup::get(const QUrl& address, int timeoutMs) const
{
    if (!isFetchable(address))
        return std::nullopt;
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);

    std::unique_ptr<QNetworkReply> reply;
    {
        std::lock_guard lock(cancellation_->mutex);
        if (cancellation_->cancelled)
            return std::nullopt;
        reply.reset(network.get(request));
        cancellation_->reply = reply.get();
    }
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, target = reply.get()](qint64 received, qint64 total) {
                         if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
                             tooLarge = true;
                             target->abort();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    {
        std::lock_guard lock(cancellation_->mutex);
        cancellation_->reply = nullptr;
    }
    if (tooLarge || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    QByteArray body = reply->readAll();
    if (body.size() > kMaxBodyBytes)
        return std::nullopt;
    return body;
}
