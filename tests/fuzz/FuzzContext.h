#pragma once

#include "support/TestContext.h"

// A whole fake program for one input: manual time, the fake platform, and
// nothing left over from the input before (no settings file). Web requests
// go to a closed loopback port, whatever address an input names.
class FuzzContext {
public:
    FuzzContext();

    TestContext& test() { return test_; }

    // Once per process: all HTTP through a loopback proxy that refuses.
    static void keepNetworkLocal();

private:
    struct FreshFiles {
        FreshFiles();
    };
    FreshFiles fresh_;
    TestContext test_;
};
