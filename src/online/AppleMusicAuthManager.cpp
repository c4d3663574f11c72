#include "online/AppleMusicAuthManager.h"

#include "online/AppleMusicAuthWindow.h"
#include "online/AppleMusicCredentials.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"

namespace {

class SignInWindow final : public AppleMusicAuthManager::Window {
public:
    SignInWindow(const QString& developerToken, AppleMusicAuthManager::ResultHandler onResult)
        : window_(developerToken, std::move(onResult))
    {}
    void present() override { window_.present(); }
    void dismiss() override { window_.dismiss(); }

private:
    AppleMusicAuthWindow window_;
};

SecretStore& store() { return *AppContext::current().platform().secretStore; }

} // namespace

AppleMusicAuthManager& AppleMusicAuthManager::shared() { return AppContext::current().shared<AppleMusicAuthManager>(); }

AppleMusicAuthManager::AppleMusicAuthManager()
    : AppleMusicAuthManager(
        [](const QString& developerToken, ResultHandler onResult) -> std::unique_ptr<Window> {
            return std::make_unique<SignInWindow>(developerToken, std::move(onResult));
        },
        [] { return AppleMusicCredentials::developerToken(); })
{}

AppleMusicAuthManager::AppleMusicAuthManager(WindowFactory makeWindow, DeveloperTokenSource developerToken)
    : makeWindow_(std::move(makeWindow))
    , developerToken_(std::move(developerToken))
{
    loadUserToken([this](const std::optional<QString>& token) { setAuthorized(token.has_value()); });
}

AppleMusicAuthManager::~AppleMusicAuthManager() = default;

void AppleMusicAuthManager::Caller::answer(const std::optional<QString>& token) const
{
    if (hasContext && !context)
        return;
    if (done)
        done(token);
}

void AppleMusicAuthManager::ensureAuthorized(QObject* context, Answer done)
{
    Caller caller{QPointer<QObject>(context), context != nullptr, std::move(done)};
    loadUserToken([this, caller = std::move(caller)](const std::optional<QString>& token) {
        if (token) {
            caller.answer(token);
            return;
        }
        openAuthWindow(caller);
    });
}

void AppleMusicAuthManager::reauthorize(QObject* context, Answer done)
{
    openAuthWindow(Caller{QPointer<QObject>(context), context != nullptr, std::move(done)});
}

void AppleMusicAuthManager::userToken(QObject* context, Answer done)
{
    Caller caller{QPointer<QObject>(context), context != nullptr, std::move(done)};
    loadUserToken([caller = std::move(caller)](const std::optional<QString>& token) { caller.answer(token); });
}

void AppleMusicAuthManager::openAuthWindow(Caller caller)
{
    if (authWindow_) {
        log(QStringLiteral("openAuthWindow: window exists, re-presenting"));
        authWindow_->present();
        if (pendingContinuation_) {
            // The first caller keeps waiting for the window's result.
            dispatchMain(this, [caller] { caller.answer(std::nullopt); });
            return;
        }
        tearDownWindow();
    }
    const std::optional<QString> developerToken = developerToken_();
    if (!developerToken) {
        log(QStringLiteral("no developer token — Apple Music auth disabled"));
        dispatchMain(this, [caller] { caller.answer(std::nullopt); });
        return;
    }
    pendingContinuation_ = std::move(caller);
    QPointer<AppleMusicAuthManager> self(this);
    authWindow_ = makeWindow_(*developerToken, [self](const AuthResult& result) {
        if (self)
            self->handleResult(result);
    });
    authWindow_->present();
}

void AppleMusicAuthManager::handleResult(const AuthResult& result)
{
    dispatchMain(this, [this, result] {
        switch (result.kind()) {
        case AuthResult::Kind::success: {
            const QString token = *result.token();
            saveUserToken(token);
            setAuthorized(true);
            log(QStringLiteral("MUT stored, len=%1").arg(token.size()));
            AppContext::current().notifications().post(NotificationName::orvellaAppleMusicAuthChanged);
            break;
        }
        case AuthResult::Kind::error:
            log(QStringLiteral("auth error: ") + result.message());
            break;
        case AuthResult::Kind::cancelled:
            log(QStringLiteral("auth cancelled"));
            break;
        }
        tearDownWindow();
        if (pendingContinuation_) {
            const Caller caller = std::move(*pendingContinuation_);
            pendingContinuation_.reset();
            caller.answer(result.token());
        }
    });
}

void AppleMusicAuthManager::disconnect()
{
    // Announced once the keyring has let go of it, so nobody reads it back.
    store().remove(kKeychainService, kKeychainAccount, this, [this](bool) {
        setAuthorized(false);
        AppContext::current().notifications().post(NotificationName::orvellaAppleMusicAuthChanged);
    });
}

void AppleMusicAuthManager::loadUserToken(std::function<void(const std::optional<QString>&)> done)
{
    store().read(kKeychainService, kKeychainAccount, this, [done = std::move(done)](std::optional<QString> token) {
        if (token && token->isEmpty())
            token.reset();
        done(token);
    });
}

void AppleMusicAuthManager::saveUserToken(const QString& token)
{
    store().write(kKeychainService, kKeychainAccount, token, this, [](bool kept) {
        // The store tells only whether the value was kept, not why not.
        if (!kept)
            log(QStringLiteral("keychain write failed: status=-1"));
    });
}

void AppleMusicAuthManager::setAuthorized(bool value)
{
    isAuthorized_ = value;
    Q_EMIT isAuthorizedChanged(value);
}

void AppleMusicAuthManager::tearDownWindow()
{
    if (!authWindow_)
        return;
    authWindow_->dismiss();
    authWindow_.reset();
}

void AppleMusicAuthManager::log(const QString& message)
{
    AppContext::current().log().append(QStringLiteral("AMAuth"), message);
}
