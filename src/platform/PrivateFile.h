#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a file that holds a secret, but only the user's own: a regular file
// (a symlink is not followed), owned by the user, readable by nobody else.
// Any thread.
namespace PrivateFile {
std::optional<QByteArray> read(const QString& path);
} // namespace PrivateFile
