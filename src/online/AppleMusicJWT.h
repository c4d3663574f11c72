#pragma once

#include <QString>

#include <variant>

// The music service's developer token: a compact JWS signed with ES256
// (ECDSA P-256 over SHA-256). Keeps no state; any thread.
class AppleMusicJWT {
public:
    enum class SigningError {
        missingP8File, // reported by the token loader, never here
        malformedP8, // not an unencrypted P-256 private key in PEM form
        signingFailed,
        base64Failed, // never raised
    };

    static constexpr double kDefaultLifetime = 7'776'000; // 90 days

    static QString errorName(SigningError error);

    // `now` is seconds since 1970 (the wall clock). Either the token or why not.
    static std::variant<QString, SigningError> sign(const QString& privateKeyPEM, const QString& keyID,
                                                    const QString& teamID, double now,
                                                    double ttlSeconds = kDefaultLifetime);

    // The two JSON texts that the token carries, exactly as signed.
    static QByteArray headerJSON(const QString& keyID);
    static std::variant<QByteArray, SigningError> claimsJSON(const QString& teamID, double now, double ttlSeconds);

    static QByteArray base64url(const QByteArray& bytes);

    AppleMusicJWT() = delete;
};
