#include "ServiceFixture.h"

#include "audio/PowerModeManager.h"
#include "nowplaying/ArtworkLookup.h"
#include "platform/UserDefaults.h"
#include "support/LocalHttpServer.h"
#include "support/WaitFor.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QByteArray png(const QColor& color)
{
    QImage image(QSize(2, 2), QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct ArtworkService : ServiceFixture {
    LocalHttpServer server;

    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        // Selection runs only when a test asks for it.
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [](PowerModeSettings& s) { s.driftRefreshSeconds = 1000; });
        test.context().defaults().setString(ArtworkLookup::kSearchAddressKey, server.url().toString());
        serveNoResults();
    }

    void settle()
    {
        service->waitForArtwork();
        TestContext::flushMainQueue();
    }

    void refresh()
    {
        service->refresh();
        settle();
    }

    // Searches answer with one result whose artwork is served in the colour.
    void serveSearchPicture(const QColor& color)
    {
        const QString name = color.name().mid(1);
        server.setResponse(QStringLiteral("/art/%1/600x600bb.png").arg(name), "image/png", png(color));
        const QJsonObject result{{QStringLiteral("artworkUrl100"),
                                  server.url(QStringLiteral("/art/%1/100x100bb.png").arg(name)).toString()}};
        server.setResponse(QStringLiteral("/search"), "application/json",
                           QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonArray{result}}}).toJson());
    }
    void serveNoResults() { server.setResponse(QStringLiteral("/search"), "application/json", R"({"results":[]})"); }

    QString spotifyPicture(const QString& name, const QColor& color)
    {
        server.setResponse(QStringLiteral("/spotify/") + name, "image/png", png(color));
        return server.url(QStringLiteral("/spotify/") + name).toString();
    }

    int searches() const { return int(server.requestsFor(QStringLiteral("/search")).size()); }
    QColor shown() const { return service->artwork() ? service->artwork()->pixelColor(0, 0) : QColor(); }
    void waitForRequests(int count)
    {
        ASSERT_TRUE(waitFor([&] { return server.requests().size() >= count; }));
    }
};

TEST_F(ArtworkService, AMusicTrackGetsItsPictureOnceAndNotPlayingAsksForNone)
{
    start();
    refresh();
    EXPECT_EQ(searches(), 0);

    serveSearchPicture(Qt::blue);
    host.play(App::music, {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}});
    QSignalSpy pictures(service.get(), &NowPlayingService::artworkChanged);
    refresh();
    ASSERT_EQ(pictures.count(), 1);
    EXPECT_EQ(shown(), QColor(Qt::blue));

    // Every poll asks again; the picture already shown sends nothing.
    refresh();
    refresh();
    EXPECT_EQ(searches(), 1);
    EXPECT_EQ(pictures.count(), 1);
}

TEST_F(ArtworkService, AMusicResultIsDroppedWhenTitleOrArtistChangedMeanwhile)
{
    struct Case {
        const char* name;
        FakePlayerHost::Track next;
        bool applied;
    };
    const Case cases[] = {
        {"title changed", {QStringLiteral("Next"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}}, false},
        {"artist changed", {QStringLiteral("Song"), QStringLiteral("Other"), QStringLiteral("Album"), 200, {}}, false},
        {"only the album changed",
         {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Live"), 200, {}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        serveSearchPicture(Qt::red);
        host.play(App::music, {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}});
        server.hold();
        start();
        waitForRequests(1);
        // The held reply carries the picture; the next track's search finds nothing.
        serveNoResults();
        host.play(App::music, c.next);
        service->refresh();
        server.release();
        settle();
        EXPECT_EQ(service->artwork().has_value(), c.applied);
        EXPECT_EQ(searches(), 2);
        service.reset();
    }
}

TEST_F(ArtworkService, AFailedLookupKeepsThePreviousPictureAndAPollAMinuteLaterTriesAgain)
{
    serveSearchPicture(Qt::green);
    host.play(App::music, {QStringLiteral("First"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}});
    start();
    settle();
    ASSERT_EQ(shown(), QColor(Qt::green));

    server.setResponse(QStringLiteral("/search"), LocalHttpServer::Response{500, "application/json", "{}"});
    host.play(App::music, {QStringLiteral("Second"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}});
    refresh();
    EXPECT_EQ(shown(), QColor(Qt::green));
    EXPECT_EQ(searches(), 2);

    serveSearchPicture(Qt::blue);
    refresh();
    EXPECT_EQ(searches(), 2) << "the failure was less than a minute ago";
    test.clock().advance(ArtworkLookup::kRetryAfterSeconds);
    refresh();
    EXPECT_EQ(searches(), 3);
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(ArtworkService, MusicShowsThePlayersOwnCoverAndSearchesOnlyWithoutOneAndWithTitleAndArtist)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("cover.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(Qt::green));
    file.close();
    const QString localCover = QUrl::fromLocalFile(file.fileName()).toString();
    server.setResponse(QStringLiteral("/cover.png"), "image/png", png(Qt::red));
    const QString webCover = server.url(QStringLiteral("/cover.png")).toString();
    serveSearchPicture(Qt::blue);

    struct Case {
        const char* name;
        FakePlayerHost::Track track;
        QColor shown; // invalid: no picture
        QList<QString> requestedPaths; // every request the case makes
    };
    const QString tooLong = webCover + QStringLiteral("?") + QString(2048, QLatin1Char('x'));
    const Case cases[] = {
        {"a local cover file",
         {QStringLiteral("01 untitled.flac"), QString(), QString(), 200, localCover},
         Qt::green,
         {}},
        {"a web cover",
         {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, webCover},
         Qt::red,
         {QStringLiteral("/cover.png")}},
        {"no cover: search",
         {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}},
         Qt::blue,
         {QStringLiteral("/search"), QStringLiteral("/art/0000ff/600x600bb.png")}},
        {"no cover and no artist: nothing goes out",
         {QStringLiteral("02 take.wav"), QString(), QString(), 200, {}},
         QColor(),
         {}},
        {"an address too long to trust counts as none",
         {QStringLiteral("Other"), QStringLiteral("Band"), QString(), 200, tooLong},
         Qt::blue,
         {QStringLiteral("/search"), QStringLiteral("/art/0000ff/600x600bb.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        host.play(App::music, c.track);
        start();
        settle();
        refresh();
        EXPECT_EQ(shown(), c.shown);
        QList<QString> paths;
        for (const LocalHttpServer::Request& request : server.requests())
            paths.append(request.path());
        EXPECT_EQ(paths, c.requestedPaths);
        service.reset();
    }
}

TEST_F(ArtworkService, AMusicNotificationCarriesThePlayersOwnCover)
{
    server.setResponse(QStringLiteral("/cover.png"), "image/png", png(Qt::red));
    host.play(App::music,
              {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200,
               server.url(QStringLiteral("/cover.png")).toString()});
    start();
    settle();
    ASSERT_EQ(shown(), QColor(Qt::red));
    server.clearRequests();

    host.play(App::music,
              {QStringLiteral("Next"), QStringLiteral("Band"), QStringLiteral("Album"), 200,
               server.url(QStringLiteral("/next.png")).toString()});
    server.setResponse(QStringLiteral("/next.png"), "image/png", png(Qt::green));
    host.postState(App::music);
    TestContext::flushMainQueue();
    test.advance(0.2);
    settle();
    EXPECT_EQ(shown(), QColor(Qt::green));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path(), QStringLiteral("/next.png"));
}

TEST_F(ArtworkService, ASpotifyPictureIsAppliedWhileSpotifyStillPlaysEvenForANewerTrack)
{
    const QString first = spotifyPicture(QStringLiteral("first.png"), Qt::blue);
    host.play(App::spotify, {QStringLiteral("One"), QStringLiteral("Band"), QStringLiteral("Album"), 200, first});
    server.hold();
    start();
    waitForRequests(1);
    host.play(App::spotify,
              {QStringLiteral("Two"), QStringLiteral("Band"), QStringLiteral("Album"), 200,
               server.url(QStringLiteral("/spotify/missing.png")).toString()});
    service->refresh();
    server.release();
    settle();
    EXPECT_EQ(service->title(), QStringLiteral("Two"));
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(ArtworkService, ASpotifyPictureArrivingAfterTheSwitchToMusicIsDropped)
{
    const QString first = spotifyPicture(QStringLiteral("first.png"), Qt::blue);
    host.play(App::spotify, {QStringLiteral("One"), QStringLiteral("Band"), QStringLiteral("Album"), 200, first});
    start();
    settle();
    ASSERT_EQ(shown(), QColor(Qt::blue));
    // The poll passes the address only while it differs from the one shown.
    refresh();
    EXPECT_EQ(server.requestsFor(QStringLiteral("/spotify/first.png")).size(), 1);

    server.clearRequests();
    const QString second = spotifyPicture(QStringLiteral("second.png"), Qt::red);
    host.play(App::spotify, {QStringLiteral("Two"), QStringLiteral("Band"), QStringLiteral("Album"), 200, second});
    server.hold();
    service->refresh();
    waitForRequests(1);
    host.quit(App::spotify);
    host.play(App::music, {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}});
    service->refresh();
    ASSERT_EQ(service->activePlayer(), Player::appleMusic);
    server.release();
    settle();
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(ArtworkService, ASearchUnderWayDoesNotHoldUpTheServiceGoingAway)
{
    serveSearchPicture(Qt::blue);
    host.play(App::music, {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, {}});
    server.hold();
    start();
    waitForRequests(1);
    // Polls while the search is held queue nothing more.
    service->refresh();
    service->refresh();
    service.reset();
    server.release();
    TestContext::flushMainQueue();
    EXPECT_EQ(searches(), 1);
}

} // namespace
