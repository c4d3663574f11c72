#pragma once

#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "support/FakeAudioOutputDevices.h"
#include "support/FakeFrontmostApplication.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/FakeGlobalPointerWatch.h"
#include "support/FakeKeyEventPoster.h"
#include "support/FakeLoginItem.h"
#include "support/FakePanelWindowHints.h"
#include "support/FakePermissions.h"
#include "support/FakePowerSource.h"
#include "support/FakeSecretStore.h"
#include "support/FakeStatusBar.h"
#include "support/FakeSystemMixSource.h"
#include "support/FakeUpdater.h"
#include "support/FakeWorkspace.h"

#include <memory>

// A whole AppContext for one test: manual time, fake platform, files in the
// test's own folders. Construct it first in a fixture, destroy it last.
class TestContext {
public:
    TestContext();
    ~TestContext();

    AppContext& context() { return *context_; }
    ManualClock& clock() { return *clock_; }
    ManualScheduler& scheduler() { return *scheduler_; }
    FakeWorkspace& workspace() { return *workspace_; }
    FakePowerSource& powerSource() { return *powerSource_; }
    FakePermissions& permissions() { return *permissions_; }
    FakeStatusBar& statusBar() { return *statusBar_; }
    FakeSystemMixSource& systemMix() { return *systemMix_; }
    FakeGlobalHotKeys& hotKeys() { return *hotKeys_; }
    FakeKeyEventPoster& keyEvents() { return *keyEvents_; }
    FakeFrontmostApplication& frontmost() { return *frontmost_; }
    FakeAudioOutputDevices& audioOutputs() { return *audioOutputs_; }
    FakeLoginItem& loginItem() { return *loginItem_; }
    FakeUpdater& updater() { return *updater_; }
    FakeSecretStore& secretStore() { return *secretStore_; }
    FakeGlobalPointerWatch& pointerWatch() { return *pointerWatch_; }
    FakePanelWindowHints& panelHints() { return *panelHints_; }

    // Runs what the main queue holds, then moves time on, then runs what the
    // timers queued; repeat calls are cheap.
    void advance(double seconds);
    // Delivers everything posted to the main queue (also from other threads).
    static void flushMainQueue();

private:
    std::shared_ptr<ManualClock> clock_;
    ManualScheduler* scheduler_ = nullptr;
    FakeWorkspace* workspace_ = nullptr;
    FakePowerSource* powerSource_ = nullptr;
    FakePermissions* permissions_ = nullptr;
    FakeStatusBar* statusBar_ = nullptr;
    FakeSystemMixSource* systemMix_ = nullptr;
    FakeGlobalHotKeys* hotKeys_ = nullptr;
    FakeKeyEventPoster* keyEvents_ = nullptr;
    FakeFrontmostApplication* frontmost_ = nullptr;
    FakeAudioOutputDevices* audioOutputs_ = nullptr;
    FakeLoginItem* loginItem_ = nullptr;
    FakeUpdater* updater_ = nullptr;
    FakeSecretStore* secretStore_ = nullptr;
    FakeGlobalPointerWatch* pointerWatch_ = nullptr;
    FakePanelWindowHints* panelHints_ = nullptr;
    std::unique_ptr<AppContext> context_;
};
