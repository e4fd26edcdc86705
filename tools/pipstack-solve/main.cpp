/*
 * Runs the command-line solver in one of three ways: over a range of seeded deals with statistics,
 * on one seeded deal, or on the positions read from standard input. main parses the options,
 * copies the limits into a budget and picks the way; each solving path passes that budget to Solve
 * and prints through the line builders of Report. Bad arguments or input end with a message on
 * standard error and status 2, while an unsolvable or undecided position still ends with 0.
 */
#include "Deal.h"
#include "Report.h"
#include "TOptions.h"
#include "TSolver.h"

#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int BadInput = 2;

int Fail(const std::string& Message)
{
    std::cerr << "pipstack-solve: " << Message << "\n";
    return BadInput;
}

void PrintAnswer(const TSolution& Solution)
{
    for (const TMove& m : Solution.Moves)
        std::cout << MoveLine(m) << "\n";
    // endl flushes, so a program reading the output gets each answer before the next one is
    // solved.
    std::cout << SummaryLine(Solution) << std::endl;
}

// Every line is checked before the first is solved, so that a malformed
// input yields its message and nothing else.
int SolveInput(const TBudget& Budget)
{
    std::vector<TCells> positions;
    std::string line;
    std::vector<int> values;
    // number counts blank lines too, so that messages name the line as it stands in the input.
    for (int number = 1; std::getline(std::cin, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (const auto error = ParseValues(line, values)) return Fail(where + *error);
        if (values.empty()) continue;
        // Must come before CellsFromValues, which gets only values that passed this check.
        if (const auto error = PositionError(values)) return Fail(where + *error);
        positions.push_back(CellsFromValues(values));
    }
    if (positions.empty()) return Fail("no position on standard input");
    for (const TCells& cells : positions)
        PrintAnswer(Solve(cells, Budget));
    return 0;
}

int SolveDeals(std::uint32_t FirstSeed, std::uint32_t Count, const TBudget& Budget, bool Verbose)
{
    TTally tally;
    tally.FirstSeed = FirstSeed;
    for (std::uint32_t i = 0; i < Count; ++i) {
        // FirstSeed + i does not wrap, because ParseOptions refuses a run past the last 32-bit
        // seed.
        tally.Solutions.push_back(Solve(SeededDeal(FirstSeed + i), Budget));
        if (Verbose) {
            std::cout << "deal " << FirstSeed + i << ": " << SummaryLine(tally.Solutions.back())
                      << std::endl;
        }
    }
    for (const std::string& l : TallyLines(tally))
        std::cout << l << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (const auto error = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
        std::cerr << "pipstack-solve: " << *error << "\n\n" << Usage;
        return BadInput;
    }
    if (options.Help) {
        std::cout << Usage;
        return 0;
    }
    TBudget budget;
    budget.Time = options.Time;
    budget.States = options.States;
    budget.SeekShortest = !options.First;

    // Tested before Seed alone, since with --deals the seed is only the start of the run.
    if (options.Deals)
        return SolveDeals(options.Seed.value_or(1), *options.Deals, budget, options.Verbose);
    if (options.Seed) {
        const TCells deal = SeededDeal(*options.Seed);
        if (options.PrintDeal) {
            std::cout << PositionLine(deal) << "\n";
            return 0;
        }
        PrintAnswer(Solve(deal, budget));
        return 0;
    }
    return SolveInput(budget);
}
