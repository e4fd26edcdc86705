#include "Hint.h"

#include "TSearch.h"

#include <algorithm>
#include <optional>

namespace {

using TClock = std::chrono::steady_clock;

// A search stores some 40 bytes a position in its list, 16 to 32 in its table
// and a few in its open list, and the list is held twice while it grows: half
// a million positions stay within HintMemory (the tests weigh the heap). One
// search runs at a time.
constexpr std::uint64_t HintStates = 500'000;
// The states bound every search. A position in play is given a second at
// most, so that the player is not kept waiting for an answer that is most
// often "not in time" anyway; the question of a deal, asked once a game, has
// only a backstop for a slow machine, so that it is answered the same on
// every machine.
constexpr std::chrono::milliseconds PositionTime{1000};
constexpr std::chrono::seconds DealTime{10};

// Positions that cannot be won turn up in play far more often than deals that
// cannot, and most of them are shown so over kinds within a few thousand
// arrangements, where the search over positions runs through hundreds of
// thousands first. A deal, asked about once a game, gets the whole budget
// over kinds; a position in play only a share, so that it is answered soon.
// The weights are the solver's own.
constexpr std::uint64_t PositionKindStates = 100'000;
constexpr int KindsGWeight = 2;
constexpr int KindsHWeight = 3;

bool Stopped(const std::atomic<bool>* Stop)
{
    return Stop && Stop->load();
}

bool ShownLostOverKinds(const TCells& Cells, std::uint64_t States, TClock::time_point Deadline,
                        const std::atomic<bool>* Stop)
{
    TSearch kinds(KindsGWeight, KindsHWeight, 0, TSearch::TSpace::Kinds);
    kinds.StopWhen(Stop);
    kinds.Start(Cells);
    return kinds.Run(States, Deadline) == TSearch::TOutcome::Exhausted;
}

// A* from the position itself, without the solver's quick first solution
// to bound it: in play most positions are near enough to home that a
// shortest win is found, and so proven, sooner this way.
std::optional<TSolution> ShortestDirectly(const TCells& Cells, TClock::time_point Deadline,
                                          const std::atomic<bool>* Stop)
{
    TSearch exact(1, 1, 0);
    exact.StopWhen(Stop);
    exact.Start(Cells);
    TSolution solution;
    switch (exact.Run(HintStates, Deadline)) {
    case TSearch::TOutcome::Found:
        solution.Verdict = TVerdict::Solved;
        solution.Moves = exact.Path();
        solution.ProvenShortest = true;
        return solution;
    case TSearch::TOutcome::Exhausted: solution.Verdict = TVerdict::Unsolvable; return solution;
    default: return std::nullopt;
    }
}

// Solves Cells within what is left of the hint's time: a shortest win for a
// position, any win for a deal.
TSolution Decide(const TCells& Cells, bool IsDeal, TClock::time_point Deadline,
                 const std::atomic<bool>* Stop)
{
    if (ShownLostOverKinds(Cells, IsDeal ? HintStates : PositionKindStates, Deadline, Stop)) {
        TSolution lost;
        lost.Verdict = TVerdict::Unsolvable;
        return lost;
    }
    if (!IsDeal) {
        if (std::optional<TSolution> direct = ShortestDirectly(Cells, Deadline, Stop))
            return *direct;
    }
    TBudget budget;
    budget.States = HintStates;
    budget.Time =
        std::max(std::chrono::milliseconds(1),
                 std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()));
    budget.SeekShortest = !IsDeal;
    budget.Stop = Stop;
    return Solve(Cells, budget);
}

TDealKnown AskDeal(const TCells& Deal, TClock::time_point Deadline, const std::atomic<bool>* Stop)
{
    const TSolution start = Decide(Deal, true, Deadline, Stop);
    if (start.Verdict == TVerdict::Solved) return TDealKnown::Winnable;
    if (start.Verdict == TVerdict::Unsolvable) return TDealKnown::Lost;
    return TDealKnown::Nothing;
}

} // namespace

THint FindHint(const TCells& Position, const TCells& Deal, TDealKnown Known,
               const std::atomic<bool>* Stop)
{
    const TClock::time_point start = TClock::now();
    const TClock::time_point deadline = start + (Position == Deal ? DealTime : PositionTime);
    THint hint;
    hint.Deal = Known;
    // Every position of a lost deal is lost.
    if (Known == TDealKnown::Lost) {
        hint.Kind = THint::TKind::DeadDeal;
        return hint;
    }
    if (Position == Deal) {
        // Whether the deal can be won is the first question, with the whole budget.
        hint.Deal = AskDeal(Deal, start + DealTime, Stop);
        if (Stopped(Stop)) return hint;
        if (hint.Deal == TDealKnown::Lost) {
            hint.Kind = THint::TKind::DeadDeal;
            return hint;
        }
    }
    const TSolution here = Decide(Position, false, deadline, Stop);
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
    // Lost here, the deal tells which sentence; undecided here, a lost deal
    // shows this lost too.
    if (hint.Deal == TDealKnown::Nothing) hint.Deal = AskDeal(Deal, TClock::now() + DealTime, Stop);
    if (Stopped(Stop)) return hint;
    if (hint.Deal == TDealKnown::Lost)
        hint.Kind = THint::TKind::DeadDeal;
    else if (here.Verdict == TVerdict::Unsolvable)
        hint.Kind = THint::TKind::NoWinHere;
    return hint;
}
