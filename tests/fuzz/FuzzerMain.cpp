// The libFuzzer entry points around the one target linked in.
#include "FuzzContext.h"
#include "FuzzTarget.h"
#include "support/IsolatedHome.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The parsers log what they reject; at millions of inputs that is noise.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (fuzzTargets().size() != 1) {
        std::fprintf(stderr, "a fuzzer links exactly one target\n");
        std::abort();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    // The settings, the debug log and the caches live in a folder of our own.
    static const auto home = std::make_unique<IsolatedHome>();
    static int argc = 1;
    static char name[] = "orvella-fuzz";
    static char* argv[] = {name, nullptr};
    static const auto app = std::make_unique<QApplication>(argc, argv);
    FuzzContext::keepNetworkLocal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzTargets().first().fuzzOne(data, size);
    return 0;
}
