#include "support/TestContext.h"

#include "platform/DebugLog.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace {

// Puts the fake in the member and keeps a handle for the test.
template <typename Member, typename Fake>
Fake* install(std::unique_ptr<Member>& member, std::unique_ptr<Fake> fake)
{
    Fake* handle = fake.get();
    member = std::move(fake);
    return handle;
}

} // namespace

TestContext::TestContext()
    : clock_(std::make_shared<ManualClock>())
{
    AppContext::Runtime runtime;
    auto scheduler = std::make_unique<ManualScheduler>(clock_);
    scheduler_ = scheduler.get();
    scheduler_->setBetweenTasks([] { flushMainQueue(); });
    runtime.clock = clock_;
    runtime.scheduler = std::move(scheduler);
    runtime.defaultsPath = UserDefaults::defaultPath();
    runtime.logPath = DebugLog::defaultPath();
    context_ = std::make_unique<AppContext>(std::move(runtime));

    // Fakes for everything a test may drive; the rest stays a stand-in, and
    // tests that drive players replace the script runner and notifications.
    auto platform = Platform::standins();
    workspace_ = install(platform->workspace, std::make_unique<FakeWorkspace>());
    powerSource_ = install(platform->powerSource, std::make_unique<FakePowerSource>());
    permissions_ = install(platform->permissions, std::make_unique<FakePermissions>());
    statusBar_ = install(platform->statusBar, std::make_unique<FakeStatusBar>());
    systemMix_ = install(platform->systemMixSource, std::make_unique<FakeSystemMixSource>());
    hotKeys_ = install(platform->globalHotKeys, std::make_unique<FakeGlobalHotKeys>());
    keyEvents_ = install(platform->keyEventPoster, std::make_unique<FakeKeyEventPoster>());
    frontmost_ = install(platform->frontmostApplication, std::make_unique<FakeFrontmostApplication>());
    audioOutputs_ = install(platform->audioOutputs, std::make_unique<FakeAudioOutputDevices>());
    loginItem_ = install(platform->loginItem, std::make_unique<FakeLoginItem>());
    updater_ = install(platform->updater, std::make_unique<FakeUpdater>());
    secretStore_ = install(platform->secretStore, std::make_unique<FakeSecretStore>());
    pointerWatch_ = install(platform->globalPointerWatch, std::make_unique<FakeGlobalPointerWatch>());
    panelHints_ = install(platform->panelWindowHints, std::make_unique<FakePanelWindowHints>());
    context_->setPlatform(std::move(platform));
}

TestContext::~TestContext()
{
    flushMainQueue();
    context_.reset();
    flushMainQueue();
}

void TestContext::advance(double seconds)
{
    flushMainQueue();
    scheduler_->advance(seconds);
    flushMainQueue();
}

void TestContext::flushMainQueue()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
