#pragma once

#include <QString>

#include <memory>
#include <optional>

// The program's own entry among the things the desktop starts at login.
class LoginItem {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Nothing on success, otherwise the reason in words.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;

    // An XDG autostart entry "orvella.desktop" in the given folder that starts
    // the given absolute program path.
    static std::unique_ptr<LoginItem> createXdgAutostart(const QString& autostartFolder, const QString& programPath);
    // The user's autostart folder ($XDG_CONFIG_HOME/autostart) and this
    // process's own executable.
    static std::unique_ptr<LoginItem> createXdgAutostart();
};

// Where the desktop starts nothing at login: there is no entry to make.
class StandinLoginItem final : public LoginItem {
public:
    Status status() const override { return Status::notFound; }
    std::optional<QString> registerItem() override { return QStringLiteral("there is no login item service"); }
    std::optional<QString> unregisterItem() override { return QStringLiteral("there is no login item service"); }
};
