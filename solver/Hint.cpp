#include "Hint.h"

#include <chrono>

namespace {

using TClock = std::chrono::steady_clock;

bool Stopped(const std::atomic<bool>* Stop)
{
    return Stop && Stop->load();
}

// The solver's one budget, the same as pipstack-solve's, so that a position
// the tool decides the hint decides too, with the same answer.
TSolution Decide(const TCells& Cells, const std::atomic<bool>* Stop)
{
    TBudget budget;
    budget.Stop = Stop;
    return Solve(Cells, budget);
}

// Whether the deal can be won, asked within what is left of the hint's
// second, so that the whole hint stays within it.
TDealKnown AskDeal(const TCells& Deal, TClock::time_point Deadline, const std::atomic<bool>* Stop)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now());
    if (left.count() <= 0) return TDealKnown::Nothing;
    TBudget budget;
    budget.Time = left;
    budget.Stop = Stop;
    const TSolution start = Solve(Deal, budget);
    if (start.Verdict == TVerdict::Solved) return TDealKnown::Winnable;
    if (start.Verdict == TVerdict::Unsolvable) return TDealKnown::Lost;
    return TDealKnown::Nothing;
}

} // namespace

THint FindHint(const TCells& Position, const TCells& Deal, TDealKnown Known,
               const std::atomic<bool>* Stop)
{
    const TClock::time_point deadline = TClock::now() + DecideTime;
    THint hint;
    hint.Deal = Known;
    // Every position of a lost deal is lost.
    if (Known == TDealKnown::Lost) {
        hint.Kind = THint::TKind::DeadDeal;
        return hint;
    }
    const TSolution here = Decide(Position, Stop);
    if (Stopped(Stop)) return hint;
    if (here.Verdict == TVerdict::Solved) {
        // A win from a position of the game is a win from its deal.
        hint.Deal = TDealKnown::Winnable;
        if (here.ProvenShortest && !here.Moves.empty()) {
            hint.Kind = THint::TKind::Win;
            hint.Steps = static_cast<int>(here.Moves.size());
            hint.First = here.Moves.front();
            hint.Moves = here.Moves;
        }
        return hint;
    }
    if (Position == Deal) {
        if (here.Verdict == TVerdict::Unsolvable) {
            hint.Deal = TDealKnown::Lost;
            hint.Kind = THint::TKind::DeadDeal;
        }
        return hint;
    }
    if (here.Verdict != TVerdict::Unsolvable) return hint;
    // Lost here: the deal tells which sentence, if the second allows.
    if (hint.Deal == TDealKnown::Nothing) hint.Deal = AskDeal(Deal, deadline, Stop);
    if (Stopped(Stop)) return hint;
    hint.Kind = hint.Deal == TDealKnown::Lost ? THint::TKind::DeadDeal : THint::TKind::NoWinHere;
    return hint;
}
