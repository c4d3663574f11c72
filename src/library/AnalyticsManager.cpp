#include "library/AnalyticsManager.h"

#include "platform/AppContext.h"
#include "platform/HttpPolicy.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

namespace {

// The leading decimal digits of the system's version ("12" of Debian 12.5).
QString osMajorVersion()
{
    const QString version = QSysInfo::productVersion();
    qsizetype digits = 0;
    while (digits < version.size() && version[digits].isDigit() && version[digits].unicode() < 128)
        ++digits;
    bool ok = false;
    const qint64 major = version.left(digits).toLongLong(&ok);
    return QString::number(ok ? major : 0);
}

QString bundleVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

} // namespace

AnalyticsManager& AnalyticsManager::shared() { return AppContext::current().shared<AnalyticsManager>(); }

AnalyticsManager::AnalyticsManager()
    : optOut_(AppContext::current().defaults(), kOptOutKey, false)
    , lastPing_(AppContext::current().defaults(), kLastPingKey, 0.0)
    , installId_(AppContext::current().defaults(), kInstallIdKey)
    , endpoint_(AppContext::current().defaults(), kEndpointKey)
{}

AnalyticsManager::~AnalyticsManager() = default;

bool AnalyticsManager::isOptedOut() const { return optOut_.value(); }

void AnalyticsManager::setOptedOut(bool optedOut)
{
    optOut_.store(optedOut);
    lastPing_.clear();
}

void AnalyticsManager::pingIfNeeded()
{
    if (isOptedOut())
        return;
    const double now = double(AppContext::current().clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    if (now - lastPing_.value() < kPingIntervalSeconds)
        return;
    // Stored first, so a ping that fails is not retried before the next day.
    lastPing_.store(now);
    sendPing();
}

QString AnalyticsManager::installId()
{
    const QString stored = installId_.value();
    if (!stored.isEmpty())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    installId_.store(made);
    return made;
}

void AnalyticsManager::sendPing()
{
    const QUrl endpoint(endpoint_.value(), QUrl::StrictMode);
    // The ping goes to an https endpoint (or a loopback one in tests), silently or not at all.
    if (!HttpPolicy::isAllowedBase(endpoint))
        return;

    const QJsonObject body{
        {QStringLiteral("installId"), installId()},
        {QStringLiteral("app"), QStringLiteral("orvella")},
        {QStringLiteral("version"), bundleVersion()},
        {QStringLiteral("osMajor"), osMajorVersion()},
    };
    HttpPolicy::Request request;
    request.url = endpoint;
    request.method = "POST";
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers = {{"Content-Type", "application/json"}};
    request.deadlineSeconds = kPingDeadlineSeconds;
    request.maxBodyBytes = kMaxReplyBytes;
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    // The reply is not looked at.
    HttpPolicy::send(*network_, request, this, [](const HttpPolicy::Result&) {});
}
