#include "windows/ApplicationVersion.h"

#include <QCoreApplication>

namespace {

// Only a text counts; a number or anything else falls back.
QString textValue(const QVariantMap& info, const QString& key, const QString& fallback)
{
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString)
        return fallback;
    return value.toString();
}

} // namespace

QVariantMap ApplicationVersion::applicationInfo()
{
    QVariantMap info;
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        info.insert(kVersionKey, version);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (const QVariant build = app->property(kBuildNumberProperty); build.isValid())
            info.insert(kBuildKey, build);
    }
    return info;
}

ApplicationVersion ApplicationVersion::from(const QVariantMap& info)
{
    return {textValue(info, kVersionKey, QStringLiteral("1.0")), textValue(info, kBuildKey, QStringLiteral("1"))};
}

QString ApplicationVersion::displayText() const { return QStringLiteral("Version %1 (%2)").arg(version, build); }
