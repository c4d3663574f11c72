#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>

#include <optional>

// A JSON array read element by element: nothing unless `data` is an array
// and every element decodes.
template <typename T, typename DecodeOne>
std::optional<QList<T>> decodeArray(const QByteArray& data, DecodeOne decodeOne)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<T> items;
    for (const QJsonValue& value : document.array()) {
        std::optional<T> item = decodeOne(value);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}
