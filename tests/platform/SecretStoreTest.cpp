#include "platform/SecretStore.h"
#include "support/DbusSession.h"
#include "support/ServerRequirement.h"
#include "support/SystemLogCapture.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

namespace {

struct Answers {
    std::optional<std::optional<QString>> read;
    std::optional<bool> written;
};

} // namespace

// Where no keyring can be reached at all, values live in memory, answers
// still come later, and nothing is written anywhere else.
TEST(InMemorySecretStore, KeepsValuesAndAnswersOnTheMainQueue)
{
    TestContext test;
    auto store = SecretStore::createInMemory();
    QObject context;
    Answers answers;
    store->write(QStringLiteral("com.quillfen.orvella.test"), QStringLiteral("token"), QStringLiteral("abc"), &context,
                 [&](bool ok) { answers.written = ok; });
    store->read(QStringLiteral("com.quillfen.orvella.test"), QStringLiteral("token"), &context,
                [&](std::optional<QString> value) { answers.read = value; });
    EXPECT_FALSE(answers.read.has_value());
    TestContext::flushMainQueue();
    EXPECT_EQ(answers.written, std::optional<bool>(true));
    ASSERT_TRUE(answers.read.has_value());
    EXPECT_EQ(*answers.read, std::optional<QString>(QStringLiteral("abc")));

    store->remove(QStringLiteral("com.quillfen.orvella.test"), QStringLiteral("token"), &context);
    answers.read.reset();
    store->read(QStringLiteral("com.quillfen.orvella.test"), QStringLiteral("token"), &context,
                [&](std::optional<QString> value) { answers.read = value; });
    TestContext::flushMainQueue();
    ASSERT_TRUE(answers.read.has_value());
    EXPECT_FALSE(answers.read->has_value());
}

// A bus with no Secret Service on it: the keyring store falls back to memory
// for the rest of the process, so a token written is still read back.
TEST(KeyringSecretStore, WithoutASecretServiceKeepsValuesInMemory)
{
    TestContext test;
    DbusSession bus;
    ORVELLA_REQUIRE_SERVER(bus.isRunning(), bus.failure());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
    auto store = SecretStore::createKeyring();
    QObject context;
    Answers answers;
    store->write(QStringLiteral("com.quillfen.orvella.test"), QStringLiteral("token"), QStringLiteral("kept"), &context,
                 [&](bool ok) { answers.written = ok; });
    ASSERT_TRUE(waitFor([&] { return answers.written.has_value(); }));
    EXPECT_TRUE(*answers.written);
    store->read(QStringLiteral("com.quillfen.orvella.test"), QStringLiteral("token"), &context,
                [&](std::optional<QString> value) { answers.read = value; });
    ASSERT_TRUE(waitFor([&] { return answers.read.has_value(); }));
    EXPECT_EQ(*answers.read, std::optional<QString>(QStringLiteral("kept")));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// A keyring that is there but says no to everything (locked, or access
// refused): the name is owned, every call gets an error. Values still live in
// memory for the rest of the process, and the system log says so once.
TEST(KeyringSecretStore, ALockedOrRefusingKeyringKeepsValuesInMemoryWithOneLogLine)
{
    TestContext test;
    DbusSession bus;
    ORVELLA_REQUIRE_SERVER(bus.isRunning(), bus.failure());
    const QString refusing = QStringLiteral("refusing-keyring");
    {
        QDBusConnection owner = QDBusConnection::connectToBus(bus.address(), refusing);
        ASSERT_TRUE(owner.registerService(QStringLiteral("org.freedesktop.secrets")));
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
    SystemLogCapture log;
    auto store = SecretStore::createKeyring();
    QObject context;
    const QString service = QStringLiteral("com.quillfen.orvella.test");
    for (const char* value : {"first", "second"}) {
        Answers answers;
        store->write(service, QStringLiteral("token"), QString::fromLatin1(value), &context,
                     [&](bool ok) { answers.written = ok; });
        ASSERT_TRUE(waitFor([&] { return answers.written.has_value(); })) << value;
        EXPECT_TRUE(*answers.written) << value;
        store->read(service, QStringLiteral("token"), &context,
                    [&](std::optional<QString> read) { answers.read = read; });
        ASSERT_TRUE(waitFor([&] { return answers.read.has_value(); })) << value;
        EXPECT_EQ(*answers.read, std::optional<QString>(QString::fromLatin1(value))) << value;
    }
    Answers other;
    store->read(service, QStringLiteral("other"), &context, [&](std::optional<QString> read) { other.read = read; });
    ASSERT_TRUE(waitFor([&] { return other.read.has_value(); }));
    EXPECT_FALSE(other.read->has_value()) << "an item never written is absent";
    EXPECT_EQ(log.lines().filter(QStringLiteral("[Orvella]")),
              QStringList{QStringLiteral("orvella.platform: [Orvella] The keyring is locked or refused access; account "
                                         "tokens are kept in memory until Orvella quits.")});
    QDBusConnection::disconnectFromBus(refusing);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
