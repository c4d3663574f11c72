#include "platform/PlayerScripts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

using App = PlayerScripts::App;
using Matcher = std::function<std::optional<QString>(const QString&)>;

struct FramedScript {
    const char* name;
    std::function<QString()> make; // the script with its number in place
    QString number; // as the script writes it
    Matcher match;
};

void PrintTo(const FramedScript& script, std::ostream* out) { *out << script.name; }

// Each script's own text gives its number back; a text of another shape,
// even one character off, never gives that number (the runner then reads the
// number itself, so "42.5\n" after a seek's frame is refused there).
class PlayerScriptsFrameTest : public ::testing::TestWithParam<FramedScript> {};

TEST_P(PlayerScriptsFrameTest, TheScriptGivesItsNumberBackAndNearMissesGiveNothing)
{
    const FramedScript& script = GetParam();
    const QString text = script.make();
    EXPECT_EQ(script.match(text), script.number);

    QString oneCharacterOff = text;
    oneCharacterOff[0] = QLatin1Char('T');
    QString otherApp = text;
    otherApp.replace(QStringLiteral("\"Music\""), QStringLiteral("\"Finder\""))
        .replace(QStringLiteral("\"Spotify\""), QStringLiteral("\"Finder\""));
    const QStringList nearMisses{
        text + QLatin1Char('\n'),
        QLatin1Char(' ') + text,
        oneCharacterOff,
        otherApp,
        text.left(text.size() / 2),
        QString(),
    };
    for (const QString& miss : nearMisses)
        EXPECT_NE(script.match(miss), std::optional<QString>(script.number)) << miss.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayerScriptsFrameTest,
    ::testing::Values(FramedScript{"SeekMusic", [] { return PlayerScripts::seek(App::music, 42.5); },
                                   QStringLiteral("42.5"),
                                   [](const QString& s) { return PlayerScripts::seekArgument(App::music, s); }},
                      FramedScript{"SeekSpotify", [] { return PlayerScripts::seek(App::spotify, 7); },
                                   QStringLiteral("7.0"),
                                   [](const QString& s) { return PlayerScripts::seekArgument(App::spotify, s); }},
                      FramedScript{"UpNext", [] { return PlayerScripts::musicUpNext(8); }, QStringLiteral("8"),
                                   [](const QString& s) { return PlayerScripts::musicUpNextArgument(s); }},
                      FramedScript{"PlayTrack", [] { return PlayerScripts::musicPlayTrack(12); }, QStringLiteral("12"),
                                   [](const QString& s) { return PlayerScripts::musicPlayTrackArgument(s); }}),
    [](const ::testing::TestParamInfo<FramedScript>& row) { return std::string(row.param.name); });

TEST(PlayerScriptsTest, ASeekForOnePlayerIsNoSeekForTheOther)
{
    EXPECT_EQ(PlayerScripts::seekArgument(App::spotify, PlayerScripts::seek(App::music, 3)), std::nullopt);
    EXPECT_EQ(PlayerScripts::seekArgument(App::music, PlayerScripts::seek(App::spotify, 3)), std::nullopt);
}

} // namespace
