#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

enum class PowerMode { lowPower, normal, powerUser };

namespace PowerModes {
QList<PowerMode> allCases();
QString rawValue(PowerMode mode);
std::optional<PowerMode> fromRawValue(const QString& raw);
QString displayName(PowerMode mode);
QString summary(PowerMode mode);
} // namespace PowerModes

struct PowerModeSettings {
    bool visualizerEnabled = true;
    std::int64_t visualizerFPS = 15;
    std::int64_t driftRefreshSeconds = 10;

    static const PowerModeSettings lowPowerDefaults;
    static const PowerModeSettings normalDefaults;
    static const PowerModeSettings powerUserDefaults;
    static PowerModeSettings defaults(PowerMode mode);

    QJsonObject toJson() const;
    // Needs all three members with their types; other members are ignored.
    static std::optional<PowerModeSettings> fromJson(const QJsonObject& object);

    friend bool operator==(const PowerModeSettings&, const PowerModeSettings&) = default;
};
