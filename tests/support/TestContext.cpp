#include "support/TestContext.h"

#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/ScriptRunner.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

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

    auto platform = std::make_unique<Platform>();
    auto workspace = std::make_unique<FakeWorkspace>();
    auto power = std::make_unique<FakePowerSource>();
    auto permissions = std::make_unique<FakePermissions>();
    auto statusBar = std::make_unique<FakeStatusBar>();
    workspace_ = workspace.get();
    powerSource_ = power.get();
    permissions_ = permissions.get();
    statusBar_ = statusBar.get();
    platform->workspace = std::move(workspace);
    platform->powerSource = std::move(power);
    platform->permissions = std::move(permissions);
    platform->statusBar = std::move(statusBar);
    auto systemMix = std::make_unique<FakeSystemMixSource>();
    systemMix_ = systemMix.get();
    platform->systemMixSource = std::move(systemMix);
    auto hotKeys = std::make_unique<FakeGlobalHotKeys>();
    hotKeys_ = hotKeys.get();
    platform->globalHotKeys = std::move(hotKeys);
    auto keyEvents = std::make_unique<FakeKeyEventPoster>();
    keyEvents_ = keyEvents.get();
    platform->keyEventPoster = std::move(keyEvents);
    auto frontmost = std::make_unique<FakeFrontmostApplication>();
    frontmost_ = frontmost.get();
    platform->frontmostApplication = std::move(frontmost);
    auto audioOutputs = std::make_unique<FakeAudioOutputDevices>();
    audioOutputs_ = audioOutputs.get();
    platform->audioOutputs = std::move(audioOutputs);
    auto loginItem = std::make_unique<FakeLoginItem>();
    loginItem_ = loginItem.get();
    platform->loginItem = std::move(loginItem);
    auto updater = std::make_unique<FakeUpdater>();
    updater_ = updater.get();
    platform->updater = std::move(updater);
    auto secretStore = std::make_unique<FakeSecretStore>();
    secretStore_ = secretStore.get();
    platform->secretStore = std::move(secretStore);
    platform->globalPointerWatch = std::make_unique<FakeGlobalPointerWatch>();
    pointerWatch_ = static_cast<FakeGlobalPointerWatch*>(platform->globalPointerWatch.get());
    platform->panelWindowHints = std::make_unique<FakePanelWindowHints>();
    panelHints_ = static_cast<FakePanelWindowHints*>(platform->panelWindowHints.get());
    // Tests that drive players replace these with their fakes.
    platform->scriptRunner = std::make_unique<StandinScriptRunner>();
    platform->distributedNotifications = std::make_unique<StandinDistributedNotificationCenter>();
    platform->clipboard = std::make_unique<DesktopClipboard>();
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
