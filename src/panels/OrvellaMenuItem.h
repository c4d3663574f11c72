#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// One row of the glass menu. Icons are names of the program's symbol set.
struct OrvellaMenuItem {
    struct Header {
        QString title;
        std::optional<QString> subtitle;
    };
    struct Info {
        QString title;
    };
    struct Action {
        QString title;
        std::optional<QString> icon;
        std::function<void()> handler;
    };
    struct Toggle {
        QString title;
        std::optional<QString> icon;
        bool isOn = false;
        std::function<void()> handler;
    };
    struct Submenu {
        QString title;
        std::optional<QString> icon;
        std::vector<OrvellaMenuItem> children;
    };
    struct Separator {};

    using Kind = std::variant<Header, Info, Action, Toggle, Submenu, Separator>;

    explicit OrvellaMenuItem(Kind itemKind)
        : kind(std::move(itemKind))
    {}

    Kind kind;

    // The title of every kind that has one; empty for a separator.
    QString title() const
    {
        return std::visit(
            [](const auto& k) -> QString {
                if constexpr (requires { k.title; })
                    return k.title;
                else
                    return QString();
            },
            kind);
    }
    // Only action, toggle and submenu rows carry an icon.
    std::optional<QString> icon() const
    {
        return std::visit(
            [](const auto& k) -> std::optional<QString> {
                if constexpr (requires { k.icon; })
                    return k.icon;
                else
                    return std::nullopt;
            },
            kind);
    }
};
