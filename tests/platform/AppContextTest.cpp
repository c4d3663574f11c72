#include "platform/AppContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

QStringList g_events;

struct First {
    static First& shared() { return AppContext::current().shared<First>(); }
    First() { g_events << "make First"; }
    ~First() { g_events << "drop First"; }
};

struct Second {
    static Second& shared() { return AppContext::current().shared<Second>(); }
    Second()
        : first(First::shared())
    {
        g_events << "make Second";
    }
    ~Second() { g_events << "drop Second"; }
    First& first;
};

TEST(AppContext, SharedOwnersAreMadeOnceOnFirstUseAndDroppedNewestFirst)
{
    g_events.clear();
    {
        TestContext test;
        Second& a = Second::shared();
        Second& b = Second::shared();
        EXPECT_EQ(&a, &b);
        EXPECT_EQ(&a.first, &First::shared());
    }
    EXPECT_EQ(g_events, (QStringList{"make First", "make Second", "drop Second", "drop First"}));
}

TEST(AppContext, EachContextHasItsOwnOwners)
{
    First* previous = nullptr;
    {
        TestContext test;
        previous = &First::shared();
        EXPECT_TRUE(AppContext::exists());
    }
    EXPECT_FALSE(AppContext::exists());
    TestContext again;
    EXPECT_EQ(again.context().find<First>(), nullptr);
    (void)previous;
}

TEST(AppContext, ATestCanInstallAPreparedOwner)
{
    TestContext test;
    auto prepared = std::make_unique<First>();
    First* raw = prepared.get();
    test.context().install(std::move(prepared));
    EXPECT_EQ(&First::shared(), raw);
}

} // namespace
