#pragma once

#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// The frames of the pill's hit targets in the row's coordinates, by key
// ("art", "prev", "play", "next"); a hidden target reports nothing.
struct BtnFrames {
    using Value = QMap<QString, QRectF>;

    static inline const QString art = QStringLiteral("art");
    static inline const QString prev = QStringLiteral("prev");
    static inline const QString play = QStringLiteral("play");
    static inline const QString next = QStringLiteral("next");

    // The order the hit test tries the targets in, left to right; inside the
    // overlap of two grown frames the left one wins.
    static QStringList hitTestOrder() { return {art, prev, play, next}; }

    static Value defaultValue() { return {}; }
    // Keeps every key of both; the later report wins for a shared key.
    static void reduce(Value& value, const Value& later)
    {
        for (auto it = later.constBegin(); it != later.constEnd(); ++it)
            value.insert(it.key(), it.value());
    }
};
