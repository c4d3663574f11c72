#pragma once

#include "platform/StoredSetting.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>

// One calendar day of listening.
struct DailyRecord {
    QString date; // yyyy-MM-dd
    double totalSeconds = 0;
    QMap<QString, double> artists;

    friend bool operator==(const DailyRecord&, const DailyRecord&) = default;
};

// Listening time per day and per artist, fed once a second by the
// now-playing service and saved every 30 counted seconds, at quit and when
// the object goes. Days follow the time zone in force when the object was
// made.
class ListeningStats {
public:
    static inline const QString kStorageKey = QStringLiteral("orvella_listening_stats");
    static constexpr int kSaveEveryTicks = 30;
    static constexpr int kKeptDays = 90;

    struct ArtistTime {
        QString name;
        double seconds = 0;
    };

    ListeningStats();
    // Saves what was counted since the last save.
    ~ListeningStats();
    ListeningStats(const ListeningStats&) = delete;
    ListeningStats& operator=(const ListeningStats&) = delete;

    void tick(const QString& artist);
    double todayListeningTime() const;
    double weekListeningTime() const;
    QList<ArtistTime> topArtists(int limit = 5) const;
    int currentStreak() const;
    static QString formatTime(double seconds);
    // Saves the seconds counted since the last save, if any.
    void savePending();

    const QList<DailyRecord>& records() const { return records_; }

    static QByteArray encode(const QList<DailyRecord>& records);
    // Nothing when the data is not an array of complete records.
    static std::optional<QList<DailyRecord>> decode(const QByteArray& data);

private:
    QDate today() const;
    static QString dayText(const QDate& day);
    void prune();
    void save();

    StoredSetting<QByteArray> stored_;
    QTimeZone timeZone_;
    QList<DailyRecord> records_;
    int tickCount_ = 0;
};
