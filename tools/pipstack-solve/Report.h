#pragma once

#include "TSolver.h"

#include <chrono>
#include <string>
#include <vector>

// Output lines are for programs as much as for people: a move is "source
// target", every other line starts with a word and a colon.

std::string MoveLine(const TMove& Move);

// The line that closes the answer for one position.
std::string SummaryLine(const TSolution& Solution);

std::string PositionLine(const TCells& Cells);

// The statistics over a run of deals, one line each.
struct TTally {
    std::uint32_t FirstSeed = 0;
    std::vector<TSolution> Solutions;
};
std::vector<std::string> TallyLines(const TTally& Tally);
