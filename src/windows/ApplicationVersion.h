#pragma once

#include <QString>
#include <QVariantMap>

// The version and build number the windows show, read from the running
// application (main sets both from the build). A value that is missing or
// not a text falls back to "1.0" and "1".
struct ApplicationVersion {
    static inline const QString kVersionKey = QStringLiteral("version");
    static inline const QString kBuildKey = QStringLiteral("build");
    // The application property that carries the build number.
    static constexpr const char* kBuildNumberProperty = "buildNumber";

    QString version;
    QString build;

    // The running application's values (absent ones are left out).
    static QVariantMap applicationInfo();
    static ApplicationVersion from(const QVariantMap& info);
    static ApplicationVersion current() { return from(applicationInfo()); }

    // "Version <version> (<build>)"
    QString displayText() const;
};
