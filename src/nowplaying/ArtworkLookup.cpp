#include "nowplaying/ArtworkLookup.h"

#include "platform/AppContext.h"
#include "platform/HttpPolicy.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

ArtworkLookup::ArtworkLookup()
    : ArtworkLookup(QUrl(AppContext::current().defaults().string(kSearchAddressKey).value_or(kDefaultSearchAddress)))
{}

ArtworkLookup::ArtworkLookup(QUrl searchAddress)
    : searchAddress_(std::move(searchAddress))
    , clock_(AppContext::current().clockHandle())
    , queue_(std::make_unique<SerialQueue>(kQueueLabel))
{}

ArtworkLookup::~ArtworkLookup()
{
    // Queued work that has not started is skipped; a running download is cut short.
    stopping_ = true;
    queue_.reset();
}

QString ArtworkLookup::musicSourceKey(const QString& title, const QString& artist, const QString& album)
{
    return QStringLiteral("am-its-") + artist + QLatin1Char('|') + title + QLatin1Char('|') + album;
}

void ArtworkLookup::fetchMusic(const QString& key, const QString& title, const QString& artist, const QString& album,
                               Apply apply)
{
    enqueue(
        key, [this, title, artist, album] { return lookupiTunesArtwork(title, artist, album); }, std::move(apply));
}

void ArtworkLookup::fetchImage(const QString& address, Apply apply, Source source)
{
    if (address.size() > kMaxAddressLength)
        return;
    enqueue(
        address,
        [this, address, source] {
            const QUrl url(address, QUrl::StrictMode);
            if (source == Source::webOrLocalFile && url.isLocalFile())
                return readLocalImage(url);
            return downloadImage(url);
        },
        std::move(apply));
}

void ArtworkLookup::waitUntilIdle() { queue_->drain(); }

void ArtworkLookup::enqueue(const QString& key, std::function<std::optional<QImage>()> work, Apply apply)
{
    if (inFlight_.contains(key))
        return;
    if (const auto failed = failedAt_.constFind(key);
        failed != failedAt_.constEnd() && clock_->now() < *failed + kRetryAfterSeconds)
        return;
    inFlight_.insert(key);
    queue_->async([this, key, work = std::move(work), apply = std::move(apply)] {
        if (stopping_)
            return;
        const std::optional<QImage> image = work();
        dispatchMain(this, [this, key, image, apply] {
            inFlight_.remove(key);
            if (!image) {
                failedAt_.insert(key, clock_->now());
                return;
            }
            failedAt_.remove(key);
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
    address.setQuery(QStringLiteral("term=") + QString::fromLatin1(QUrl::toPercentEncoding(term))
                         + QStringLiteral("&media=music&entity=song&limit=5"),
                     QUrl::StrictMode);
    if (!HttpPolicy::isWebAddress(address))
        return std::nullopt;

    const std::optional<QByteArray> reply = get(address, kSearchDeadlineSeconds);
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
    const std::optional<QByteArray> body = get(address, kImageDeadlineSeconds);
    if (!body)
        return std::nullopt;
    return decodeImage(*body);
}

// A player's own cover on disk: a regular file within the size limit.
std::optional<QImage> ArtworkLookup::readLocalImage(const QUrl& address) const
{
    const QFileInfo info(address.toLocalFile());
    if (!info.isFile() || info.size() > kMaxBodyBytes)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxBodyBytes + 1);
    if (bytes.size() > kMaxBodyBytes)
        return std::nullopt;
    return decodeImage(bytes);
}

QString ArtworkLookup::playerCoverAddress(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxAddressLength)
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (HttpPolicy::isWebAddress(url) || (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty()))
        return text;
    return {};
}

std::optional<QImage> ArtworkLookup::decodeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide))
        reader.setScaledSize(size.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// A blocking GET on the calling (queue) thread. None on any failure, an error
// status, or a body over the size limit.
std::optional<QByteArray> ArtworkLookup::get(const QUrl& address, double deadlineSeconds) const
{
    HttpPolicy::Request request;
    request.url = address;
    request.target = HttpPolicy::Target::WebAddress;
    request.deadlineSeconds = deadlineSeconds;
    request.maxBodyBytes = kMaxBodyBytes;
    const HttpPolicy::Result result = HttpPolicy::sendAndWait(request, clock_, &stopping_);
    if (!result.isAnswer() || result.status < 200 || result.status >= 300)
        return std::nullopt;
    return result.body;
}
