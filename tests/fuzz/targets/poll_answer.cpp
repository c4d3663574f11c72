// Poll answers of any bytes, from either player, one after another: the
// service never publishes a non-finite duration or elapsed time, and a seek
// keeps them finite too.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "FuzzTarget.h"

ORVELLA_FUZZ_TARGET(poll_answer)
{
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const double seekTarget = input.real();
    // Answers are separated by NUL bytes; each one is polled in turn.
    const QList<QByteArray> answers = input.restBytes().split('\0').mid(0, 4);

    FuzzService run;
    const App app = (flags & 1) ? App::spotify : App::music;
    run.host().setRunning(app, true);
    if (flags & 2)
        run.host().play(app == App::music ? App::spotify : App::music,
                        {QStringLiteral("Other"), QStringLiteral("Band"), QStringLiteral("Album"), 180, QString()});
    run.host().player(app).pollAnswer = QString::fromUtf8(answers.first());
    run.start();
    run.checkPublished(QStringLiteral("first poll"));

    for (qsizetype i = 1; i < answers.size(); ++i) {
        run.host().player(app).pollAnswer = QString::fromUtf8(answers[i]);
        run.service().refresh();
        run.checkPublished(QStringLiteral("poll %1").arg(i + 1));
        run.tick();
        run.checkPublished(QStringLiteral("tick after poll %1").arg(i + 1));
    }
    run.service().seekTo(seekTarget);
    run.checkPublished(QStringLiteral("seek to %1").arg(seekTarget));
    run.tick();
    run.checkPublished(QStringLiteral("tick after the seek"));
}
