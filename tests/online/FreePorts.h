#pragma once

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <memory>
#include <optional>
#include <vector>

// A run of `count` consecutive loopback ports that were all free a moment
// ago, so tests running side by side each get a range of their own.
inline std::optional<quint16> freePortRun(int count)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto first = quint16(20000 + QRandomGenerator::global()->bounded(30000));
        std::vector<std::unique_ptr<QTcpServer>> held;
        bool free = true;
        for (int i = 0; i < count && free; ++i) {
            auto server = std::make_unique<QTcpServer>();
            free = server->listen(QHostAddress::LocalHost, quint16(first + i));
            held.push_back(std::move(server));
        }
        if (free)
            return first;
    }
    return std::nullopt;
}
