#pragma once

#include "platform/ScriptRunner.h"
#include "platform/mpris/MprisPlayerDirectory.h"
#include "platform/mpris/MprisPlayerState.h"
#include "platform/mpris/MprisPositionClock.h"

#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QSet>

#include <array>
#include <memory>

class Clock;

// Answers the program's own player scripts from the MPRIS players, in the
// scripts' own answer formats. Any other text gets no answer; so does a
// player that is gone, one that does not answer within the limit, and a
// command the player says it cannot carry out. GUI thread only.
class MprisScriptRunner final : public QObject, public ScriptRunner {
    Q_OBJECT
public:
    MprisScriptRunner(std::shared_ptr<MprisPlayerDirectory> players, std::shared_ptr<const Clock> clock);

    using ScriptRunner::run;
    std::optional<QString> run(const QString& source, int timeoutMs) override;

private Q_SLOTS:
    void onSeeked(const QDBusMessage& message);

private:
    enum class Command {
        poll,
        playPause,
        nextTrack,
        previousTrack,
        seek,
        pauseIfPlaying,
        countTracks,
        upNext,
        playTrack,
    };
    struct Script {
        Command command;
        MprisRole role;
        double seconds = 0; // seek
        qint64 integer = 0; // up next limit, playlist index
    };
    std::optional<Script> recognise(const QString& source) const;
    std::optional<QString> answer(const Script& script, const MprisPlayerDirectory::Player& player,
                                  const QDeadlineTimer& deadline);
    std::optional<QString> poll(MprisRole role, const MprisPlayerDirectory::Player& player,
                                const QDeadlineTimer& deadline);
    std::optional<QString> upNext(const MprisPlayerDirectory::Player& player, qint64 limit,
                                  const QDeadlineTimer& deadline);
    std::optional<QString> playTrack(const MprisPlayerDirectory::Player& player, qint64 index,
                                     const QDeadlineTimer& deadline);
    std::optional<QString> countTracks(const MprisPlayerDirectory::Player& player, const QDeadlineTimer& deadline);

    std::optional<QVariantMap> properties(const QString& owner, const QString& interface,
                                          const QDeadlineTimer& deadline);
    std::optional<QVariant> property(const QString& owner, const QString& interface, const QString& name,
                                     const QDeadlineTimer& deadline);
    // The track ids of the player's track list; nothing without one.
    std::optional<QStringList> trackList(const QString& owner, const QDeadlineTimer& deadline);
    // The answer to a command: empty text once the player took it.
    std::optional<QString> command(const QString& owner, const QString& interface, const QString& method,
                                   const QVariantList& arguments, const QDeadlineTimer& deadline);
    Mpris::CallResult call(const QString& owner, const QString& interface, const QString& method,
                           const QVariantList& arguments, const QDeadlineTimer& deadline);

    MprisPositionClock& positionOf(MprisRole role);

    std::shared_ptr<MprisPlayerDirectory> players_;
    std::shared_ptr<const Clock> clock_;
    QHash<QString, Script> fixedScripts_;
    // One per role; they read clock_, so they come after it.
    std::array<MprisPositionClock, 2> positions_;
    // Players that let a call run out of time are not asked again until the
    // GUI thread is back in its event loop, so one pass waits for each once.
    QSet<QString> timedOut_;
};
