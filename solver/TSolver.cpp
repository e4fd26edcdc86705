#include "TSolver.h"

#include "TDetourGraph.h"
#include "TReach.h"
#include "TSearch.h"

#include <algorithm>

namespace {

using TClock = std::chrono::steady_clock;
using TOutcome = TSearch::TOutcome;

// The first solution comes from a search that weighs the bound 3:2 against
// the moves made: heavier weights run into long dead ends on this board, A*
// itself is slow on the hardest deals.
constexpr int QuickGWeight = 2;
constexpr int QuickHWeight = 3;

// The search for a solution runs alone for the first eighth of the budget,
// in states and in time, which is ample for nearly every position that can be
// won. Then a search over kinds runs until three quarters of the time have
// gone: if it exhausts the arrangements of kinds, the position is lost, as
// most lost positions are shown within a few thousand arrangements. A
// position that can be won has a solved arrangement of kinds within reach,
// which this search finds in a few thousand arrangements, leaving nearly all
// of its time to the search for a solution; so a long search over kinds
// costs the positions that can be won little, and spares many lost ones the
// wait for the end of the budget. Otherwise, once it has let go of its own,
// the search for a solution goes on with what is left.
constexpr int FirstShare = 8;
constexpr int KindsUntil = 3;
constexpr int KindsPer = 4;

struct TFirst {
    TOutcome Outcome;
    std::uint64_t States;
};

TFirst FirstSolution(TSearch& Quick, const TCells& Cells, const TBudget& Budget,
                     TClock::time_point Start)
{
    const TClock::time_point deadline = Start + Budget.Time;
    Quick.StopWhen(Budget.Stop);
    Quick.Start(Cells);
    const TOutcome outcome = Quick.Run(std::max<std::uint64_t>(Budget.States / FirstShare, 1),
                                       Start + Budget.Time / FirstShare);
    const bool stalled = outcome == TOutcome::OutOfStates || outcome == TOutcome::OutOfTime;
    if (!stalled || Quick.States() >= Budget.States || TClock::now() >= deadline ||
        (Budget.Stop && Budget.Stop->load())) {
        return {outcome, Quick.States()};
    }
    std::uint64_t kindStates = 0;
    {
        TSearch kinds(QuickGWeight, QuickHWeight, 0, TSearch::TSpace::Kinds);
        kinds.StopWhen(Budget.Stop);
        kinds.Start(Cells);
        const TOutcome proof =
            kinds.Run(Budget.States - Quick.States(),
                      std::min(deadline, Start + Budget.Time * KindsUntil / KindsPer));
        kindStates = kinds.States();
        // Nothing was pruned: every arrangement of kinds within reach was seen.
        if (proof == TOutcome::Exhausted) return {proof, kindStates + Quick.States()};
    }
    const TOutcome resumed = Quick.Run(Budget.States, deadline);
    return {resumed, kindStates + Quick.States()};
}

} // namespace

TSolution Solve(const TCells& Cells, const TBudget& Budget)
{
    const TClock::time_point start = TClock::now();
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start);
    };
    TSolution solution;
    if (ReachShowsLost(Cells)) {
        solution.Verdict = TVerdict::Unsolvable;
        solution.States = 1;
        solution.Elapsed = elapsed();
        return solution;
    }
    {
        TSearch quick(QuickGWeight, QuickHWeight, 0);
        const TFirst first = FirstSolution(quick, Cells, Budget, start);
        solution.States = first.States;
        switch (first.Outcome) {
        case TOutcome::Found:
            solution.Verdict = TVerdict::Solved;
            solution.Moves = quick.Path();
            solution.FirstFound = elapsed();
            break;
        case TOutcome::Exhausted: solution.Verdict = TVerdict::Unsolvable; break;
        case TOutcome::OutOfStates:
        case TOutcome::OutOfTime:
            solution.Verdict = TVerdict::Undecided;
            solution.OutOfTime = first.Outcome == TOutcome::OutOfTime;
            break;
        }
    }
    if (solution.Verdict != TVerdict::Solved) {
        solution.Elapsed = elapsed();
        return solution;
    }

    const int length = static_cast<int>(solution.Moves.size());
    solution.ProvenShortest = LowerBound(Cells) == length;
    if (!solution.ProvenShortest && Budget.SeekShortest) {
        // A* below the length in hand: it either finds a shorter solution, which
        // is then a shortest one, or runs dry, which proves the one in hand.
        // The first search has let go of its positions, so this one may hold
        // as many.
        TSearch exact(1, 1, length);
        exact.StopWhen(Budget.Stop);
        exact.Start(Cells);
        const TOutcome outcome = exact.Run(Budget.States, start + Budget.Time);
        solution.States += exact.States();
        if (outcome == TOutcome::Found) solution.Moves = exact.Path();
        solution.ProvenShortest = outcome == TOutcome::Found || outcome == TOutcome::Exhausted;
    }
    solution.Elapsed = elapsed();
    return solution;
}
