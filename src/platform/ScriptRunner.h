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
    virtual std::optional<QString> run(const QString& source) = 0;
};

// For a system without players: nothing ever answers.
class StandinScriptRunner final : public ScriptRunner {
public:
    std::optional<QString> run(const QString&) override { return std::nullopt; }
};
