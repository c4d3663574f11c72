#pragma once

#include <QString>

#include <optional>

// The outcome of one music-service sign-in.
class AuthResult {
public:
    enum class Kind { success, error, cancelled };

    static AuthResult success(const QString& token) { return {Kind::success, token}; }
    static AuthResult error(const QString& message) { return {Kind::error, message}; }
    static AuthResult cancelled() { return {Kind::cancelled, QString()}; }

    Kind kind() const { return kind_; }
    std::optional<QString> token() const { return kind_ == Kind::success ? std::optional(text_) : std::nullopt; }
    // The error's message, for the log; empty for the other cases.
    QString message() const { return kind_ == Kind::error ? text_ : QString(); }

    bool operator==(const AuthResult&) const = default;

private:
    AuthResult(Kind kind, QString text)
        : kind_(kind)
        , text_(std::move(text))
    {}

    Kind kind_;
    QString text_;
};
