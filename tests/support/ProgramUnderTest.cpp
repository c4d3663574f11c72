#include "support/ProgramUnderTest.h"

#include "platform/DebugLog.h"
#include "support/IsolatedHome.h"

#include <QFile>

ProgramUnderTest::ProgramUnderTest(const QString& display, const QString& busAddress,
                                   QMap<QByteArray, QByteArray> extraEnvironment, QList<QByteArray> unset)
{
    IsolatedHome& home = IsolatedHome::current();
    // Each start keeps its own output, so two at once can be told apart.
    static int started = 0;
    outputPath_ = home.root() + QStringLiteral("/program-output-%1.txt").arg(++started);
    ChildProcess::Options options;
    options.arguments = {QStringLiteral(ORVELLA_BINARY)};
    options.environment = std::move(extraEnvironment);
    // The test's own values win over these.
    if (!options.environment.contains("DISPLAY"))
        options.environment.insert("DISPLAY", display.toLatin1());
    options.environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress.toLatin1());
    if (!options.environment.contains("QT_QPA_PLATFORM"))
        options.environment.insert("QT_QPA_PLATFORM", "xcb");
    options.unset = std::move(unset);
    options.outputFile = QFile::encodeName(outputPath_);
    process_ = std::make_unique<ChildProcess>(options);
}

QString ProgramUnderTest::debugLog() const
{
    QFile file(DebugLog::defaultPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString ProgramUnderTest::output() const
{
    QFile file(outputPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
