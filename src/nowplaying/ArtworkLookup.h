#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Clock;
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
    // Longer addresses from outside are dropped, never cut.
    static constexpr qsizetype kMaxAddressLength = 2048;
    // Totals from each request's start.
    static constexpr double kSearchDeadlineSeconds = 4;
    static constexpr double kImageDeadlineSeconds = 10;
    // Pictures are decoded no larger than this on their longer side.
    static constexpr int kMaxImageSide = 1024;
    // A key whose fetch failed is not fetched again sooner than this.
    static constexpr double kRetryAfterSeconds = 60;

    // Which addresses fetchImage() may read: the player's own covers may be local files.
    enum class Source { web, webOrLocalFile };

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
    void fetchMusic(const QString& key, const QString& title, const QString& artist, const QString& album, Apply apply);
    // Downloads the picture at the address; the address is the key.
    void fetchImage(const QString& address, Apply apply, Source source = Source::web);

    // A player's own cover address when it is one that may be read (http,
    // https or a local file, at most 2048 characters); empty otherwise.
    static QString playerCoverAddress(const QString& text);

    // Bytes into a picture no larger than kMaxImageSide on its longer side,
    // scaled while decoding; none when they do not decode. Any thread.
    static std::optional<QImage> decodeImage(const QByteArray& bytes);

    // For tests: blocks until the queue is idle. The hand-backs still wait
    // on the main queue.
    void waitUntilIdle();

private:
    void enqueue(const QString& key, std::function<std::optional<QImage>()> work, Apply apply);
    std::optional<QImage> lookupiTunesArtwork(const QString& title, const QString& artist, const QString& album) const;
    std::optional<QImage> downloadImage(const QUrl& address) const;
    std::optional<QImage> readLocalImage(const QUrl& address) const;
    std::optional<QByteArray> get(const QUrl& address, double deadlineSeconds) const;

    QUrl searchAddress_;
    std::shared_ptr<Clock> clock_;
    QSet<QString> inFlight_;
    // When each key's last fetch failed, on the clock's monotonic time.
    QHash<QString, double> failedAt_;
    std::atomic<bool> stopping_ = false;
    std::unique_ptr<SerialQueue> queue_;
};
