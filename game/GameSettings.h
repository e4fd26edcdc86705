#pragma once

#include <cstdint>

// The player's one setting, kept in the desktop's configuration folder and
// read when first needed, not at start-up.
bool WinnableDealsOnly();
void SetWinnableDealsOnly(bool On);

// The number of a deal drawn from the clock that the solver shows winnable,
// in a moment: a deal the solver cannot decide at once is passed over too.
std::uint64_t DrawWinnableDeal();
