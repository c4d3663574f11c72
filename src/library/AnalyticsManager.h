#pragma once

#include "platform/StoredSetting.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;

// The anonymous daily usage ping and the user's opt-out. GUI thread only.
class AnalyticsManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kInstallIdKey = QStringLiteral("com.quillfen.orvella.analytics.installId");
    static inline const QString kLastPingKey = QStringLiteral("com.quillfen.orvella.analytics.lastPing");
    static inline const QString kOptOutKey = QStringLiteral("com.quillfen.orvella.analytics.optOut");
    // The usage-ping endpoint (path "/ping"); without one nothing is sent.
    static inline const QString kEndpointKey = QStringLiteral("com.quillfen.orvella.analytics.endpoint");
    static constexpr double kPingIntervalSeconds = 86400;
    // A total from the request's start.
    static constexpr double kPingDeadlineSeconds = 10;
    // The reply is ignored; more than this is not even read.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;

    static AnalyticsManager& shared();
    AnalyticsManager();
    ~AnalyticsManager() override;

    bool isOptedOut() const;
    // Also forgets the last ping, so the next launch decides afresh.
    void setOptedOut(bool optedOut);

    // Sends the ping when one is due; returns at once.
    void pingIfNeeded();

private:
    QString installId();
    void sendPing();

    StoredSetting<bool> optOut_;
    StoredSetting<double> lastPing_;
    StoredSetting<QString> installId_;
    StoredSetting<QString> endpoint_;
    std::unique_ptr<QNetworkAccessManager> network_;
};
