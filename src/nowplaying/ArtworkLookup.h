#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// Finds and downloads album pictures on the artwork queue and hands decoded
// images back on the GUI thread. Owned by the now-playing service; every
// public call comes from the GUI thread.
class ArtworkLookup : public QObject {
    Q_OBJECT
public:
    static inline const QString kQueueLabel = QStringLiteral("com.quillfen.orvella.artwork");
    // Where the iTunes Search API lives; its search path is "/search".
    static inline const QString kSearchAddressKey = QStringLiteral("com.quillfen.orvella.artwork.searchAddress");
    static inline const QString kDefaultSearchAddress = QStringLiteral("https://itunes.apple.com");
    static constexpr qint64 kMaxBodyBytes = 10 * 1024 * 1024;
    static constexpr int kSearchTimeoutMs = 4000;
    static constexpr int kImageTimeoutMs = 10000;

    using Apply = std::function<void(const QImage&)>;

    // The search address from the defaults (the default address when unset).
    ArtworkLookup();
    explicit ArtworkLookup(QUrl searchAddress);
    ~ArtworkLookup() override;

    // The source key of a Music track's artwork.
    static QString musicSourceKey(const QString& title, const QString& artist, const QString& album);
    // The picture address a search reply offers for the album (600 px), or
    // none when the reply names no usable result.
    static std::optional<QString> artworkAddress(const QByteArray& reply, const QString& album);

    // Searches for the track and downloads the best result's picture. `apply`
    // runs on the GUI thread only when an image arrives. A key that is still
    // being fetched is not queued again.
    void fetchMusic(const QString& key, const QString& title, const QString& artist, const QString& album,
                    Apply apply);
    // Downloads the picture at the address; the address is the key.
    void fetchImage(const QString& address, Apply apply);

    // For tests: blocks until the queue is idle. The hand-backs still wait
    // on the main queue.
    void waitUntilIdle();

private:
    struct Cancellation;

    void enqueue(const QString& key, std::function<std::optional<QImage>()> work, Apply apply);
    std::optional<QImage> lookupiTunesArtwork(const QString& title, const QString& artist,
                                              const QString& album) const;
    std::optional<QImage> downloadImage(const QUrl& address) const;
    std::optional<QByteArray> get(const QUrl& address, int timeoutMs) const;

    QUrl searchAddress_;
    QSet<QString> inFlight_;
    std::shared_ptr<Cancellation> cancellation_;
    std::unique_ptr<SerialQueue> queue_;
};
