#include "support/IsolatedHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cassert>
#include <cstdlib>
#include <sys/stat.h>

namespace {
IsolatedHome* g_current = nullptr;

void point(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    ::setenv(variable, QFile::encodeName(path).constData(), 1);
}

class PerTestHome : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { home_ = std::make_unique<IsolatedHome>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }
    std::unique_ptr<IsolatedHome> home_;
};
} // namespace

IsolatedHome::IsolatedHome()
{
    point("HOME", home());
    point("XDG_CONFIG_HOME", configHome());
    point("XDG_STATE_HOME", stateHome());
    point("XDG_CACHE_HOME", cacheHome());
    point("XDG_DATA_HOME", dataHome());
    point("XDG_RUNTIME_DIR", runtimeDir());
    ::chmod(QFile::encodeName(runtimeDir()).constData(), 0700);
    g_current = this;
}

IsolatedHome::~IsolatedHome()
{
    if (g_current == this)
        g_current = nullptr;
}

void IsolatedHome::installForEveryTest() { ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestHome); }

IsolatedHome& IsolatedHome::current()
{
    assert(g_current);
    return *g_current;
}
