#pragma once

#include "online/AppleMusicAuthLoopback.h"
#include "online/AuthResult.h"
#include "online/AuthWebHost.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// One sign-in: serves the sign-in page on loopback, shows it in a small web
// view window with the developer token given to that page alone, and turns
// what the page posts into exactly one AuthResult. The web view itself comes
// from a plugin loaded on first presentation. GUI thread only.
class AppleMusicAuthWindow final : public QObject, private AuthWebHost::Client {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const AuthResult&)>;
    using HostFactory = std::function<std::unique_ptr<AuthWebHost>(AuthWebHost::Client* client)>;

    static inline const QString kPageName = QStringLiteral("musickit-auth.html");
    static inline const QString kPluginName = QStringLiteral("orvella_webauth.so");

    struct Options {
        QString pagePath; // empty: the page installed beside the program
        QString pluginPath; // empty: the web view plugin beside the program
        HostFactory makeHost; // empty: the plugin's
        quint16 firstPort = AppleMusicAuthLoopback::kFirstPort;
        quint16 lastPort = AppleMusicAuthLoopback::kLastPort;
    };

    AppleMusicAuthWindow(QString developerToken, ResultHandler onResult);
    AppleMusicAuthWindow(QString developerToken, ResultHandler onResult, Options options);
    ~AppleMusicAuthWindow() override;

    // Loads the page the first time, then brings the window to the front.
    void present();
    // Finished: stops the page server and takes the window off screen.
    void dismiss();

    bool didFinish() const { return didFinish_; }
    const AppleMusicAuthLoopback& loopback() const { return loopback_; }

    // The text as a JavaScript string literal, quotes included; safe inside
    // a script element and across line separators.
    static QString jsString(const QString& text);
    // Sets the token only in a top document at `allowedPage` (an origin, or a
    // file address), then installs the console forwarding.
    static QString userScript(const QString& developerToken, const QString& allowedPage);

    // <program folder>/share/orvella, else ../share/orvella.
    static QString defaultPagePath();
    // <program folder>, else ../lib/orvella.
    static QString defaultPluginPath();

private:
    void pageMessage(const QString& handler, const QVariant& body, const QUrl& mainFrameUrl) override;
    void popupRequested(const QUrl& url) override;
    void pageClosedItself(bool popup) override;
    void userClosed() override;
    void loadFailed(const QString& description) override;

    bool createHost();
    void loadAuthPage();
    bool isAllowedPage(const QUrl& url) const;
    void report(const AuthResult& result);
    QString redacted(QString text) const;
    static void log(const QString& message);

    std::unique_ptr<AuthWebHost> webView_;
    QString developerToken_;
    ResultHandler onResult_;
    bool didFinish_ = false;
    AppleMusicAuthLoopback loopback_;
    bool didLoadPage_ = false;
    Options options_;
    // Where the token may go: the page server's origin, or the page file.
    QUrl allowedPage_;
    QStringList userTokens_;
};
