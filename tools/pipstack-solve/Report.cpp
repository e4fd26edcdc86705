/*
 * Turns moves, positions and solver results into the text lines the program prints. A single
 * result becomes one line made of its verdict, the details that verdict calls for and its cost in
 * states and time. For a run of deals, TallyLines walks the results once, counting verdicts and
 * collecting times, then prints the counts as shares of the run and hands the times to TimeLine,
 * which sorts them and picks percentiles.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string OneDecimal(double Value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", Value);
    return text;
}

std::string Milliseconds(std::chrono::microseconds Time)
{
    return OneDecimal(static_cast<double>(Time.count()) / 1000.0) + " ms";
}

// Nearest-rank percentile of sorted times.
std::chrono::microseconds Percentile(const std::vector<std::chrono::microseconds>& Sorted,
                                     int Percent)
{
    // Adding 99 before dividing rounds the rank up: of 10 times, the 50th percentile is (500 + 99)
    // / 100 = rank 5, index 4, and the 99th is rank 10, the longest. Sorted must not be empty.
    const std::size_t rank = (Sorted.size() * static_cast<std::size_t>(Percent) + 99) / 100;
    return Sorted[std::max<std::size_t>(rank, 1) - 1];
}

// Times is a copy because it is sorted here. The empty case returns first, since Percentile and
// back() need an element.
std::string TimeLine(const char* Title, std::vector<std::chrono::microseconds> Times)
{
    if (Times.empty()) return std::string(Title) + ": none";
    std::sort(Times.begin(), Times.end());
    return std::string(Title) + ": median " + Milliseconds(Percentile(Times, 50)) +
           ", 99th percentile " + Milliseconds(Percentile(Times, 99)) + ", longest " +
           Milliseconds(Times.back());
}

} // namespace

std::string MoveLine(const TMove& Move)
{
    return std::to_string(Move.Source) + " " + std::to_string(Move.Target);
}

std::string SummaryLine(const TSolution& Solution)
{
    const std::string cost =
        std::to_string(Solution.States) + " states, " + Milliseconds(Solution.Elapsed);
    switch (Solution.Verdict) {
    case TVerdict::Solved:
        return "solved: " + std::to_string(Solution.Moves.size()) + " moves, " +
               (Solution.ProvenShortest ? "proven shortest, " : "not proven shortest, ") + cost;
    case TVerdict::Unsolvable: return "unsolvable: " + cost;
    case TVerdict::Undecided:
        return std::string("undecided: ") +
               (Solution.OutOfTime ? "time budget ran out, " : "state budget ran out, ") + cost;
    }
    return {};
}

std::string PositionLine(const TCells& Cells)
{
    std::string line;
    // Index 0 is skipped: cells are numbered from 1.
    for (int c = 1; c <= CellCount; ++c)
        line += (c > 1 ? " " : "") + std::to_string(Cells[c]);
    return line;
}

std::vector<std::string> TallyLines(const TTally& Tally)
{
    const std::size_t n = Tally.Solutions.size();
    std::size_t solved = 0, shortest = 0, unsolvable = 0, undecided = 0;
    std::vector<std::chrono::microseconds> times, firsts;
    for (const TSolution& s : Tally.Solutions) {
        times.push_back(s.Elapsed);
        switch (s.Verdict) {
        case TVerdict::Solved:
            ++solved;
            shortest += s.ProvenShortest ? 1 : 0;
            // Only solved deals add a time here, so this list may be shorter than times, or empty.
            firsts.push_back(s.FirstFound);
            break;
        case TVerdict::Unsolvable: ++unsolvable; break;
        case TVerdict::Undecided: ++undecided; break;
        }
    }
    // Each share is of all n deals, so 1 of 8 gives "12.5 %"; n must not be 0.
    const auto share = [n](std::size_t k) {
        return " (" + OneDecimal(100.0 * static_cast<double>(k) / static_cast<double>(n)) + " %)";
    };
    return {
        "deals: " + std::to_string(n) + ", seeds " + std::to_string(Tally.FirstSeed) + " to " +
            std::to_string(Tally.FirstSeed + n - 1),
        "solved: " + std::to_string(solved) + share(solved),
        "proven shortest: " + std::to_string(shortest) + share(shortest),
        "proven unsolvable: " + std::to_string(unsolvable) + share(unsolvable),
        "undecided: " + std::to_string(undecided) + share(undecided),
        TimeLine("time per deal", times),
        TimeLine("time to first solution", firsts),
    };
}
