// Every file of every target's corpus, run through the target's function as
// an ordinary test. ORVELLA_FUZZ_CORPUS in the environment replaces the
// corpus root (a folder with one subfolder per target), e.g. to measure the
// coverage of a corpus a fuzzer grew.
#include "FuzzChecks.h"
#include "FuzzContext.h"
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

void PrintTo(const FuzzTarget& target, std::ostream* os) { *os << target.name.toStdString(); }

namespace {

void recordFailure(const char* file, int line, const QString& message)
{
    ADD_FAILURE_AT(file, line) << message.toStdString();
}

QString corpusRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("ORVELLA_FUZZ_CORPUS");
    return fromEnvironment.isEmpty() ? QStringLiteral(ORVELLA_FUZZ_CORPUS) : fromEnvironment;
}

struct CorpusReplay : ::testing::TestWithParam<FuzzTarget> {
    static void SetUpTestSuite()
    {
        setFuzzCheckHandler(&recordFailure);
        FuzzContext::keepNetworkLocal();
    }
    static void TearDownTestSuite() { setFuzzCheckHandler(nullptr); }
};

TEST_P(CorpusReplay, EveryCorpusFileKeepsTheInvariants)
{
    const FuzzTarget& target = GetParam();
    const QDir folder(corpusRoot() + QLatin1Char('/') + target.name);
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << folder.path().toStdString();
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(target.name.toStdString() + "/" + name.toStdString());
        target.fuzzOne(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(fuzzTargets().toVector()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& target) {
                             return target.param.name.toStdString();
                         });

} // namespace
