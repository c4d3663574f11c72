#pragma once

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

// The one streaming-service account: the browser sign-in with a loopback
// redirect, the tokens in the keyring, and a valid access token on request.
// GUI thread only; every completion runs on the GUI thread.
class SpotifyAuthManager : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString clientID;
        QUrl accountsBase; // authorize and token endpoints
        quint16 listenerPort = 7421; // 0: any free port (tests)
    };
    // The values this build was configured with.
    static Settings buildSettings();

    static inline const QString kKeychainService = QStringLiteral("com.quillfen.orvella.spotify");
    static inline const QString kScopes =
        QStringLiteral("user-read-playback-state user-read-currently-playing user-modify-playback-state");
    static inline const QString kRedirectPath = QStringLiteral("/orvella-spotify-callback");
    static constexpr double kTokenTimeoutSeconds = 60;
    static constexpr double kSignInLifetimeSeconds = 600;
    static constexpr double kConnectionTimeoutSeconds = 5;
    static constexpr int kMaxRequestLineBytes = 8192;

    static SpotifyAuthManager& shared();
    SpotifyAuthManager();
    explicit SpotifyAuthManager(Settings settings);
    ~SpotifyAuthManager() override;

    bool isAuthorized() const { return isAuthorized_; }
    bool isConfigured() const;

    void startAuthorization();
    void disconnect();
    // The access token, refreshed first when it expires within a minute;
    // nothing when none can be had. Waits for the keyring at start.
    void getValidToken(std::function<void(std::optional<QString>)> completion);

    // "http://127.0.0.1:<port>/orvella-spotify-callback" for the listening port.
    QString redirectURI() const;
    // The port a waiting sign-in listens on, or 0.
    quint16 listeningPort() const;

    static QString makeCodeVerifier();
    static QString codeChallenge(const QString& verifier);
    static QByteArray formEncode(const QList<QPair<QString, QString>>& fields);

Q_SIGNALS:
    // Every assignment, also of an equal value.
    void isAuthorizedChanged(bool isAuthorized);

private:
    using Completion = std::function<void(std::optional<QString>)>;

    void loadTokensFromKeychain();
    bool startLoopbackListener(QString* error);
    void acceptConnections();
    void readConnection(QTcpSocket* socket);
    void handleLoopbackConnection(QTcpSocket* socket, const QByteArray& bytes);
    void endSignIn();
    void exchangeCodeForToken(const QString& code, const QString& verifier, const QString& redirectAddress);
    bool absorbTokenResponse(const QJsonObject& json);
    void refreshAccessToken();
    void finishRefresh(const std::optional<QString>& token);
    void setAuthorized(bool value);
    bool accountsBaseAllowed() const;
    QUrl endpoint(const QString& path) const;
    double secondsSinceReferenceDate() const;

    void saveToKeychain(const QString& key, const QString& value);
    void deleteFromKeychain(const QString& key);

    Settings settings_;
    QNetworkAccessManager* network_;
    bool isAuthorized_ = false;
    std::optional<QString> accessToken_;
    std::optional<QString> refreshToken_;
    std::optional<double> expiresAt_; // seconds since 2001-01-01 UTC
    std::optional<QString> pendingCodeVerifier_;
    QString pendingState_;
    QString pendingRedirectURI_; // as sent with the authorize request
    QPointer<QTcpServer> listener_;
    ScheduledTask signInExpiry_;

    bool loaded_ = false;
    int loadsPending_ = 0;
    quint64 generation_ = 0; // moves on every change of the held tokens
    QList<Completion> waitingForLoad_;
    QList<Completion> waitingForRefresh_;
    bool refreshing_ = false;
};
