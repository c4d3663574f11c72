#include "library/LaunchAtLogin.h"

#include "platform/AppContext.h"
#include "platform/LoginItem.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <optional>

namespace {

LoginItem& loginItem() { return *AppContext::current().platform().loginItem; }

} // namespace

bool LaunchAtLogin::isEnabled() { return loginItem().status() == LoginItem::Status::enabled; }

void LaunchAtLogin::setEnabled(bool enabled)
{
    LoginItem& item = loginItem();
    const std::optional<QString> failure = enabled ? item.registerItem() : item.unregisterItem();
    if (!failure)
        return;
    const QString line = QStringLiteral("LaunchAtLogin: failed to %1 login item \u2013 %2\n")
                             .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"), *failure);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
