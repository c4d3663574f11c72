#pragma once

#include "online/AuthResult.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace NotificationName {
// Posted after every change of the stored music user token; the lyrics
// service empties its cache.
inline const QString orvellaAppleMusicAuthChanged = QStringLiteral("com.quillfen.orvella.appleMusicAuthChanged");
} // namespace NotificationName

// Obtains and keeps the music service's user token: in the keyring, through
// the sign-in window when none is stored. At most one caller waits for a
// sign-in. GUI thread only; every answer arrives later on the GUI thread.
class AppleMusicAuthManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kKeychainService = QStringLiteral("com.quillfen.orvella.applemusic");
    static inline const QString kKeychainAccount = QStringLiteral("music-user-token");

    // What the manager needs of a sign-in window.
    class Window {
    public:
        virtual ~Window() = default;
        // Loads the page the first time, then brings the window to the front.
        virtual void present() = 0;
        // Marks it finished, stops its page server and takes it off screen
        // without a close event.
        virtual void dismiss() = 0;
    };
    using ResultHandler = std::function<void(const AuthResult&)>;
    using WindowFactory = std::function<std::unique_ptr<Window>(const QString& developerToken, ResultHandler onResult)>;
    using DeveloperTokenSource = std::function<std::optional<QString>()>;
    // The token, or none.
    using Answer = std::function<void(const std::optional<QString>&)>;

    static AppleMusicAuthManager& shared();
    // The real sign-in window and developer token.
    AppleMusicAuthManager();
    AppleMusicAuthManager(WindowFactory makeWindow, DeveloperTokenSource developerToken);
    ~AppleMusicAuthManager() override;

    // Whether a token is stored; false until the keyring has answered.
    bool isAuthorized() const { return isAuthorized_; }

    // The stored token, or else the outcome of a new sign-in. `done` is not
    // called once `context` is gone.
    void ensureAuthorized(QObject* context, Answer done);
    // A new sign-in whether or not a token is stored; only a success
    // replaces the stored one.
    void reauthorize(QObject* context, Answer done);
    void disconnect();
    // Read from the keyring at each call.
    void userToken(QObject* context, Answer done);

Q_SIGNALS:
    // Every assignment, also of an equal value.
    void isAuthorizedChanged(bool isAuthorized);

private:
    struct Caller {
        QPointer<QObject> context;
        bool hasContext = false;
        Answer done;
        void answer(const std::optional<QString>& token) const;
    };

    void openAuthWindow(Caller caller);
    void handleResult(const AuthResult& result);
    void loadUserToken(std::function<void(const std::optional<QString>&)> done);
    void saveUserToken(const QString& token);
    void setAuthorized(bool value);
    void tearDownWindow();
    static void log(const QString& message);

    bool isAuthorized_ = false;
    std::optional<Caller> pendingContinuation_;
    std::unique_ptr<Window> authWindow_;
    WindowFactory makeWindow_;
    DeveloperTokenSource developerToken_;
};
