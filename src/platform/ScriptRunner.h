#pragma once

#include <QString>

#include <optional>

// Runs one of the program's player scripts synchronously and gives its text
// answer. No answer (nothing) for a failed script, an unknown text, a player
// that is gone, or one that did not answer within the time limit.
class ScriptRunner {
public:
    static constexpr int kTimeoutMs = 2000;

    virtual ~ScriptRunner() = default;
    // Waits at most timeoutMs, and never more than kTimeoutMs.
    virtual std::optional<QString> run(const QString& source, int timeoutMs) = 0;
    std::optional<QString> run(const QString& source) { return run(source, kTimeoutMs); }
};

// For a system without players: nothing ever answers.
class StandinScriptRunner final : public ScriptRunner {
public:
    using ScriptRunner::run;
    std::optional<QString> run(const QString&, int) override { return std::nullopt; }
};
