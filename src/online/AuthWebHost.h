#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

// The web view side of the sign-in window, kept apart so the program loads
// the browser engine only when a sign-in starts. The host only relays: every
// decision (which page, which origin counts, what a message means) is the
// client's. Everything on the GUI thread. Header only: the plugin that
// implements it links nothing of the program.
class AuthWebHost {
public:
    // What the host reports; implemented by the sign-in window.
    class Client {
    public:
        // A message posted to one of the page's handlers, with the main
        // frame's address at the time it arrived. `body` is what JSON gave.
        virtual void pageMessage(const QString& handler, const QVariant& body, const QUrl& mainFrameUrl) = 0;
        // The page opened its popup; the address is empty while unknown.
        virtual void popupRequested(const QUrl& url) = 0;
        // A page called window.close(): the popup's, or the main page's.
        virtual void pageClosedItself(bool popup) = 0;
        // The user closed the sign-in window.
        virtual void userClosed() = 0;
        // The main page failed to load.
        virtual void loadFailed(const QString& description) = 0;

    protected:
        ~Client() = default;
    };

    virtual ~AuthWebHost() = default;

    // Runs before any page script in every main-frame document of the main view.
    virtual void setUserScript(const QString& source) = 0;
    virtual void load(const QUrl& url) = 0;
    // Centres the window, shows it in front and activates it.
    virtual void present() = 0;
    // Takes the window and its popup off screen; no close event follows.
    virtual void hide() = 0;
    virtual void closePopup() = 0;
};

class AuthWebHostFactory {
public:
    virtual ~AuthWebHostFactory() = default;
    // The caller owns the host; `client` outlives it.
    virtual AuthWebHost* create(AuthWebHost::Client* client) = 0;
};

#define AuthWebHostFactory_iid "com.quillfen.orvella.AuthWebHostFactory/1"
Q_DECLARE_INTERFACE(AuthWebHostFactory, AuthWebHostFactory_iid)
