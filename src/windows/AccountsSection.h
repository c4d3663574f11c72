#pragma once

#include "windows/SettingsPage.h"

class QLabel;
class QPushButton;
class SpotifyAuthManager;

// The Accounts page: whether the streaming account is connected, with the
// button that connects or disconnects it; a build without a client ID says
// so instead. Follows the account owner while shown.
class AccountsSection : public SettingsPage {
public:
    explicit AccountsSection(SpotifyAuthManager& spotify, QWidget* parent = nullptr);

    // The connection row; none when the build has no client ID.
    QWidget* spotifyRow() const { return spotifyRow_; }
    QString statusSymbol() const;
    QLabel* statusLabel() const { return status_; }
    QLabel* detailLabel() const { return detail_; }
    QPushButton* connectButton() const { return button_; }

private:
    void showState();

    SpotifyAuthManager& spotify_;
    QWidget* spotifyRow_ = nullptr;
    QWidget* symbol_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* button_ = nullptr;
};
