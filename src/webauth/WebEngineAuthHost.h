#pragma once

#include "online/AuthWebHost.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

// The sign-in window on Qt WebEngine: a small floating window with the page,
// the popup the page opens, and the page's message handlers, which reach
// the C++ side over a QWebChannel. GUI thread only.
class WebEngineAuthHost final : public QObject, public AuthWebHost {
    Q_OBJECT
public:
    WebEngineAuthHost(QWebEngineProfile* profile, AuthWebHost::Client* client);
    ~WebEngineAuthHost() override;

    void setUserScript(const QString& source) override;
    void load(const QUrl& url) override;
    void present() override;
    void hide() override;
    void closePopup() override;

    // Called by the main page when it asks for a new window.
    QWebEnginePage* openPopup();
    // Called by the bridge for every message the page posts.
    void deliver(const QString& handler, const QString& json);
    void closedByUser();

private:
    QWebEngineProfile* profile_;
    AuthWebHost::Client* client_;
    QWidget* panel_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    QObject* bridge_ = nullptr;
    QPointer<QWidget> popupWindow_;
    QPointer<QWebEnginePage> popupPage_;
    QString bridgeScript_;
};
