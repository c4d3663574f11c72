#pragma once

#include <QString>

#include <optional>

// The developer identifiers and the signing key, and the one developer token
// of this run: minted on first success and kept, never stored. GUI thread.
class AppleMusicCredentials {
public:
    static inline const QString kKeyIDKey = QStringLiteral("com.quillfen.orvella.appleMusic.keyID");
    static inline const QString kTeamIDKey = QStringLiteral("com.quillfen.orvella.appleMusic.teamID");
    static inline const QString kKeyPathKey = QStringLiteral("com.quillfen.orvella.appleMusic.keyPath");
    static inline const QString kKeyIDPlaceholder = QStringLiteral("REPLACE_WITH_KEY_ID");

    static AppleMusicCredentials& shared();

    static QString keyID();
    static QString teamID();
    // The key file: the keyPath setting, else $XDG_CONFIG_HOME/orvella/Orvella_MusicKit.p8.
    static QString keyFilePath();

    // None while the key ID is the placeholder, the key cannot be read or
    // signing fails; failures are tried again at the next call.
    static std::optional<QString> developerToken();

private:
    std::optional<QString> mint();
    static std::optional<QString> loadP8();
    static void log(const QString& message);

    std::optional<QString> cachedToken_;
};
