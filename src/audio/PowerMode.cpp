#include "audio/PowerMode.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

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
    // Integers only: a fraction is not a record of ours; a whole number beyond
    // 64 bits is clamped to the range.
    const double f = fps.toDouble(), d = drift.toDouble();
    if (!std::isfinite(f) || !std::isfinite(d) || f != std::trunc(f) || d != std::trunc(d))
        return std::nullopt;
    auto clamped = [](const QJsonValue& value, double number) -> qint64 {
        // Whole numbers that fit arrive exactly as 64-bit integers.
        if (number >= -9.2e18 && number <= 9.2e18)
            return value.toInteger();
        return number < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    };
    return PowerModeSettings{enabled.toBool(), clamped(fps, f), clamped(drift, d)};
}
