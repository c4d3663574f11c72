#include "support/ImageProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tool is built beside the program.
QString toolPath() { return QFileInfo(QStringLiteral(ORVELLA_BINARY)).dir().filePath(QStringLiteral("render_pill")); }

struct RenderPill : ::testing::Test {
    QTemporaryDir folder;

    int run(const QStringList& arguments, QString* errors = nullptr)
    {
        QProcess process;
        process.start(toolPath(), arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString file(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(RenderPill, WritesThePillForTheGivenState)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "render_pill is not built";
    QImage cover(40, 40, QImage::Format_RGB32);
    cover.fill(QColor(0, 200, 0));
    ASSERT_TRUE(cover.save(file("cover.png")));
    ASSERT_EQ(run({"--out", file("full.png"), "--title", "Song", "--artist", "Band", "--artwork", file("cover.png"),
                   "--playing", "--hover", "play", "--theme", "albumArt"}),
              0);
    const QImage full(file("full.png"));
    ASSERT_EQ(full.size(), QSize(370, 56));
    // The artwork fills the art square (9..23 x 6..20 at ratio 2).
    EXPECT_TRUE(ImageProbe::near(full.pixelColor(32, 26), QColor(0, 200, 0), 6));

    ASSERT_EQ(run({"--out", file("narrow.png"), "--hide", "art,visualizer,title,prev,next", "--scale", "1"}), 0);
    EXPECT_EQ(QImage(file("narrow.png")).size(), QSize(40, 28));
}

TEST_F(RenderPill, RefusesBadOptionsAndShowsThePlaceholderForUnreadableArt)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "render_pill is not built";
    QString errors;
    EXPECT_EQ(run({"--out", file("x.png"), "--theme", "neon"}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("unknown theme")));
    EXPECT_EQ(run({"--out", file("x.png"), "--hide", "everything"}), 2);
    EXPECT_EQ(run({"--out", file("x.png"), "--scale", "nan"}), 2);
    EXPECT_EQ(run({"--title", "Song"}), 2);
    EXPECT_FALSE(QFileInfo::exists(file("x.png")));

    QFile junk(file("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    EXPECT_EQ(run({"--out", file("placeholder.png"), "--title", "Song", "--artwork", file("junk.png")}, &errors), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("placeholder")));
    EXPECT_TRUE(QFileInfo::exists(file("placeholder.png")));
}
