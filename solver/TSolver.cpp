#include "TSolver.h"

#include "TDetourGraph.h"
#include "TSearch.h"

namespace {

// The first solution comes from a search that weighs the bound 3:2 against
// the moves made: heavier weights run into long dead ends on this board, A*
// itself is slow on the hardest deals.
constexpr int QuickGWeight = 2;
constexpr int QuickHWeight = 3;

} // namespace

TSolution Solve(const TCells& Cells, const TBudget& Budget)
{
    using TClock = std::chrono::steady_clock;
    const TClock::time_point start = TClock::now();
    const TClock::time_point deadline = start + Budget.Time;
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start);
    };

    TSolution solution;
    {
        TSearch quick(QuickGWeight, QuickHWeight, 0);
        const TSearch::TOutcome outcome = quick.Run(Cells, Budget.States, deadline);
        solution.States = quick.States();
        switch (outcome) {
        case TSearch::TOutcome::Found: break;
        case TSearch::TOutcome::Exhausted:
            // Nothing was pruned, so every reachable position was visited.
            solution.Verdict = TVerdict::Unsolvable;
            solution.Elapsed = elapsed();
            return solution;
        case TSearch::TOutcome::OutOfStates:
        case TSearch::TOutcome::OutOfTime:
            solution.Verdict = TVerdict::Undecided;
            solution.OutOfTime = outcome == TSearch::TOutcome::OutOfTime;
            solution.Elapsed = elapsed();
            return solution;
        }
        solution.Verdict = TVerdict::Solved;
        solution.Moves = quick.Path();
        solution.FirstFound = elapsed();
    }

    const int length = static_cast<int>(solution.Moves.size());
    solution.ProvenShortest = LowerBound(Cells) == length;
    if (!solution.ProvenShortest && Budget.SeekShortest && solution.States < Budget.States) {
        // A* below the length in hand: it either finds a shorter solution, which
        // is then a shortest one, or runs dry, which proves the one in hand.
        TSearch exact(1, 1, length);
        const TSearch::TOutcome outcome =
            exact.Run(Cells, Budget.States - solution.States, deadline);
        solution.States += exact.States();
        if (outcome == TSearch::TOutcome::Found) solution.Moves = exact.Path();
        solution.ProvenShortest =
            outcome == TSearch::TOutcome::Found || outcome == TSearch::TOutcome::Exhausted;
    }
    solution.Elapsed = elapsed();
    return solution;
}
