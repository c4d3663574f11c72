#pragma once

#include <QObject>

// The one streaming-service account. GUI thread only.
class SpotifyAuthManager : public QObject {
    Q_OBJECT
public:
    static SpotifyAuthManager& shared();
    SpotifyAuthManager();
    ~SpotifyAuthManager() override;

    // True while an account is connected (tokens held).
    bool isAuthorized() const { return isAuthorized_; }

Q_SIGNALS:
    // Every assignment, also of an equal value.
    void isAuthorizedChanged(bool isAuthorized);

private:
    // No account can be connected yet.
    bool isAuthorized_ = false;
};
