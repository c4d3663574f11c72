#include "platform/DisplayChoice.h"

#include <QList>

#include <optional>

#include <gtest/gtest.h>

namespace {

using Outcome = DisplayChoice::Outcome;

TEST(DisplayChoice, RunsOnX11WhereverThereIsAnXDisplayAndStopsWhereThereIsNone)
{
    struct Case {
        const char* name;
        DisplayChoice::Environment environment;
        bool serverAnswers;
        Outcome expected;
    };
    const Case cases[] = {
        {"an X11 session", {":0", "", ""}, true, Outcome::x11},
        {"a Wayland session with XWayland", {":0", "wayland-0", ""}, true, Outcome::xwayland},
        {"a Wayland session without XWayland", {"", "wayland-0", ""}, true, Outcome::noDisplay},
        {"no display at all", {"", "", ""}, true, Outcome::noDisplay},
        {"a display nobody answers at", {":9", "", ""}, false, Outcome::noDisplay},
        {"X11 asked for by hand", {":0", "wayland-0", "xcb"}, true, Outcome::asConfigured},
        {"X11 asked for by hand, no display", {"", "", "xcb"}, true, Outcome::noDisplay},
        {"another platform asked for by hand", {"", "wayland-0", "offscreen"}, false, Outcome::asConfigured},
    };
    for (const Case& c : cases) {
        QList<QByteArray> tried;
        const DisplayChoice choice = DisplayChoice::decide(c.environment, [&](const QByteArray& display) {
            tried.append(display);
            return c.serverAnswers;
        });
        EXPECT_EQ(choice.outcome, c.expected) << c.name;
        EXPECT_LE(tried.size(), 1) << c.name;
        EXPECT_EQ(choice.logLine().isEmpty(), c.expected != Outcome::xwayland) << c.name;
    }
}

TEST(DisplayChoice, OnlyTheX11OutcomesChooseQtsPlatform)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const Outcome outcome : {Outcome::asConfigured, Outcome::noDisplay}) {
        DisplayChoice{outcome}.apply();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");
    }
    DisplayChoice{Outcome::xwayland}.apply();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

TEST(DisplayChoice, QtsX11ConnectionGoesWithoutSharedImagesAndChildrenGetTheUsersEnvironment)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    struct Case {
        const char* name;
        Outcome outcome;
        QByteArray configured; // QT_QPA_PLATFORM before
        std::optional<QByteArray> users; // QT_XCB_NO_MITSHM before
        std::optional<QByteArray> whileStarting; // after apply()
    };
    const Case cases[] = {
        {"X11", Outcome::x11, "", std::nullopt, "1"},
        {"XWayland", Outcome::xwayland, "", std::nullopt, "1"},
        {"xcb by hand", Outcome::asConfigured, "xcb", std::nullopt, "1"},
        {"another platform by hand", Outcome::asConfigured, "offscreen", std::nullopt, std::nullopt},
        {"the user's own value", Outcome::x11, "", "0", "0"},
    };
    auto current = []() -> std::optional<QByteArray> {
        if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
            return std::nullopt;
        return qgetenv("QT_XCB_NO_MITSHM");
    };
    for (const Case& c : cases) {
        qputenv("QT_QPA_PLATFORM", c.configured);
        if (c.users)
            qputenv("QT_XCB_NO_MITSHM", *c.users);
        else
            qunsetenv("QT_XCB_NO_MITSHM");
        DisplayChoice choice{c.outcome};
        choice.apply();
        EXPECT_EQ(current(), c.whileStarting) << c.name;
        choice.restoreEnvironment();
        EXPECT_EQ(current(), c.users) << c.name;
    }
    qunsetenv("QT_XCB_NO_MITSHM");
    qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace
