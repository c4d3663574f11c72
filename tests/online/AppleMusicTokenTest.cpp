#include "online/AppleMusicCredentials.h"
#include "online/AppleMusicJWT.h"
#include "platform/DebugLog.h"
#include "platform/UserDefaults.h"
#include "support/IsolatedHome.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr generate(const std::function<EVP_PKEY*()>& make) { return KeyPtr(make(), EVP_PKEY_free); }
KeyPtr p256()
{
    return generate([] { return EVP_EC_gen("P-256"); });
}

QString pem(EVP_PKEY* key, const char* passphrase = nullptr)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (passphrase)
        PEM_write_bio_PKCS8PrivateKey(bio, key, EVP_aes_256_cbc(), passphrase, int(qstrlen(passphrase)), nullptr,
                                      nullptr);
    else
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QString text = QString::fromLatin1(data, length);
    BIO_free(bio);
    return text;
}

// Checks a raw r‖s signature over the token's first two parts with the public key.
bool verifies(EVP_PKEY* key, const QString& token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return false;
    const QByteArray input = parts[0] + '.' + parts[1];
    const QByteArray raw = QByteArray::fromBase64(parts[2], QByteArray::Base64UrlEncoding);
    if (raw.size() != 64)
        return false;
    ECDSA_SIG* sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.constData()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.constData()) + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(context, der, size_t(derLength), reinterpret_cast<const unsigned char*>(input.constData()),
                            size_t(input.size()))
            == 1;
    EVP_MD_CTX_free(context);
    OPENSSL_free(der);
    return ok;
}

QByteArray part(const QString& token, int index)
{
    return QByteArray::fromBase64(token.toLatin1().split('.').value(index), QByteArray::Base64UrlEncoding);
}

constexpr double kNow = 1700000000.9;

TEST(AppleMusicJWTTest, TokensAreCompactES256WithRawSignaturesThatVerify)
{
    const KeyPtr key = p256();
    const QString text = pem(key.get());
    for (int i = 0; i < 200; ++i) {
        const auto result = AppleMusicJWT::sign(text, QStringLiteral("KEY123"), QStringLiteral("TEAMID1234"), kNow);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        const QString token = std::get<QString>(result);
        ASSERT_EQ(token.count(QLatin1Char('.')), 2) << token.toStdString();
        ASSERT_FALSE(token.contains(QLatin1Char('=')) || token.contains(QLatin1Char('+'))
                     || token.contains(QLatin1Char('/')));
        ASSERT_EQ(part(token, 2).size(), 64);
        ASSERT_TRUE(verifies(key.get(), token)) << "token " << i;
    }
}

TEST(AppleMusicJWTTest, HeaderAndClaimsAreTheExactSortedTexts)
{
    const KeyPtr key = p256();
    const auto result =
        AppleMusicJWT::sign(pem(key.get()), QStringLiteral("KEY123"), QStringLiteral("TEAMID1234"), kNow);
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    const QString token = std::get<QString>(result);
    EXPECT_EQ(part(token, 0), QByteArray(R"({"alg":"ES256","kid":"KEY123","typ":"JWT"})"));
    EXPECT_EQ(part(token, 1), QByteArray(R"({"exp":1707776000,"iat":1700000000,"iss":"TEAMID1234"})"));
}

TEST(AppleMusicJWTTest, LifetimeOutsideTheIntegerRangeFailsToSign)
{
    const QString text = pem(p256().get());
    for (const double ttl :
         {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const auto result = AppleMusicJWT::sign(text, QStringLiteral("K"), QStringLiteral("T"), kNow, ttl);
        ASSERT_TRUE(std::holds_alternative<AppleMusicJWT::SigningError>(result)) << ttl;
        EXPECT_EQ(std::get<AppleMusicJWT::SigningError>(result), AppleMusicJWT::SigningError::signingFailed);
    }
}

struct RefusedKey {
    const char* label;
    std::function<QString()> text;
};
void PrintTo(const RefusedKey& c, std::ostream* out) { *out << c.label; }

struct RefusedKeyTest : ::testing::TestWithParam<RefusedKey> {};

TEST_P(RefusedKeyTest, IsMalformedAndGivesNoToken)
{
    const auto result = AppleMusicJWT::sign(GetParam().text(), QStringLiteral("K"), QStringLiteral("T"), kNow);
    ASSERT_TRUE(std::holds_alternative<AppleMusicJWT::SigningError>(result));
    EXPECT_EQ(std::get<AppleMusicJWT::SigningError>(result), AppleMusicJWT::SigningError::malformedP8);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedKeyTest,
    ::testing::Values(RefusedKey{"rsa", [] { return pem(generate([] { return EVP_RSA_gen(2048); }).get()); }},
                      RefusedKey{"p384", [] { return pem(generate([] { return EVP_EC_gen("P-384"); }).get()); }},
                      // Must fail without prompting on the terminal.
                      RefusedKey{"encrypted", [] { return pem(p256().get(), "secret"); }},
                      RefusedKey{"public key only",
                                 [] {
                                     const KeyPtr key = p256();
                                     BIO* bio = BIO_new(BIO_s_mem());
                                     PEM_write_bio_PUBKEY(bio, key.get());
                                     char* data = nullptr;
                                     const long length = BIO_get_mem_data(bio, &data);
                                     const QString text = QString::fromLatin1(data, length);
                                     BIO_free(bio);
                                     return text;
                                 }},
                      RefusedKey{"garbage",
                                 [] {
                                     return QStringLiteral(
                                         "-----BEGIN PRIVATE KEY-----\nnot base64!\n-----END PRIVATE KEY-----\n");
                                 }},
                      RefusedKey{"empty", [] { return QString(); }}),
    [](const ::testing::TestParamInfo<RefusedKey>& param) {
        QString name = QString::fromLatin1(param.param.label);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

struct AppleMusicCredentialsTest : ::testing::Test {
    TestContext test;

    void SetUp() override
    {
        test.clock().setWall(QDateTime::fromMSecsSinceEpoch(1700000000900, Qt::UTC));
        test.context().defaults().setString(AppleMusicCredentials::kKeyIDKey, QStringLiteral("KEY123"));
        test.context().defaults().setString(AppleMusicCredentials::kTeamIDKey, QStringLiteral("TEAMID1234"));
    }

    static QString defaultKeyPath()
    {
        return IsolatedHome::current().configHome() + QStringLiteral("/orvella/Orvella_MusicKit.p8");
    }

    static void writeKey(const QString& path, const QByteArray& text, int mode = 0600)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

    QString log()
    {
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(AppleMusicCredentialsTest, MintsOnceAndHandsOutTheSameToken)
{
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
              IsolatedHome::current().configHome());
    writeKey(defaultKeyPath(), pem(p256().get()).toLatin1());
    const auto first = AppleMusicCredentials::developerToken();
    ASSERT_TRUE(first);
    EXPECT_EQ(part(*first, 1), QByteArray(R"({"exp":1707776000,"iat":1700000000,"iss":"TEAMID1234"})"));
    EXPECT_EQ(AppleMusicCredentials::developerToken(), first);
    EXPECT_EQ(log().count(QStringLiteral("AMCreds: dev token minted, len=%1\n").arg(first->size())), 1);
    EXPECT_FALSE(log().contains(first->left(20))) << "the token itself is never logged";
}

TEST_F(AppleMusicCredentialsTest, PlaceholderKeyIDNeverLooksAtTheKeyAndSaysSoEachTime)
{
    test.context().defaults().remove(AppleMusicCredentials::kKeyIDKey);
    EXPECT_EQ(AppleMusicCredentials::keyID(), QStringLiteral("REPLACE_WITH_KEY_ID"));
    writeKey(defaultKeyPath(), pem(p256().get()).toLatin1());
    EXPECT_FALSE(AppleMusicCredentials::developerToken());
    EXPECT_FALSE(AppleMusicCredentials::developerToken());
    EXPECT_EQ(log().count(QStringLiteral("AMCreds: keyID not configured yet\n")), 2);
    EXPECT_FALSE(log().contains(QStringLiteral("could not load")));
}

TEST_F(AppleMusicCredentialsTest, KeyPathSettingNamesTheFile)
{
    const QString path = IsolatedHome::current().root() + QStringLiteral("/elsewhere/key.p8");
    writeKey(path, pem(p256().get()).toLatin1());
    EXPECT_FALSE(AppleMusicCredentials::developerToken());
    test.context().defaults().setString(AppleMusicCredentials::kKeyPathKey, path);
    EXPECT_TRUE(AppleMusicCredentials::developerToken());
}

TEST_F(AppleMusicCredentialsTest, KeyFilesThatAreNotTheUsersOwnPrivateFileAreNotRead)
{
    const QByteArray key = pem(p256().get()).toLatin1();
    const QString real = IsolatedHome::current().root() + QStringLiteral("/real.p8");
    writeKey(real, key);

    writeKey(defaultKeyPath(), key, 0640);
    EXPECT_FALSE(AppleMusicCredentials::developerToken()) << "group-readable";
    writeKey(defaultKeyPath(), key, 0604);
    EXPECT_FALSE(AppleMusicCredentials::developerToken()) << "readable by others";
    QFile::remove(defaultKeyPath());
    EXPECT_FALSE(AppleMusicCredentials::developerToken()) << "missing";
    ASSERT_TRUE(QFile::link(real, defaultKeyPath()));
    EXPECT_FALSE(AppleMusicCredentials::developerToken()) << "a symlink";
    QFile::remove(defaultKeyPath());
    ASSERT_TRUE(QDir().mkpath(defaultKeyPath()));
    EXPECT_FALSE(AppleMusicCredentials::developerToken()) << "a folder";
    QDir(defaultKeyPath()).removeRecursively();
    writeKey(defaultKeyPath(), QByteArray("\xff\xfe not text"));
    EXPECT_FALSE(AppleMusicCredentials::developerToken()) << "not UTF-8";
    EXPECT_EQ(log().count(QStringLiteral("AMCreds: could not load .p8\n")), 6);

    writeKey(defaultKeyPath(), key);
    EXPECT_TRUE(AppleMusicCredentials::developerToken()) << "failures are not remembered";
}

TEST_F(AppleMusicCredentialsTest, KeyThatIsNotP256IsReportedAsMalformed)
{
    writeKey(defaultKeyPath(), pem(generate([] { return EVP_EC_gen("P-384"); }).get()).toLatin1());
    EXPECT_FALSE(AppleMusicCredentials::developerToken());
    writeKey(defaultKeyPath(), pem(p256().get(), "secret").toLatin1());
    EXPECT_FALSE(AppleMusicCredentials::developerToken());
    EXPECT_EQ(log().count(QStringLiteral("AMCreds: JWT signing failed: malformedP8\n")), 2);
}

} // namespace
