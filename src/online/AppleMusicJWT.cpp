#include "online/AppleMusicJWT.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;

// An encrypted key fails here instead of asking on the terminal.
int refusePassphrase(char*, int, int, void*) { return -1; }

Key readP256PrivateKey(const QString& pem)
{
    const QByteArray text = pem.toUtf8();
    Bio bio(BIO_new_mem_buf(text.constData(), int(text.size())));
    if (!bio)
        return {};
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassphrase, nullptr));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC)
        return {};
    char group[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_group_name(key.get(), group, sizeof group, &length) != 1
        || OBJ_txt2nid(group) != NID_X9_62_prime256v1)
        return {};
    return key;
}

bool fitsInt64(double value)
{
    // 2^63 is exactly representable; anything at or above it is not.
    return std::isfinite(value) && value > -9223372036854775808.0 && value < 9223372036854775808.0;
}

} // namespace

QString AppleMusicJWT::errorName(SigningError error)
{
    switch (error) {
    case SigningError::missingP8File:
        return QStringLiteral("missingP8File");
    case SigningError::malformedP8:
        return QStringLiteral("malformedP8");
    case SigningError::signingFailed:
        return QStringLiteral("signingFailed");
    case SigningError::base64Failed:
        return QStringLiteral("base64Failed");
    }
    return {};
}

QByteArray AppleMusicJWT::base64url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray AppleMusicJWT::headerJSON(const QString& keyID)
{
    // QJsonObject keeps its members sorted by name: alg, kid, typ.
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("ES256")},
                             {QStringLiteral("kid"), keyID},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact);
}

std::variant<QByteArray, AppleMusicJWT::SigningError> AppleMusicJWT::claimsJSON(const QString& teamID, double now,
                                                                                double ttlSeconds)
{
    const double expires = now + ttlSeconds;
    if (!fitsInt64(now) || !fitsInt64(expires))
        return SigningError::signingFailed;
    const QJsonObject claims{{QStringLiteral("exp"), qint64(expires)},
                             {QStringLiteral("iat"), qint64(now)},
                             {QStringLiteral("iss"), teamID}};
    return QJsonDocument(claims).toJson(QJsonDocument::Compact);
}

std::variant<QString, AppleMusicJWT::SigningError> AppleMusicJWT::sign(const QString& privateKeyPEM,
                                                                       const QString& keyID, const QString& teamID,
                                                                       double now, double ttlSeconds)
{
    const Key key = readP256PrivateKey(privateKeyPEM);
    if (!key) {
        ERR_clear_error();
        return SigningError::malformedP8;
    }
    const auto claims = claimsJSON(teamID, now, ttlSeconds);
    if (std::holds_alternative<SigningError>(claims))
        return std::get<SigningError>(claims);

    const QByteArray input = base64url(headerJSON(keyID)) + '.' + base64url(std::get<QByteArray>(claims));

    DigestContext context(EVP_MD_CTX_new());
    size_t derLength = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &derLength, reinterpret_cast<const unsigned char*>(input.constData()),
                          size_t(input.size()))
            != 1) {
        ERR_clear_error();
        return SigningError::signingFailed;
    }
    QByteArray der(qsizetype(derLength), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &derLength,
                       reinterpret_cast<const unsigned char*>(input.constData()), size_t(input.size()))
        != 1) {
        ERR_clear_error();
        return SigningError::signingFailed;
    }

    // The signature comes as DER; the token wants r and s, 32 bytes each.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    Signature signature(d2i_ECDSA_SIG(nullptr, &cursor, long(derLength)));
    if (!signature) {
        ERR_clear_error();
        return SigningError::signingFailed;
    }
    QByteArray raw(64, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, 32) != 32
        || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + 32, 32) != 32) {
        ERR_clear_error();
        return SigningError::signingFailed;
    }
    return QString::fromLatin1(input + '.' + base64url(raw));
}
