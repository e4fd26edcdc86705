#pragma once

#include "Layout.h"
#include "Position.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

// A move as the player makes it: the tile in Source goes to the empty Target.
struct TMove {
    int Source = 0;
    int Target = 0;

    bool operator==(const TMove&) const = default;
};

enum class TVerdict {
    Solved,     // Moves solve the position
    Unsolvable, // every reachable position was visited and none is solved
    Undecided,  // a budget ran out before either was shown
};

struct TBudget {
    // Positions stored, over all stages of the search together.
    std::uint64_t States = 4'000'000;
    std::chrono::milliseconds Time{1000};
    // After a first solution, spend what is left on finding or proving a shortest one.
    bool SeekShortest = true;
    // Set from another thread, ends the search as if its time had run out.
    const std::atomic<bool>* Stop = nullptr;
};

struct TSolution {
    TVerdict Verdict = TVerdict::Undecided;
    std::vector<TMove> Moves;
    // No solution has fewer moves than Moves.
    bool ProvenShortest = false;
    // Positions stored over the whole search.
    std::uint64_t States = 0;
    // Undecided: whether the time budget ran out rather than the state budget.
    bool OutOfTime = false;
    std::chrono::microseconds Elapsed{0};
    // When the first solution was found, for Solved.
    std::chrono::microseconds FirstFound{0};
};

// Cells must hold a position (see PositionError).
TSolution Solve(const TCells& Cells, const TBudget& Budget = {});
