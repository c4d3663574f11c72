#include "online/SpotifyAuthManager.h"

#include "platform/AppContext.h"
#include "platform/HttpPolicy.h"
#include "platform/SecretStore.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

#include <openssl/rand.h>

#include <cmath>
#include <limits>

namespace {

const QString kAccessTokenKey = QStringLiteral("access_token");
const QString kRefreshTokenKey = QStringLiteral("refresh_token");
const QString kExpiresAtKey = QStringLiteral("expires_at");
const char* const kBufferProperty = "orvellaRequestBytes";

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        qFatal("no secure random bytes");
    return bytes;
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// A number as a whole: no blanks around it, nothing after it, finite.
std::optional<double> wholeNumber(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The value of the first `name=value` piece of a query, decoded; the raw
// text when it holds a bad escape.
std::optional<QString> queryValue(const QString& query, const QString& name)
{
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() != 2 || parts[0] != name)
            continue;
        const QByteArray raw = parts[1].toUtf8();
        for (int i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%')
                continue;
            if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
                return parts[1];
        }
        const QByteArray decoded = QByteArray::fromPercentEncoding(raw);
        if (!isUtf8(decoded))
            return parts[1];
        return QString::fromUtf8(decoded);
    }
    return std::nullopt;
}

QByteArray pageFor(bool connected)
{
    const QByteArray heading =
        connected ? QByteArrayLiteral("\xE2\x9C\x93 Connected") : QByteArrayLiteral("Connection failed");
    return QByteArrayLiteral("<!DOCTYPE html>\n"
                             "<html>\n"
                             "<head>\n"
                             "<meta charset=\"utf-8\">\n"
                             "<title>Orvella</title>\n"
                             "<style>\n"
                             "body { font-family: -apple-system, BlinkMacSystemFont, sans-serif; max-width: 480px; "
                             "margin: 80px auto; padding: 0 24px; color: #2c241f; }\n"
                             "h1 { font-weight: 600; }\n"
                             "p { color: #6e5a4a; line-height: 1.5; }\n"
                             ".ok { color: #2a8a3e; }\n"
                             "</style>\n"
                             "</head>\n"
                             "<body>\n"
                             "<h1>")
        + heading
        + QByteArrayLiteral("</h1>\n"
                            "<p>You can close this tab and return to Orvella.</p>\n"
                            "</body>\n"
                            "</html>\n");
}

QByteArray replyWith(const QByteArray& status, const QByteArray& contentType, const QByteArray& body)
{
    QByteArray reply = "HTTP/1.1 " + status + "\r\n";
    if (!contentType.isEmpty())
        reply += "Content-Type: " + contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    return reply + body;
}

void closeAfterSending(QTcpSocket* socket, const QByteArray& reply)
{
    socket->setProperty(kBufferProperty, QVariant());
    socket->disconnect();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (!reply.isEmpty())
        socket->write(reply);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void dropConnection(QTcpSocket* socket)
{
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

} // namespace

SpotifyAuthManager::Settings SpotifyAuthManager::buildSettings()
{
    return Settings{QStringLiteral(ORVELLA_SPOTIFY_CLIENT_ID), QUrl(QStringLiteral(ORVELLA_SPOTIFY_ACCOUNTS_BASE)),
                    7421};
}

SpotifyAuthManager& SpotifyAuthManager::shared() { return AppContext::current().shared<SpotifyAuthManager>(); }

SpotifyAuthManager::SpotifyAuthManager()
    : SpotifyAuthManager(buildSettings())
{}

SpotifyAuthManager::SpotifyAuthManager(Settings settings)
    : settings_(std::move(settings))
    , network_(new QNetworkAccessManager(this))
{
    loadTokensFromKeychain();
}

SpotifyAuthManager::~SpotifyAuthManager()
{
    if (listener_)
        listener_->close();
}

bool SpotifyAuthManager::isConfigured() const
{
    return !settings_.clientID.isEmpty() && !settings_.clientID.contains(QStringLiteral("REPLACE_WITH"));
}

QString SpotifyAuthManager::redirectURI() const
{
    const quint16 port = listener_ && listener_->isListening() ? listener_->serverPort() : settings_.listenerPort;
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(kRedirectPath);
}

quint16 SpotifyAuthManager::listeningPort() const
{
    return listener_ && listener_->isListening() ? listener_->serverPort() : 0;
}

QString SpotifyAuthManager::makeCodeVerifier()
{
    static const QByteArray alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";
    // Bytes from 198 up are thrown away, so every character is equally likely.
    const int limit = 256 - 256 % alphabet.size();
    QString verifier;
    while (verifier.size() < 64) {
        for (const char byte : randomBytes(64)) {
            const int value = static_cast<unsigned char>(byte);
            if (value >= limit)
                continue;
            verifier.append(QLatin1Char(alphabet[value % alphabet.size()]));
            if (verifier.size() == 64)
                break;
        }
    }
    return verifier;
}

QString SpotifyAuthManager::codeChallenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QByteArray SpotifyAuthManager::formEncode(const QList<QPair<QString, QString>>& fields)
{
    // Letters, digits and -._~!$'()*,;:@/? stay; every other byte is escaped.
    static const QByteArray kept = "-._~!$'()*,;:@/?";
    QByteArrayList pairs;
    for (const auto& [key, value] : fields)
        pairs.append(key.toUtf8().toPercentEncoding(kept) + '=' + value.toUtf8().toPercentEncoding(kept));
    return pairs.join('&');
}

void SpotifyAuthManager::loadTokensFromKeychain()
{
    SecretStore& store = *AppContext::current().platform().secretStore;
    const quint64 generation = generation_;
    loadsPending_ = 3;
    auto finished = [this] {
        if (--loadsPending_ > 0)
            return;
        loaded_ = true;
        setAuthorized(refreshToken_.has_value());
        const auto waiting = std::move(waitingForLoad_);
        waitingForLoad_.clear();
        for (const auto& completion : waiting)
            getValidToken(completion);
    };
    store.read(kKeychainService, kAccessTokenKey, this, [this, generation, finished](std::optional<QString> value) {
        if (generation == generation_)
            accessToken_ = value;
        finished();
    });
    store.read(kKeychainService, kRefreshTokenKey, this, [this, generation, finished](std::optional<QString> value) {
        if (generation == generation_)
            refreshToken_ = value;
        finished();
    });
    store.read(kKeychainService, kExpiresAtKey, this, [this, generation, finished](std::optional<QString> value) {
        if (generation == generation_ && value)
            expiresAt_ = wholeNumber(*value);
        finished();
    });
}

void SpotifyAuthManager::saveToKeychain(const QString& key, const QString& value)
{
    AppContext::current().platform().secretStore->write(kKeychainService, key, value, this);
}

void SpotifyAuthManager::deleteFromKeychain(const QString& key)
{
    AppContext::current().platform().secretStore->remove(kKeychainService, key, this);
}

bool SpotifyAuthManager::accountsBaseAllowed() const
{
    if (HttpPolicy::isAllowedBase(settings_.accountsBase))
        return true;
    qCWarning(onlineLog).noquote() << "[Orvella] Spotify accounts address refused (https only):"
                                   << settings_.accountsBase.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    return false;
}

QUrl SpotifyAuthManager::endpoint(const QString& path) const
{
    QUrl url = settings_.accountsBase;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

void SpotifyAuthManager::startAuthorization()
{
    if (!isConfigured()) {
        qCWarning(onlineLog).noquote() << QStringLiteral("[Orvella] Spotify Client ID not set — auth aborted");
        return;
    }
    if (!accountsBaseAllowed())
        return;
    const QString verifier = makeCodeVerifier();
    const QString challenge = codeChallenge(verifier);
    // A second sign-in replaces the first one entirely.
    endSignIn();
    pendingCodeVerifier_ = verifier;
    pendingState_ = base64Url(randomBytes(32));

    QString error;
    if (!startLoopbackListener(&error)) {
        qCWarning(onlineLog).noquote() << QStringLiteral("[Orvella] Failed to start loopback HTTP listener: ") + error;
        pendingCodeVerifier_.reset();
        pendingState_.clear();
        return;
    }
    pendingRedirectURI_ = redirectURI();
    signInExpiry_ =
        ScheduledTask(&AppContext::current().scheduler(),
                      AppContext::current().scheduler().after(kSignInLifetimeSeconds, this, [this] { endSignIn(); }));

    const QList<QPair<QString, QString>> items{
        {QStringLiteral("client_id"), settings_.clientID},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), pendingRedirectURI_},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("scope"), kScopes},
        {QStringLiteral("state"), pendingState_},
    };
    QByteArrayList query;
    for (const auto& [name, value] : items)
        query.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    QUrl url = endpoint(QStringLiteral("/authorize"));
    url.setQuery(QString::fromLatin1(query.join('&')), QUrl::StrictMode);
    if (!url.isValid())
        return;
    AppContext::current().platform().workspace->open(url);
}

bool SpotifyAuthManager::startLoopbackListener(QString* error)
{
    auto* server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, settings_.listenerPort)) {
        *error = server->errorString();
        delete server;
        return false;
    }
    connect(server, &QTcpServer::acceptError, this, [server](QAbstractSocket::SocketError) {
        qCWarning(onlineLog).noquote() << QStringLiteral("[Orvella] Loopback listener failed: ")
                + server->errorString();
    });
    connect(server, &QTcpServer::newConnection, this, &SpotifyAuthManager::acceptConnections);
    listener_ = server;
    return true;
}

void SpotifyAuthManager::acceptConnections()
{
    auto* server = qobject_cast<QTcpServer*>(sender());
    if (!server)
        return;
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Owned by the manager, so a closed listener leaves no socket behind.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readConnection(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QTcpSocket> guard(socket);
        // A connection that never sends its request line is dropped.
        AppContext::current().scheduler().after(kConnectionTimeoutSeconds, socket, [guard] {
            if (guard)
                dropConnection(guard);
        });
        if (socket->bytesAvailable() > 0)
            readConnection(socket);
    }
}

void SpotifyAuthManager::readConnection(QTcpSocket* socket)
{
    QByteArray bytes = socket->property(kBufferProperty).toByteArray();
    bytes += socket->read(kMaxRequestLineBytes - bytes.size());
    const qsizetype lineEnd = bytes.indexOf("\r\n");
    if (lineEnd < 0 && bytes.size() < kMaxRequestLineBytes) {
        socket->setProperty(kBufferProperty, bytes);
        return;
    }
    handleLoopbackConnection(socket, lineEnd < 0 ? bytes : bytes.left(lineEnd));
}

void SpotifyAuthManager::handleLoopbackConnection(QTcpSocket* socket, const QByteArray& requestLine)
{
    if (requestLine.isEmpty() || !isUtf8(requestLine)) {
        dropConnection(socket);
        return;
    }
    const QStringList pieces = QString::fromUtf8(requestLine).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString target = pieces.size() >= 2 ? pieces[1] : QString();
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? target : target.left(mark);
    const QString query = mark < 0 ? QString() : target.mid(mark + 1);

    // Only the browser coming back from this sign-in ends it.
    const bool isRedirect = listener_ && pieces.size() >= 2 && pieces[0] == QLatin1String("GET")
        && path == kRedirectPath && !pendingState_.isEmpty()
        && queryValue(query, QStringLiteral("state")) == pendingState_;
    if (!isRedirect) {
        closeAfterSending(socket, replyWith("404 Not Found", QByteArray(), QByteArray()));
        return;
    }
    const std::optional<QString> code = queryValue(query, QStringLiteral("code"));
    closeAfterSending(socket, replyWith("200 OK", "text/html; charset=utf-8", pageFor(code.has_value())));

    const std::optional<QString> verifier = pendingCodeVerifier_;
    const QString redirectAddress = pendingRedirectURI_;
    endSignIn();
    if (code && verifier)
        exchangeCodeForToken(*code, *verifier, redirectAddress);
}

void SpotifyAuthManager::endSignIn()
{
    signInExpiry_.cancel();
    pendingCodeVerifier_.reset();
    pendingState_.clear();
    pendingRedirectURI_.clear();
    if (listener_) {
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
}

double SpotifyAuthManager::secondsSinceReferenceDate() const
{
    return AppContext::current().clock().wallNow().toMSecsSinceEpoch() / 1000.0 - kReferenceDateOffset;
}

void SpotifyAuthManager::exchangeCodeForToken(const QString& code, const QString& verifier,
                                              const QString& redirectAddress)
{
    if (!accountsBaseAllowed())
        return;
    HttpPolicy::Request request;
    request.url = endpoint(QStringLiteral("/api/token"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formEncode({{QStringLiteral("client_id"), settings_.clientID},
                               {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), code},
                               {QStringLiteral("redirect_uri"), redirectAddress},
                               {QStringLiteral("code_verifier"), verifier}});
    request.deadlineSeconds = kTokenTimeoutSeconds;
    const quint64 generation = generation_;
    HttpPolicy::send(*network_, request, this, [this, generation](const HttpPolicy::Result& result) {
        const QJsonObject json = QJsonDocument::fromJson(result.body).object();
        const bool usable = result.isAnswer() && result.status == 200 && json.value(kAccessTokenKey).isString();
        if (!usable) {
            // The status only: the reply may echo the code.
            qCWarning(onlineLog).noquote()
                << QStringLiteral("[Orvella] Spotify token exchange failed (HTTP %1)").arg(result.status);
            return;
        }
        // A disconnect while the exchange ran wins over its answer.
        if (generation == generation_)
            absorbTokenResponse(json);
    });
}

bool SpotifyAuthManager::absorbTokenResponse(const QJsonObject& json)
{
    const QJsonValue access = json.value(kAccessTokenKey);
    if (!access.isString())
        return false;
    ++generation_;
    accessToken_ = access.toString();
    saveToKeychain(kAccessTokenKey, *accessToken_);
    if (const QJsonValue refresh = json.value(kRefreshTokenKey); refresh.isString()) {
        refreshToken_ = refresh.toString();
        saveToKeychain(kRefreshTokenKey, *refreshToken_);
    }
    if (const QJsonValue expiresIn = json.value(QStringLiteral("expires_in")); expiresIn.isDouble()) {
        const double seconds = expiresIn.toDouble();
        if (std::isfinite(seconds) && seconds == std::floor(seconds)) {
            const double clamped = std::clamp(seconds, double(std::numeric_limits<qint64>::min()),
                                              double(std::numeric_limits<qint64>::max()));
            expiresAt_ = secondsSinceReferenceDate() + clamped;
            saveToKeychain(kExpiresAtKey, QString::number(*expiresAt_, 'g', QLocale::FloatingPointShortest));
        }
    }
    setAuthorized(accessToken_.has_value());
    return true;
}

void SpotifyAuthManager::getValidToken(std::function<void(std::optional<QString>)> completion)
{
    if (!loaded_) {
        waitingForLoad_.append(std::move(completion));
        return;
    }
    if (accessToken_ && expiresAt_ && *expiresAt_ - secondsSinceReferenceDate() > 60) {
        completion(accessToken_);
        return;
    }
    if (!refreshToken_) {
        completion(std::nullopt);
        return;
    }
    waitingForRefresh_.append(std::move(completion));
    if (!refreshing_)
        refreshAccessToken();
}

void SpotifyAuthManager::refreshAccessToken()
{
    if (!accountsBaseAllowed()) {
        finishRefresh(std::nullopt);
        return;
    }
    refreshing_ = true;
    HttpPolicy::Request request;
    request.url = endpoint(QStringLiteral("/api/token"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formEncode({{QStringLiteral("client_id"), settings_.clientID},
                               {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                               {QStringLiteral("refresh_token"), *refreshToken_}});
    request.deadlineSeconds = kTokenTimeoutSeconds;
    const quint64 generation = generation_;
    HttpPolicy::send(*network_, request, this, [this, generation](const HttpPolicy::Result& result) {
        const QJsonObject json = QJsonDocument::fromJson(result.body).object();
        const bool usable = result.isAnswer() && result.status == 200 && json.value(kAccessTokenKey).isString();
        if (!usable || generation != generation_) {
            finishRefresh(std::nullopt);
            return;
        }
        absorbTokenResponse(json);
        finishRefresh(accessToken_);
    });
}

void SpotifyAuthManager::finishRefresh(const std::optional<QString>& token)
{
    refreshing_ = false;
    const auto waiting = std::move(waitingForRefresh_);
    waitingForRefresh_.clear();
    for (const auto& completion : waiting)
        completion(token);
}

void SpotifyAuthManager::disconnect()
{
    ++generation_;
    accessToken_.reset();
    refreshToken_.reset();
    expiresAt_.reset();
    setAuthorized(false);
    deleteFromKeychain(kAccessTokenKey);
    deleteFromKeychain(kRefreshTokenKey);
    deleteFromKeychain(kExpiresAtKey);
    // A sign-in still waiting for its browser ends too.
    endSignIn();
}

void SpotifyAuthManager::setAuthorized(bool value)
{
    isAuthorized_ = value;
    Q_EMIT isAuthorizedChanged(value);
}
