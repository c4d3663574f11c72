#include "library/ListeningStats.h"

ListeningStats::ListeningStats() = default;

void ListeningStats::tick(const QString&) {}
double ListeningStats::todayListeningTime() const { return 0; }
double ListeningStats::weekListeningTime() const { return 0; }
QList<ListeningStats::ArtistTime> ListeningStats::topArtists(int) const { return {}; }
int ListeningStats::currentStreak() const { return 0; }
QString ListeningStats::formatTime(double) { return QStringLiteral("0m"); }
QByteArray ListeningStats::encode(const QList<DailyRecord>&) { return {}; }
std::optional<QList<DailyRecord>> ListeningStats::decode(const QByteArray&) { return std::nullopt; }
QString ListeningStats::todayText() const { return {}; }
QDate ListeningStats::today() const { return {}; }
void ListeningStats::prune() {}
void ListeningStats::save() {}
