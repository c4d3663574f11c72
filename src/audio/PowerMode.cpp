#include "audio/PowerMode.h"

#include <QJsonValue>

const PowerModeSettings PowerModeSettings::lowPowerDefaults{false, 0, 30};
const PowerModeSettings PowerModeSettings::normalDefaults{true, 15, 10};
const PowerModeSettings PowerModeSettings::powerUserDefaults{true, 30, 5};

namespace PowerModes {

QList<PowerMode> allCases() { return {PowerMode::lowPower, PowerMode::normal, PowerMode::powerUser}; }

QString rawValue(PowerMode mode)
{
    switch (mode) {
    case PowerMode::lowPower:
        return QStringLiteral("lowPower");
    case PowerMode::normal:
        return QStringLiteral("normal");
    case PowerMode::powerUser:
        return QStringLiteral("powerUser");
    }
    return {};
}

std::optional<PowerMode> fromRawValue(const QString& raw)
{
    for (PowerMode mode : allCases())
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

QString displayName(PowerMode mode)
{
    switch (mode) {
    case PowerMode::lowPower:
        return QStringLiteral("Low Power");
    case PowerMode::normal:
        return QStringLiteral("Normal");
    case PowerMode::powerUser:
        return QStringLiteral("Power User");
    }
    return {};
}

QString summary(PowerMode mode)
{
    switch (mode) {
    case PowerMode::lowPower:
        return QStringLiteral("Maximum battery life. Visualizer off, slow refresh.");
    case PowerMode::normal:
        return QStringLiteral("Balanced. Visualizer at a sensible refresh rate.");
    case PowerMode::powerUser:
        return QStringLiteral("Smoothest visuals. Highest refresh, fastest sync.");
    }
    return {};
}

} // namespace PowerModes

PowerModeSettings PowerModeSettings::defaults(PowerMode mode)
{
    switch (mode) {
    case PowerMode::lowPower:
        return lowPowerDefaults;
    case PowerMode::normal:
        return normalDefaults;
    case PowerMode::powerUser:
        return powerUserDefaults;
    }
    return normalDefaults;
}

QJsonObject PowerModeSettings::toJson() const
{
    return QJsonObject{{QStringLiteral("visualizerEnabled"), visualizerEnabled},
                       {QStringLiteral("visualizerFPS"), qint64(visualizerFPS)},
                       {QStringLiteral("driftRefreshSeconds"), qint64(driftRefreshSeconds)}};
}

std::optional<PowerModeSettings> PowerModeSettings::fromJson(const QJsonObject& object)
{
    const QJsonValue enabled = object.value(QStringLiteral("visualizerEnabled"));
    const QJsonValue fps = object.value(QStringLiteral("visualizerFPS"));
    const QJsonValue drift = object.value(QStringLiteral("driftRefreshSeconds"));
    if (!enabled.isBool() || !fps.isDouble() || !drift.isDouble())
        return std::nullopt;
    // Integers only: a fraction or a number beyond 64 bits is not a record of ours.
    const double f = fps.toDouble(), d = drift.toDouble();
    if (f != double(qint64(f)) || d != double(qint64(d)) || f < -9.0e18 || f > 9.0e18 || d < -9.0e18 || d > 9.0e18)
        return std::nullopt;
    return PowerModeSettings{enabled.toBool(), qint64(f), qint64(d)};
}
