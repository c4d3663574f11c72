#include "online/AppleMusicAuthWindow.h"

#include "platform/AppContext.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVariantMap>

namespace {

// Forwards the page's console, uncaught errors and rejected promises to the
// "orvellaConsole" handler; a page without the handler keeps working.
const char* const kConsoleForwarding = R"JS(
(function () {
  var kept = { log: console.log, warn: console.warn, error: console.error };
  function text(value) {
    if (value instanceof Error) return value.message + " @ " + (value.stack || "");
    if (value !== null && typeof value === "object") {
      try { return JSON.stringify(value); } catch (e) { return String(value); }
    }
    return String(value);
  }
  function send(level, args) {
    try {
      var parts = [];
      for (var i = 0; i < args.length; i++) parts.push(text(args[i]));
      window.webkit.messageHandlers.orvellaConsole.postMessage({ level: level, msg: parts.join(" ") });
    } catch (e) {}
  }
  ["log", "warn", "error"].forEach(function (level) {
    console[level] = function () {
      send(level, arguments);
      return kept[level].apply(console, arguments);
    };
  });
  window.addEventListener("error", function (event) {
    send("error", ["window.error: " + event.message + " @ " + event.filename + ":" + event.lineno]);
  });
  window.addEventListener("unhandledrejection", function (event) {
    var reason = event.reason;
    send("error", ["unhandledrejection: " + (reason && reason.message ? reason.message : reason)]);
  });
})();
)JS";

std::unique_ptr<AuthWebHost> hostFromPlugin(const QString& path, AuthWebHost::Client* client)
{
    // Stays loaded for the life of the process: the engine cannot be unloaded.
    QPluginLoader loader(path);
    auto* factory = qobject_cast<AuthWebHostFactory*>(loader.instance());
    if (!factory)
        return {};
    return std::unique_ptr<AuthWebHost>(factory->create(client));
}

QString firstExisting(const QStringList& candidates)
{
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    return candidates.value(0);
}

QString stringMember(const QVariantMap& map, const QString& key, const QString& fallback)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

AppleMusicAuthWindow::AppleMusicAuthWindow(QString developerToken, ResultHandler onResult)
    : AppleMusicAuthWindow(std::move(developerToken), std::move(onResult), Options())
{}

AppleMusicAuthWindow::AppleMusicAuthWindow(QString developerToken, ResultHandler onResult, Options options)
    : developerToken_(std::move(developerToken))
    , onResult_(std::move(onResult))
    , loopback_(options.firstPort, options.lastPort)
    , options_(std::move(options))
{
    if (options_.pagePath.isEmpty())
        options_.pagePath = defaultPagePath();
    if (!options_.makeHost) {
        const QString plugin = options_.pluginPath.isEmpty() ? defaultPluginPath() : options_.pluginPath;
        options_.makeHost = [plugin](AuthWebHost::Client* client) { return hostFromPlugin(plugin, client); };
    }
}

AppleMusicAuthWindow::~AppleMusicAuthWindow() = default;

QString AppleMusicAuthWindow::defaultPagePath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return firstExisting({folder + QStringLiteral("/share/orvella/") + kPageName,
                          folder + QStringLiteral("/../share/orvella/") + kPageName});
}

QString AppleMusicAuthWindow::defaultPluginPath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return firstExisting(
        {folder + QLatin1Char('/') + kPluginName, folder + QStringLiteral("/../lib/orvella/") + kPluginName});
}

QString AppleMusicAuthWindow::jsString(const QString& text)
{
    const QString fallback = QStringLiteral("\"\"");
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    if (!json.startsWith(QLatin1Char('[')) || !json.endsWith(QLatin1Char(']')))
        return fallback;
    json = json.mid(1, json.size() - 2);
    // JSON allows these raw; a script element and older engines do not.
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    json.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    json.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    return json;
}

QString AppleMusicAuthWindow::userScript(const QString& developerToken, const QString& allowedPage)
{
    return QStringLiteral(
               "(function () {\n"
               "  var allowed = %1;\n"
               "  var here = location.protocol === \"file:\" ? location.href.split(/[?#]/)[0] : location.origin;\n"
               "  if (window.top === window && here === allowed)\n"
               "    window.OrvellaDeveloperToken = %2;\n"
               "})();\n")
               .arg(jsString(allowedPage), jsString(developerToken))
        + QString::fromUtf8(kConsoleForwarding);
}

bool AppleMusicAuthWindow::createHost()
{
    webView_ = options_.makeHost(this);
    return webView_ != nullptr;
}

void AppleMusicAuthWindow::present()
{
    if (!didLoadPage_) {
        didLoadPage_ = true;
        if (!createHost()) {
            report(AuthResult::error(QStringLiteral("sign-in web view not available")));
            return;
        }
        loadAuthPage();
    }
    if (webView_)
        webView_->present();
}

void AppleMusicAuthWindow::dismiss()
{
    didFinish_ = true;
    loopback_.stop();
    if (webView_)
        webView_->hide();
}

void AppleMusicAuthWindow::loadAuthPage()
{
    QFile file(options_.pagePath);
    if (!QFileInfo(options_.pagePath).isFile()) {
        report(AuthResult::error(QStringLiteral("musickit-auth.html not in bundle")));
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString html = file.open(QIODevice::ReadOnly) ? decoder(file.readAll()) : QString();
    if (!file.isOpen() || decoder.hasError()) {
        report(AuthResult::error(QStringLiteral("could not read musickit-auth.html")));
        return;
    }
    if (const auto port = loopback_.start(html)) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(*port);
        url.setPath(QLatin1Char('/') + kPageName);
        if (!url.isValid()) {
            report(AuthResult::error(QStringLiteral("bad loopback URL")));
            return;
        }
        allowedPage_ = url.adjusted(QUrl::RemovePath);
        webView_->setUserScript(userScript(developerToken_, allowedPage_.toString()));
        webView_->load(url);
        return;
    }
    allowedPage_ = QUrl::fromLocalFile(QFileInfo(options_.pagePath).absoluteFilePath());
    webView_->setUserScript(userScript(developerToken_, allowedPage_.toString(QUrl::FullyEncoded)));
    webView_->load(allowedPage_);
}

bool AppleMusicAuthWindow::isAllowedPage(const QUrl& url) const
{
    if (allowedPage_.isEmpty() || !url.isValid())
        return false;
    if (allowedPage_.isLocalFile())
        return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == allowedPage_;
    return url.scheme() == allowedPage_.scheme() && url.host() == allowedPage_.host()
        && url.port() == allowedPage_.port() && url.userInfo().isEmpty();
}

void AppleMusicAuthWindow::pageMessage(const QString& handler, const QVariant& body, const QUrl& mainFrameUrl)
{
    const bool isMap = body.typeId() == QMetaType::QVariantMap;
    if (handler == QLatin1String("orvellaConsole")) {
        if (!isMap)
            return;
        const QVariantMap message = body.toMap();
        log(stringMember(message, QStringLiteral("level"), QStringLiteral("log")) + QStringLiteral(": ")
            + redacted(stringMember(message, QStringLiteral("msg"), QString())));
        return;
    }
    // Only the sign-in page itself may speak for the user.
    if (didFinish_ || !isMap || !isAllowedPage(mainFrameUrl))
        return;
    const QVariantMap message = body.toMap();
    const QString type = stringMember(message, QStringLiteral("type"), QString());
    if (type == QLatin1String("success")) {
        didFinish_ = true;
        const QString token = stringMember(message, QStringLiteral("userToken"), QString());
        if (token.isEmpty()) {
            report(AuthResult::error(QStringLiteral("empty user token")));
            return;
        }
        userTokens_.append(token);
        report(AuthResult::success(token));
    } else if (type == QLatin1String("cancelled")) {
        didFinish_ = true;
        report(AuthResult::cancelled());
    } else if (type == QLatin1String("error")) {
        didFinish_ = true;
        report(AuthResult::error(stringMember(message, QStringLiteral("message"), QStringLiteral("unknown"))));
    }
}

void AppleMusicAuthWindow::popupRequested(const QUrl& url)
{
    const QString where = url.isEmpty()
        ? QStringLiteral("?")
        : url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    log(QStringLiteral("popup requested for ") + redacted(where));
}

void AppleMusicAuthWindow::pageClosedItself(bool popup)
{
    log(QStringLiteral("popup closed"));
    if (popup && webView_)
        webView_->closePopup();
}

void AppleMusicAuthWindow::userClosed()
{
    if (!didFinish_) {
        didFinish_ = true;
        log(QStringLiteral("parent window closed without auth result"));
        report(AuthResult::cancelled());
    }
    if (webView_)
        webView_->closePopup();
}

void AppleMusicAuthWindow::loadFailed(const QString& description)
{
    if (didFinish_)
        return;
    didFinish_ = true;
    report(AuthResult::error(QStringLiteral("page load failed: ") + description));
}

void AppleMusicAuthWindow::report(const AuthResult& result)
{
    if (result.kind() == AuthResult::Kind::error)
        onResult_(AuthResult::error(redacted(result.message())));
    else
        onResult_(result);
}

QString AppleMusicAuthWindow::redacted(QString text) const
{
    static const QRegularExpression addressExtras(
        QStringLiteral(R"(\b([A-Za-z][A-Za-z0-9+.-]*://[^\s?#"'<>]*)[?#][^\s"'<>]*)"));
    text.replace(addressExtras, QStringLiteral("\\1"));
    const QString mark = QStringLiteral("<redacted>");
    if (!developerToken_.isEmpty())
        text.replace(developerToken_, mark);
    for (const QString& token : userTokens_)
        text.replace(token, mark);
    return text;
}

void AppleMusicAuthWindow::log(const QString& message)
{
    AppContext::current().log().append(QStringLiteral("AMAuthJS"), message);
}
