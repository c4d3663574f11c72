#include "webauth/WebEngineAuthHost.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {

const QString kScriptName = QStringLiteral("orvella-signin");

// The page contract speaks of window.webkit.messageHandlers; here they are a
// thin layer over the web channel, queueing until the channel is up.
const char* const kHandlerShim = R"JS(
(function () {
  if (window.top !== window) return;
  var queue = [];
  var bridge = null;
  function handler(name) {
    return {
      postMessage: function (message) {
        var text;
        try { text = JSON.stringify(message); } catch (e) { return; }
        if (text === undefined) return;
        if (bridge) bridge.post(name, text); else queue.push([name, text]);
      }
    };
  }
  window.webkit = { messageHandlers: { orvellaAuth: handler("orvellaAuth"), orvellaConsole: handler("orvellaConsole") } };
  function connect() {
    if (typeof qt === "undefined" || !qt.webChannelTransport) return false;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.orvellaBridge;
      var waiting = queue;
      queue = [];
      waiting.forEach(function (entry) { bridge.post(entry[0], entry[1]); });
    });
    return true;
  }
  if (!connect()) document.addEventListener("DOMContentLoaded", connect);
})();
)JS";

QString webChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class AuthPanel final : public QWidget {
public:
    explicit AuthPanel(WebEngineAuthHost* host)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
        , host_(host)
    {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        host_->closedByUser();
    }

private:
    WebEngineAuthHost* host_;
};

class AuthPage final : public QWebEnginePage {
public:
    AuthPage(QWebEngineProfile* profile, WebEngineAuthHost* host)
        : QWebEnginePage(profile, host)
        , host_(host)
    {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return host_->openPopup(); }

private:
    WebEngineAuthHost* host_;
};

QWidget* framedView(QWidget* window, QWebEngineView* view)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return window;
}

void centreAndShow(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// The page's one object on the channel.
class AuthBridge final : public QObject {
    Q_OBJECT
public:
    explicit AuthBridge(WebEngineAuthHost* host)
        : QObject(host)
        , host_(host)
    {}
    Q_INVOKABLE void post(const QString& handler, const QString& json) { host_->deliver(handler, json); }

private:
    WebEngineAuthHost* host_;
};

WebEngineAuthHost::WebEngineAuthHost(QWebEngineProfile* profile, AuthWebHost::Client* client)
    : profile_(profile)
    , client_(client)
    , bridgeScript_(webChannelLibrary() + QString::fromUtf8(kHandlerShim))
{
    panel_ = new AuthPanel(this);
    panel_->setWindowTitle(QStringLiteral("Connect Apple Music"));
    panel_->resize(460, 360);
    view_ = new QWebEngineView(panel_);
    page_ = new AuthPage(profile_, this);
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    view_->setPage(page_);
    framedView(panel_, view_);

    bridge_ = new AuthBridge(this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("orvellaBridge"), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);

    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            client_->loadFailed(info.errorString());
    });
    connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] { client_->pageClosedItself(false); });
}

WebEngineAuthHost::~WebEngineAuthHost()
{
    delete popupWindow_.data();
    delete popupPage_.data();
    delete panel_;
    delete page_;
}

void WebEngineAuthHost::setUserScript(const QString& source)
{
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& old : scripts.find(kScriptName))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(bridgeScript_ + QLatin1Char('\n') + source);
    scripts.insert(script);
}

void WebEngineAuthHost::load(const QUrl& url) { page_->load(url); }

void WebEngineAuthHost::present() { centreAndShow(panel_); }

void WebEngineAuthHost::hide()
{
    panel_->hide();
    if (popupWindow_)
        popupWindow_->hide();
}

void WebEngineAuthHost::closePopup()
{
    if (popupWindow_)
        popupWindow_->deleteLater();
    if (popupPage_)
        popupPage_->deleteLater();
    popupWindow_.clear();
    popupPage_.clear();
}

QWebEnginePage* WebEngineAuthHost::openPopup()
{
    closePopup();
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(QStringLiteral("Apple Music Sign In"));
    window->resize(540, 660);
    auto* view = new QWebEngineView(window);
    auto* page = new QWebEnginePage(profile_, this);
    view->setPage(page);
    framedView(window, view);

    // The popup's address is known once the new page starts on it.
    auto reported = std::make_shared<bool>(false);
    connect(page, &QWebEnginePage::urlChanged, this, [this, reported](const QUrl& url) {
        if (*reported)
            return;
        *reported = true;
        client_->popupRequested(url);
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] { client_->pageClosedItself(true); });

    popupWindow_ = window;
    popupPage_ = page;
    centreAndShow(window);
    return page;
}

void WebEngineAuthHost::deliver(const QString& handler, const QString& json)
{
    // Only the two handlers the page contract names exist.
    if (handler != QLatin1String("orvellaAuth") && handler != QLatin1String("orvellaConsole"))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QVariant body = document.isObject() ? QVariant(document.object().toVariantMap())
        : document.isArray()                  ? QVariant(document.array().toVariantList())
                                              : QVariant();
    client_->pageMessage(handler, body, page_->url());
}

void WebEngineAuthHost::closedByUser() { client_->userClosed(); }

#include "WebEngineAuthHost.moc"
