#pragma once

#include "FuzzContext.h"

#include "nowplaying/NowPlayingService.h"
#include "support/FakePlayerHost.h"

#include <memory>

using App = FakePlayerHost::App;

// The now-playing service over the fake players, for one input.
class FuzzService {
public:
    FuzzService();
    ~FuzzService();

    TestContext& test() { return context_.test(); }
    FakePlayerHost& host() { return host_; }
    NowPlayingService& service() { return *service_; }

    // Creates the service, which polls once.
    void start();
    // One second of the service's clock: its tick, timers and main queue.
    void tick();
    // What any answer or notification must leave: finite times, and a
    // remaining-time text of the form "-m:ss" or none.
    void checkPublished(const QString& context);

private:
    FuzzContext context_;
    FakePlayerHost host_{context_.test()};
    std::unique_ptr<NowPlayingService> service_;
};
