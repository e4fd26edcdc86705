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

// The one budget a position is decided within, by the hint and by
// pipstack-solve alike, so that both decide the same positions the same way:
// a second, and as many stored positions as fit in 64 MiB with the search's
// own growth (some 72 bytes a position at its height).
constexpr std::uint64_t DecideStates = 800'000;
constexpr std::chrono::milliseconds DecideTime{1000};

struct TBudget {
    // Positions stored at once: the first solution's searches together, then
    // the proof of the shortest alone, once they have let go of theirs.
    std::uint64_t States = DecideStates;
    std::chrono::milliseconds Time = DecideTime;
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
    // Positions stored over the whole search, all stages added up.
    std::uint64_t States = 0;
    // Undecided: whether the time budget ran out rather than the state budget.
    bool OutOfTime = false;
    std::chrono::microseconds Elapsed{0};
    // When the first solution was found, for Solved.
    std::chrono::microseconds FirstFound{0};
};

// Cells must hold a position (see PositionError).
TSolution Solve(const TCells& Cells, const TBudget& Budget = {});
