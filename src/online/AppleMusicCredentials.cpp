#include "online/AppleMusicCredentials.h"

#include "online/AppleMusicJWT.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/PrivateFile.h"
#include "platform/UserDefaults.h"

#include <QStandardPaths>
#include <QStringDecoder>

AppleMusicCredentials& AppleMusicCredentials::shared() { return AppContext::current().shared<AppleMusicCredentials>(); }

QString AppleMusicCredentials::keyID()
{
    return AppContext::current().defaults().string(kKeyIDKey).value_or(kKeyIDPlaceholder);
}

QString AppleMusicCredentials::teamID()
{
    return AppContext::current().defaults().string(kTeamIDKey).value_or(QString());
}

QString AppleMusicCredentials::keyFilePath()
{
    const QString configured = AppContext::current().defaults().string(kKeyPathKey).value_or(QString());
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/orvella/Orvella_MusicKit.p8");
}

std::optional<QString> AppleMusicCredentials::developerToken() { return shared().mint(); }

std::optional<QString> AppleMusicCredentials::mint()
{
    if (cachedToken_)
        return cachedToken_;
    const QString kid = keyID();
    if (kid == kKeyIDPlaceholder) {
        log(QStringLiteral("keyID not configured yet"));
        return std::nullopt;
    }
    const auto pem = loadP8();
    if (!pem) {
        log(QStringLiteral("could not load .p8"));
        return std::nullopt;
    }
    const double now = double(AppContext::current().clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    const auto signedToken = AppleMusicJWT::sign(*pem, kid, teamID(), now, AppleMusicJWT::kDefaultLifetime);
    if (const auto* error = std::get_if<AppleMusicJWT::SigningError>(&signedToken)) {
        log(QStringLiteral("JWT signing failed: ") + AppleMusicJWT::errorName(*error));
        return std::nullopt;
    }
    cachedToken_ = std::get<QString>(signedToken);
    log(QStringLiteral("dev token minted, len=%1").arg(cachedToken_->size()));
    return cachedToken_;
}

std::optional<QString> AppleMusicCredentials::loadP8()
{
    const auto bytes = PrivateFile::read(keyFilePath());
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void AppleMusicCredentials::log(const QString& message)
{
    AppContext::current().log().append(QStringLiteral("AMCreds"), message);
}
