#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// A fuzz target is one plain function over bytes. The libFuzzer entry point
// and the corpus replay test both call it, so a crash the fuzzer found once
// stays a failing test until it is fixed.
using FuzzFunction = void (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    QString name; // also the name of its corpus folder
    FuzzFunction fuzzOne = nullptr;
};

// Every target linked into this executable.
QList<FuzzTarget>& fuzzTargets();

struct FuzzRegistration {
    FuzzRegistration(const char* name, FuzzFunction function);
};

// Defines `fuzzOne` for the target `name` and registers it.
#define ORVELLA_FUZZ_TARGET(name)                                                                                      \
    namespace fuzz_##name { void fuzzOne(const std::uint8_t* data, std::size_t size); }                                \
    static const FuzzRegistration fuzzRegistration_##name(#name, &fuzz_##name::fuzzOne);                               \
    void fuzz_##name::fuzzOne(const std::uint8_t* data, std::size_t size)
