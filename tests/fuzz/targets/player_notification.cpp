// Player notifications of any shape, from either player, one after another:
// the service never publishes a non-finite duration or elapsed time.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "FuzzTarget.h"

namespace {

const QStringList kKeys = {QStringLiteral("Player State"),
                           QStringLiteral("Name"),
                           QStringLiteral("Artist"),
                           QStringLiteral("Album"),
                           QStringLiteral("Total Time"),
                           QStringLiteral("Duration"),
                           QStringLiteral("Playback Position"),
                           QStringLiteral("Artwork URL")};
const QStringList kStates = {QStringLiteral("Playing"), QStringLiteral("Paused"), QStringLiteral("Stopped")};

} // namespace

ORVELLA_FUZZ_TARGET(player_notification)
{
    FuzzInput input(data, size);
    FuzzService run;
    const std::uint8_t running = input.byte();
    run.host().setRunning(App::music, running & 1);
    run.host().setRunning(App::spotify, running & 2);
    run.start();

    for (int i = 0; i < 4 && !input.atEnd(); ++i) {
        const App app = input.flag() ? App::spotify : App::music;
        QVariantMap info = input.map(kKeys, 1);
        // Most notifications name a state the players really send.
        const int state = input.pick(kStates.size() + 1);
        if (state < kStates.size())
            info.insert(QStringLiteral("Player State"), kStates[state]);
        run.host().post(app, info);
        TestContext::flushMainQueue();
        run.checkPublished(QStringLiteral("notification %1").arg(i + 1));
        run.tick();
        run.checkPublished(QStringLiteral("tick after notification %1").arg(i + 1));
    }
}
