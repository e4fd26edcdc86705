#pragma once

#include "Layout.h"
#include "TSolver.h"

#include <atomic>
#include <cstddef>
#include <vector>

// What is known of a deal from the hints asked in a game of it so far: a win
// from any position of the game is a win from its deal.
enum class TDealKnown { Nothing, Winnable, Lost };

// What Hint can tell the player about the position on the board. Only a win
// proven the shortest is offered: the player is told its length.
struct THint {
    enum class TKind {
        Win,       // First starts a win of Steps steps, and none is shorter
        NoWinHere, // no win from this position, and the deal itself is not shown lost
        DeadDeal,  // no win from this position, nor from the start of its deal
        NotInTime, // the budget ran out, or the search was stopped, before an answer
    };
    TKind Kind = TKind::NotInTime;
    int Steps = 0;
    TMove First;
    // Win: the whole win, First and the Steps - 1 moves after it.
    std::vector<TMove> Moves;
    // What the search learnt of the deal, for the next hint in the same game.
    TDealKnown Deal = TDealKnown::Nothing;

    bool operator==(const THint&) const = default;
};

// A hint search holds at most this much memory (the solver's one budget,
// DecideStates); a position that would need more gets NotInTime.
constexpr std::size_t HintMemory = 64u << 20;

// The hint for Position of the game dealt as Deal, of which Known is known;
// Stop, set from another thread, ends the search early with NotInTime.
THint FindHint(const TCells& Position, const TCells& Deal, TDealKnown Known = TDealKnown::Nothing,
               const std::atomic<bool>* Stop = nullptr);
