#include "Hint.h"

#include "TSearch.h"

namespace {

using TClock = std::chrono::steady_clock;

// A search stores some 40 bytes a position in its list, 16 to 32 in its table
// and a few in its open list, and the list is held twice while it grows: half
// a million positions stay within HintMemory (the tests weigh the heap). One
// search runs at a time.
constexpr std::uint64_t HintStates = 500'000;
// For the whole hint, the deal's question included.
constexpr std::chrono::milliseconds HintTime{2000};

// Positions that cannot be won turn up in play far more often than deals that
// cannot, and most of them are shown so over kinds within a few thousand
// arrangements, where the search over positions runs through hundreds of
// thousands first. When neither search decides a deal, the one over kinds
// gets the whole budget: a position in play is left undecided rather than
// kept waiting that long. The weights are the solver's own.
constexpr std::uint64_t KindsFirstStates = 100'000;
constexpr int KindsGWeight = 2;
constexpr int KindsHWeight = 3;

bool ShownLostOverKinds(const TCells& Cells, std::uint64_t States, TClock::time_point Deadline,
                        const std::atomic<bool>* Stop)
{
    TSearch kinds(KindsGWeight, KindsHWeight, 0, TSearch::TSpace::Kinds);
    kinds.StopWhen(Stop);
    kinds.Start(Cells);
    return kinds.Run(States, Deadline) == TSearch::TOutcome::Exhausted;
}

// Solves Cells within what is left of the hint's time; a shortest win only when asked.
TSolution Decide(const TCells& Cells, bool Shortest, bool IsDeal, TClock::time_point Deadline,
                 const std::atomic<bool>* Stop)
{
    TSolution lost;
    lost.Verdict = TVerdict::Unsolvable;
    if (ShownLostOverKinds(Cells, KindsFirstStates, Deadline, Stop)) return lost;
    TBudget budget;
    budget.States = HintStates;
    budget.Time =
        std::max(std::chrono::milliseconds(1),
                 std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()));
    budget.SeekShortest = Shortest;
    budget.Stop = Stop;
    const TSolution solution = Solve(Cells, budget);
    if (solution.Verdict != TVerdict::Undecided || !IsDeal) return solution;
    if (ShownLostOverKinds(Cells, HintStates, Deadline, Stop)) return lost;
    return solution;
}

bool Stopped(const std::atomic<bool>* Stop)
{
    return Stop && Stop->load();
}

} // namespace

THint FindHint(const TCells& Position, const TCells& Deal, TDealKnown Known,
               const std::atomic<bool>* Stop)
{
    const TClock::time_point deadline = TClock::now() + HintTime;
    THint hint;
    hint.Deal = Known;
    // Every position of a lost deal is lost.
    if (Known == TDealKnown::Lost) {
        hint.Kind = THint::TKind::DeadDeal;
        return hint;
    }
    const TSolution here = Decide(Position, true, Position == Deal, deadline, Stop);
    if (here.Verdict == TVerdict::Solved) {
        if (here.ProvenShortest && !here.Moves.empty() && !Stopped(Stop)) {
            hint.Kind = THint::TKind::Win;
            hint.Steps = static_cast<int>(here.Moves.size());
            hint.First = here.Moves.front();
            hint.Moves = here.Moves;
            hint.Deal = TDealKnown::Winnable;
        }
        return hint;
    }
    if (here.Verdict == TVerdict::Undecided || Stopped(Stop)) return hint;
    if (Position == Deal) {
        hint.Deal = TDealKnown::Lost;
    } else if (hint.Deal == TDealKnown::Nothing) {
        // Any win from the deal will do to tell the two answers apart.
        const TSolution start = Decide(Deal, false, true, deadline, Stop);
        if (start.Verdict == TVerdict::Solved) hint.Deal = TDealKnown::Winnable;
        if (start.Verdict == TVerdict::Unsolvable) hint.Deal = TDealKnown::Lost;
        // An undecided deal is not called lost, but a stopped search says nothing.
        if (start.Verdict == TVerdict::Undecided && Stopped(Stop)) return hint;
    }
    hint.Kind = hint.Deal == TDealKnown::Lost ? THint::TKind::DeadDeal : THint::TKind::NoWinHere;
    return hint;
}
