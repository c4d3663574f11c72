// The Music app's up-next and reaction answers of any bytes: every entry
// comes from one whole record, and a reaction reads as two flags.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "FuzzTarget.h"

ORVELLA_FUZZ_TARGET(upnext_answer)
{
    FuzzInput input(data, size);
    const int limit = input.pick(20) - 2;
    const QString reaction = input.text(24);
    const QString upNext = input.rest();

    FuzzService run;
    run.host().play(App::music,
                    {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, QString()});
    run.host().music().reactionAnswer = reaction;
    run.host().music().upNextAnswer = upNext;
    run.start();

    const NowPlayingService::TrackReaction read = run.service().currentTrackReaction();
    FUZZ_CHECK(!read.loved || reaction.contains(QStringLiteral("true")), quoted(reaction));
    FUZZ_CHECK(!read.disliked || reaction.contains(QLatin1Char('|')), quoted(reaction));

    const QList<NowPlayingService::UpNextTrack> tracks = run.service().upNextTracks(limit);
    FUZZ_CHECK(tracks.size() <= upNext.count(QStringLiteral("|||")), QStringLiteral("%1 tracks").arg(tracks.size()));
    for (const NowPlayingService::UpNextTrack& track : tracks) {
        for (const QString& field : {track.title, track.artist}) {
            FUZZ_CHECK(!field.contains(QStringLiteral("|||")), quoted(field));
            FUZZ_CHECK(!field.contains(QStringLiteral("###")), quoted(field));
        }
    }
    run.checkPublished(QStringLiteral("after the up-next answer"));
}
