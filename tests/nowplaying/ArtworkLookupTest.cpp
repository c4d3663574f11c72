#include "nowplaying/ArtworkLookup.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

QByteArray png(const QColor& color, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct ArtworkLookupTest : ::testing::Test {
    TestContext test;
    LocalHttpServer server;
    std::unique_ptr<ArtworkLookup> lookup = std::make_unique<ArtworkLookup>(server.url());
    std::optional<QImage> applied;
    int applyCount = 0;

    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    ArtworkLookup::Apply recorder()
    {
        return [this](const QImage& image) {
            applied = image;
            ++applyCount;
        };
    }

    void settle()
    {
        lookup->waitUntilIdle();
        TestContext::flushMainQueue();
    }

    void fetchMusic(const QString& title, const QString& artist, const QString& album)
    {
        lookup->fetchMusic(ArtworkLookup::musicSourceKey(title, artist, album), title, artist, album, recorder());
    }

    void serveSearch(const QByteArray& body)
    {
        server.setResponse(QStringLiteral("/search"), "application/json", body);
    }
    void serveResults(const QJsonArray& results)
    {
        serveSearch(QJsonDocument(QJsonObject{{QStringLiteral("results"), results}}).toJson());
    }

    // A search result whose 100-pixel artwork lives under /art/<name>/; the
    // 600-pixel address is served in the given colour.
    QJsonObject result(const QString& name, const QColor& color, const QString& collection = QString())
    {
        server.setResponse(QStringLiteral("/art/%1/600x600bb.png").arg(name), "image/png", png(color));
        QJsonObject object{{QStringLiteral("artworkUrl100"),
                            server.url(QStringLiteral("/art/%1/100x100bb.png").arg(name)).toString()}};
        if (!collection.isNull())
            object.insert(QStringLiteral("collectionName"), collection);
        return object;
    }

    QColor appliedColor() const { return applied ? applied->pixelColor(0, 0) : QColor(); }
};

TEST_F(ArtworkLookupTest, SearchAsksForFiveSongsWithTheTrimmedPercentEncodedTerm)
{
    struct Case {
        QString artist;
        QString title;
        std::optional<QString> term; // none: nothing is sent
    };
    const Case cases[] = {
        {QStringLiteral("AC/DC & Friends"), QStringLiteral("Rock+Roll #1 ü?"),
         QStringLiteral("AC/DC & Friends Rock+Roll #1 ü?")},
        {QStringLiteral("\t\u00a0Band"), QStringLiteral("Song\u2003 "), QStringLiteral("Band Song")},
        // Line breaks are not in the trimmed set.
        {QStringLiteral("Band"), QStringLiteral("Song\n"), QStringLiteral("Band Song\n")},
        {QString(), QStringLiteral("Solo"), QStringLiteral("Solo")},
        {QStringLiteral("  "), QStringLiteral(" \t"), std::nullopt},
    };
    serveResults({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artist.toStdString() + " / " + c.title.toStdString());
        server.clearRequests();
        fetchMusic(c.title, c.artist, QString());
        settle();
        const auto requests = server.requests();
        if (!c.term) {
            EXPECT_TRUE(requests.isEmpty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path(), QStringLiteral("/search"));
        const auto items = requests[0].rawQueryItems();
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[0].first, QStringLiteral("term"));
        // '+' and '&' must arrive encoded, or the server reads a space and a new item.
        EXPECT_FALSE(items[0].second.contains(QLatin1Char('+')));
        EXPECT_EQ(QUrl::fromPercentEncoding(items[0].second.toUtf8()), *c.term);
        EXPECT_EQ(items[1], qMakePair(QStringLiteral("media"), QStringLiteral("music")));
        EXPECT_EQ(items[2], qMakePair(QStringLiteral("entity"), QStringLiteral("song")));
        EXPECT_EQ(items[3], qMakePair(QStringLiteral("limit"), QStringLiteral("5")));
        EXPECT_EQ(applyCount, 0);
    }
}

TEST_F(ArtworkLookupTest, PicksTheFirstResultWhoseCollectionHoldsTheAlbum)
{
    struct Case {
        const char* name;
        QString album;
        QColor expected;
    };
    const Case cases[] = {
        {"match in other letter case", QStringLiteral("blue"), Qt::blue},
        {"no match takes the first", QStringLiteral("Nowhere"), Qt::red},
        {"empty album takes the first", QString(), Qt::red},
    };
    const QJsonArray results{result(QStringLiteral("one"), Qt::red, QStringLiteral("Red Album")),
                             result(QStringLiteral("two"), Qt::blue, QStringLiteral("Kind of BLUE (Deluxe)")),
                             result(QStringLiteral("three"), Qt::green, QStringLiteral("Blue Again"))};
    serveResults(results);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applied.reset();
        fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), c.album);
        settle();
        ASSERT_TRUE(applied);
        EXPECT_EQ(appliedColor(), c.expected);
        EXPECT_EQ(applied->size(), QSize(4, 4));
    }
}

TEST_F(ArtworkLookupTest, UnusableSearchRepliesGiveNoPicture)
{
    const QJsonObject good = result(QStringLiteral("good"), Qt::green, QStringLiteral("Album"));
    struct Case {
        const char* name;
        QByteArray body;
    };
    const Case cases[] = {
        {"not JSON", "<html>"},
        {"top level is an array", "[]"},
        {"no results member", "{}"},
        {"results not an array", R"({"results":{}})"},
        {"no results", R"({"results":[]})"},
        {"a result that is not an object",
         QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonArray{good, 5}}}).toJson()},
        // Only the picked result is used, even when a later one has artwork.
        {"picked result without artwork",
         QJsonDocument(QJsonObject{{QStringLiteral("results"),
                                    QJsonArray{QJsonObject{{QStringLiteral("trackName"), QStringLiteral("x")}}, good}}})
             .toJson()},
        {"artwork address not a string",
         QJsonDocument(
             QJsonObject{{QStringLiteral("results"), QJsonArray{QJsonObject{{QStringLiteral("artworkUrl100"), 100}}}}})
             .toJson()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveSearch(c.body);
        fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), QString());
        settle();
        EXPECT_EQ(applyCount, 0);
    }
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/art/good/600x600bb.png")).isEmpty());
}

TEST_F(ArtworkLookupTest, EveryHundredPixelMarkInTheArtworkAddressBecomesSixHundred)
{
    server.setResponse(QStringLiteral("/100x100/a/600x600-600x600.png"), "image/png", png(Qt::blue));
    serveResults({QJsonObject{
        {QStringLiteral("artworkUrl100"), server.url(QStringLiteral("/100x100/a/100x100-100x100.png")).toString()}}});
    fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), QString());
    settle();
    const auto downloads = server.requests().mid(1);
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].target, "/600x600/a/600x600-600x600.png");
}

TEST_F(ArtworkLookupTest, ImageDownloadsThatFailGiveNoPicture)
{
    QTemporaryDir folder;
    const QString localFile = folder.filePath(QStringLiteral("art.png"));
    QFile file(localFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(Qt::red));
    file.close();

    server.setResponse(QStringLiteral("/missing.png"), LocalHttpServer::Response{404, "image/png", png(Qt::red)});
    server.setResponse(QStringLiteral("/empty.png"), "image/png", QByteArray());
    server.setResponse(QStringLiteral("/garbage.png"), "image/png", "not an image");
    server.setResponse(QStringLiteral("/huge.png"), "image/png",
                       png(Qt::red) + QByteArray(ArtworkLookup::kMaxBodyBytes, '\0'));
    server.setResponse(QStringLiteral("/padded.png"), "image/png", png(Qt::green) + QByteArray(1024 * 1024, '\0'));
    server.setResponse(QStringLiteral("/long.png"), "image/png", png(Qt::green));
    const QString tooLong = server.url(QStringLiteral("/long.png")).toString() + QStringLiteral("?")
        + QString(ArtworkLookup::kMaxAddressLength, QLatin1Char('x'));

    struct Case {
        QString address;
        bool decodes;
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/missing.png")).toString(), false},
        {server.url(QStringLiteral("/empty.png")).toString(), false},
        {server.url(QStringLiteral("/garbage.png")).toString(), false},
        {server.url(QStringLiteral("/huge.png")).toString(), false},
        {QUrl::fromLocalFile(localFile).toString(), false},
        {QStringLiteral("not an address at all"), false},
        {QStringLiteral("http://"), false},
        {tooLong, false}, // dropped, never cut
        {server.url(QStringLiteral("/padded.png")).toString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        applyCount = 0;
        lookup->fetchImage(c.address, recorder());
        settle();
        EXPECT_EQ(applyCount, c.decodes ? 1 : 0);
    }
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/long.png")).isEmpty());
}

TEST_F(ArtworkLookupTest, AKeyStillBeingFetchedIsNotQueuedAgainAndAFailedOneWaitsAMinute)
{
    serveResults({});
    server.hold();
    for (int i = 0; i < 3; ++i)
        fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"));
    fetchMusic(QStringLiteral("Other"), QStringLiteral("Band"), QStringLiteral("Album"));
    server.release();
    settle();
    EXPECT_EQ(server.requestsFor(QStringLiteral("/search")).size(), 2);

    // A poll every second must not hammer a failing address.
    for (int second = 0; second < 59; ++second) {
        test.clock().advance(1);
        fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"));
        lookup->fetchImage(server.url(QStringLiteral("/missing.png")).toString(), recorder());
        settle();
    }
    EXPECT_EQ(server.requestsFor(QStringLiteral("/search")).size(), 2);
    EXPECT_EQ(server.requestsFor(QStringLiteral("/missing.png")).size(), 1);

    test.clock().advance(1);
    fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"));
    settle();
    EXPECT_EQ(server.requestsFor(QStringLiteral("/search")).size(), 3);

    // A success clears the wait: the next failure starts a new minute.
    server.setResponse(QStringLiteral("/fine.png"), "image/png", png(Qt::red));
    lookup->fetchImage(server.url(QStringLiteral("/fine.png")).toString(), recorder());
    settle();
    lookup->fetchImage(server.url(QStringLiteral("/fine.png")).toString(), recorder());
    settle();
    EXPECT_EQ(applyCount, 2);
}

TEST_F(ArtworkLookupTest, TheDeadlinesAreTotalsThatATricklingServerCannotStretch)
{
    LocalHttpServer::Response slow{200, "image/png", png(Qt::red)};
    slow.trickle = true;
    LocalHttpServer::Response slowSearch{
        200, "application/json", QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonArray{}}}).toJson()};
    slowSearch.trickle = true;
    server.setResponse(QStringLiteral("/search"), slowSearch);

    auto waitForPath = [this](const QString& path) {
        return waitFor([&] { return !server.requestsFor(path).isEmpty(); });
    };

    // The search gets 4 s in all.
    fetchMusic(QStringLiteral("Song"), QStringLiteral("Band"), QString());
    ASSERT_TRUE(waitForPath(QStringLiteral("/search")));
    test.clock().advance(ArtworkLookup::kSearchDeadlineSeconds);
    server.trickle();
    settle();

    // A picture gets 10 s in all, however steadily the bytes come: whole
    // half a second before the end it is shown, whole at the end it is not.
    struct Case {
        const char* path;
        double lastByteAt; // seconds after the start, the bytes at 3, 6 and 9 before it
        int shown;
    };
    const Case cases[] = {
        {"/in-time.png", 9.5, 1},
        {"/too-late.png", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.setResponse(QString::fromLatin1(c.path), slow);
        applyCount = 0;
        lookup->fetchImage(server.url(QString::fromLatin1(c.path)).toString(), recorder());
        ASSERT_TRUE(waitForPath(QString::fromLatin1(c.path)));
        for (int step = 0; step < 3; ++step) {
            test.clock().advance(3);
            EXPECT_EQ(server.trickle(), 1) << "still downloading after " << (step + 1) * 3 << " s";
        }
        test.clock().advance(c.lastByteAt - 9);
        server.trickle(int(slow.body.size()));
        settle();
        EXPECT_EQ(applyCount, c.shown);
    }
}

TEST_F(ArtworkLookupTest, LargePicturesAreDecodedAtMostTenTwentyFourPixelsOnTheLongerSide)
{
    // A few kilobytes of PNG that would be a bitmap of many megabytes.
    auto bigPng = [](QSize size) {
        QImage image(size, QImage::Format_Indexed8);
        image.setColorTable({qRgb(0, 0, 255)});
        image.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    struct Case {
        QSize stored;
        QSize decoded;
    };
    const Case cases[] = {
        {QSize(5000, 5000), QSize(1024, 1024)},
        {QSize(4000, 1000), QSize(1024, 256)},
        {QSize(300, 1200), QSize(256, 1024)},
        {QSize(1024, 600), QSize(1024, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.stored.width()).arg(c.stored.height()).toStdString());
        const std::optional<QImage> image = ArtworkLookup::decodeImage(bigPng(c.stored));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.decoded);
        EXPECT_EQ(image->pixelColor(image->width() / 2, image->height() / 2), QColor(Qt::blue));
    }

    const QString path = QStringLiteral("/big.png");
    server.setResponse(path, "image/png", bigPng(QSize(5000, 5000)));
    lookup->fetchImage(server.url(path).toString(), recorder());
    settle();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->size(), QSize(1024, 1024));
}

TEST_F(ArtworkLookupTest, APlayersOwnCoverMayBeARegularFileWithinTheSizeLimit)
{
    QTemporaryDir folder;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName()).toString();
    };
    const QString cover = write(QStringLiteral("cover.png"), png(Qt::green));
    const QString oversized =
        write(QStringLiteral("oversized.png"), png(Qt::red) + QByteArray(ArtworkLookup::kMaxBodyBytes, '\0'));
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case {
        QString address;
        bool applies;
    };
    const Case cases[] = {
        {cover, true},
        {oversized, false},
        {QUrl::fromLocalFile(fifo).toString(), false}, // must not block the queue either
        {QUrl::fromLocalFile(folder.path()).toString(), false},
        {QUrl::fromLocalFile(folder.filePath(QStringLiteral("absent.png"))).toString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        applyCount = 0;
        lookup->fetchImage(c.address, recorder(), ArtworkLookup::Source::webOrLocalFile);
        settle();
        EXPECT_EQ(applyCount, c.applies ? 1 : 0);
    }
    EXPECT_EQ(appliedColor(), QColor(Qt::green));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ArtworkLookupTest, GoingAwayCutsAHeldDownloadShortAndAppliesNothing)
{
    server.setResponse(QStringLiteral("/a.png"), "image/png", png(Qt::red));
    server.hold();
    lookup->fetchImage(server.url(QStringLiteral("/a.png")).toString(), recorder());
    lookup->fetchImage(server.url(QStringLiteral("/b.png")).toString(), recorder());
    ASSERT_TRUE(waitFor([this] { return !server.requests().isEmpty(); }));
    lookup.reset();
    server.release();
    TestContext::flushMainQueue();
    EXPECT_EQ(applyCount, 0);
    // The second download never started.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
