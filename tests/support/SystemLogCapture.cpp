#include "support/SystemLogCapture.h"

#include <mutex>

namespace {
std::mutex captureMutex;
SystemLogCapture* active = nullptr;
} // namespace

SystemLogCapture::SystemLogCapture()
{
    std::lock_guard lock(captureMutex);
    active = this;
    previous_ = qInstallMessageHandler(&SystemLogCapture::record);
}

SystemLogCapture::~SystemLogCapture()
{
    std::lock_guard lock(captureMutex);
    qInstallMessageHandler(previous_);
    active = nullptr;
}

bool SystemLogCapture::contains(const QString& text) const
{
    return std::any_of(lines_.begin(), lines_.end(), [&](const QString& line) { return line.contains(text); });
}

void SystemLogCapture::record(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard lock(captureMutex);
    if (active)
        active->lines_.append(QString::fromLatin1(context.category ? context.category : "default")
                              + QStringLiteral(": ") + message);
}
