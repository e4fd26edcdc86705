#pragma once

#include "TSolver.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TOptions {
    std::optional<std::uint32_t> Seed;
    std::optional<std::uint32_t> Deals;
    std::chrono::milliseconds Time = DecideTime;
    std::uint64_t States = DecideStates;
    bool First = false;
    bool PrintDeal = false;
    bool Verbose = false;
    bool Help = false;
};

extern const char* const Usage;

// The longest input line read: a position is 31 short numbers, and a longer
// line is refused at once rather than held.
constexpr std::size_t LineLimit = 1000;

// The options of Arguments (program name excluded), or what is wrong with them.
std::optional<std::string> ParseOptions(const std::vector<std::string>& Arguments,
                                        TOptions& Options);

// The integers of one input line, or what is wrong with a word of it.
std::optional<std::string> ParseValues(const std::string& Line, std::vector<int>& Values);
