#include "platform/LoginItem.h"

#include "support/IsolatedHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Status = LoginItem::Status;

QString autostartFolder() { return IsolatedHome::current().configHome() + QStringLiteral("/autostart"); }
QString entryPath() { return autostartFolder() + QStringLiteral("/orvella.desktop"); }

QByteArray readEntry()
{
    QFile file(entryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeEntry(const QByteArray& text)
{
    QDir().mkpath(autostartFolder());
    QFile file(entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray execLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}

TEST(XdgLoginItem, RegisteringWritesTheUserAutostartEntryForThisProgramAndUnregisteringRemovesIt)
{
    auto item = LoginItem::createXdgAutostart();
    EXPECT_EQ(item->status(), Status::notRegistered);
    EXPECT_EQ(item->unregisterItem(), std::nullopt);

    EXPECT_EQ(item->registerItem(), std::nullopt);
    EXPECT_EQ(item->status(), Status::enabled);
    const QByteArray entry = readEntry();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_EQ(execLine(entry), '"' + QCoreApplication::applicationFilePath().toUtf8() + '"');
    // Written in one piece: no temporary file is left beside it.
    EXPECT_EQ(QDir(autostartFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"orvella.desktop"});

    EXPECT_EQ(item->unregisterItem(), std::nullopt);
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_EQ(item->status(), Status::notRegistered);
}

TEST(XdgLoginItem, TheProgramPathIsQuotedSoTheDesktopStartsExactlyThatFile)
{
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("/opt/orvella/bin/orvella"), R"("/opt/orvella/bin/orvella")"},
        {QStringLiteral("/home/a b/My Apps/orvella"), R"("/home/a b/My Apps/orvella")"},
        {QStringLiteral("/tmp/x;rm -rf ~/orvella"), R"("/tmp/x;rm -rf ~/orvella")"},
        {QStringLiteral("/tmp/$(id)`id`/orvella"), R"("/tmp/\\$(id)\\`id\\`/orvella")"},
        {QStringLiteral("/tmp/say \"hi\"/orvella"), R"("/tmp/say \\"hi\\"/orvella")"},
        {QStringLiteral("/tmp/back\\slash/orvella"), R"("/tmp/back\\\\slash/orvella")"},
        {QStringLiteral("/tmp/100%u/orvella"), R"("/tmp/100%%u/orvella")"},
        {QStringLiteral("/tmp/caf\u00e9/orvella"), "\"/tmp/caf\xc3\xa9/orvella\""},
    };
    for (const auto& [path, exec] : cases) {
        auto item = LoginItem::createXdgAutostart(autostartFolder(), path);
        EXPECT_EQ(item->registerItem(), std::nullopt) << path.toStdString();
        EXPECT_EQ(execLine(readEntry()), exec) << path.toStdString();
        EXPECT_EQ(item->status(), Status::enabled) << path.toStdString();
    }
}

TEST(XdgLoginItem, APathThatCannotBeWrittenInAnEntryIsRefusedAndNothingIsWritten)
{
    for (const QString& path : {QStringLiteral("/tmp/x\n[Desktop Entry]\nExec=evil"), QStringLiteral("/tmp/tab\there"),
                                QStringLiteral("relative/orvella"), QString()}) {
        auto item = LoginItem::createXdgAutostart(autostartFolder(), path);
        EXPECT_TRUE(item->registerItem().has_value()) << path.toStdString();
        EXPECT_EQ(item->status(), Status::notFound);
        EXPECT_FALSE(QFile::exists(entryPath()));
    }
}

TEST(XdgLoginItem, OnlyAnEntryThatStartsThisProgramAndIsNotSwitchedOffCounts)
{
    const QString program = QStringLiteral("/opt/orvella/orvella");
    auto item = LoginItem::createXdgAutostart(autostartFolder(), program);
    const QByteArray ours = "[Desktop Entry]\nType=Application\nExec=\"/opt/orvella/orvella\"\n";
    const std::pair<QByteArray, Status> cases[] = {
        {ours, Status::enabled},
        {"[Desktop Entry]\nExec = \"/opt/orvella/orvella\"\n", Status::enabled},
        {"[Desktop Entry]\nExec=\"/old/place/orvella\"\n", Status::notRegistered},
        {ours + "Hidden=true\n", Status::notRegistered},
        {ours + "X-GNOME-Autostart-enabled=false\n", Status::notRegistered},
        {"[Other Group]\nExec=\"/opt/orvella/orvella\"\n", Status::notRegistered},
        {"", Status::notRegistered},
    };
    for (const auto& [text, expected] : cases) {
        writeEntry(text);
        EXPECT_EQ(item->status(), expected) << text.toStdString();
    }
    // Registering again replaces a stale entry with one for this program.
    writeEntry("[Desktop Entry]\nExec=\"/old/place/orvella\"\nHidden=true\n");
    EXPECT_EQ(item->registerItem(), std::nullopt);
    EXPECT_EQ(item->status(), Status::enabled);
}

TEST(XdgLoginItem, AFolderThatCannotBeMadeGivesAReasonAndNoEntry)
{
    // A file where the autostart folder should be.
    QDir().mkpath(IsolatedHome::current().configHome());
    QFile blocker(autostartFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto item = LoginItem::createXdgAutostart();
    const std::optional<QString> failure = item->registerItem();
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_EQ(item->status(), Status::notRegistered);
}

} // namespace
