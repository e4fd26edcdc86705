#include "Deal.h"
#include "Report.h"
#include "TOptions.h"
#include "TOutput.h"
#include "TSolver.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int WriteFailed = 1;
constexpr int BadInput = 2;

void Complain(const std::string& Message)
{
    std::fprintf(stderr, "pipstack-solve: %s\n", Message.c_str());
}

int Fail(const std::string& Message)
{
    Complain(Message);
    return BadInput;
}

// The status to exit with once Out is done: a failed write turns success
// into failure.
int Finished(TOutput& Out, int Status)
{
    const std::string error = Out.Finish();
    if (error.empty()) return Status;
    Complain("write error: " + error);
    return WriteFailed;
}

bool PrintAnswer(TOutput& Out, const TSolution& Solution)
{
    for (const TMove& m : Solution.Moves)
        if (!Out.Line(MoveLine(m))) return false;
    return Out.Line(SummaryLine(Solution), true);
}

enum class TRead { Line, TooLong, End };

// One line of standard input, without its newline, read no further than
// LineLimit characters, so that an endless line costs no memory.
TRead ReadLine(std::string& Line)
{
    Line.clear();
    for (;;) {
        const int c = std::getchar();
        if (c == EOF) return Line.empty() ? TRead::End : TRead::Line;
        if (c == '\n') return TRead::Line;
        if (Line.size() == LineLimit) return TRead::TooLong;
        Line.push_back(static_cast<char>(c));
    }
}

// Each position is answered as soon as its line is read, so that an endless
// input is answered as it comes and holds one line at a time.
int SolveInput(TOutput& Out, const TBudget& Budget)
{
    std::string line;
    std::vector<int> values;
    bool any = false;
    for (int number = 1;; ++number) {
        const TRead read = ReadLine(line);
        if (read == TRead::End) break;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (read == TRead::TooLong) {
            return Finished(Out, Fail(where + "longer than " + std::to_string(LineLimit) +
                                      " characters, which no position is"));
        }
        if (const auto error = ParseValues(line, values))
            return Finished(Out, Fail(where + *error));
        if (values.empty()) continue;
        if (const auto error = PositionError(values)) return Finished(Out, Fail(where + *error));
        any = true;
        if (!PrintAnswer(Out, Solve(CellsFromValues(values), Budget))) break;
    }
    if (!any) return Finished(Out, Fail("no position on standard input"));
    return Finished(Out, 0);
}

int SolveDeals(TOutput& Out, std::uint32_t FirstSeed, std::uint32_t Count, const TBudget& Budget,
               bool Verbose)
{
    TTally tally;
    tally.FirstSeed = FirstSeed;
    for (std::uint32_t i = 0; i < Count; ++i) {
        tally.Solutions.push_back(Solve(SeededDeal(FirstSeed + i), Budget));
        if (Verbose && !Out.Line("deal " + std::to_string(FirstSeed + i) + ": " +
                                     SummaryLine(tally.Solutions.back()),
                                 true)) {
            return Finished(Out, 0);
        }
    }
    for (const std::string& l : TallyLines(tally))
        Out.Line(l);
    return Finished(Out, 0);
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (const auto error = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
        std::fprintf(stderr, "pipstack-solve: %s\n\n%s", error->c_str(), Usage);
        return BadInput;
    }
    TOutput out;
    if (options.Help) {
        std::string usage = Usage;
        usage.pop_back();
        out.Line(usage);
        return Finished(out, 0);
    }
    TBudget budget;
    budget.Time = options.Time;
    budget.States = options.States;
    budget.SeekShortest = !options.First;

    if (options.Deals)
        return SolveDeals(out, options.Seed.value_or(1), *options.Deals, budget, options.Verbose);
    if (options.Seed) {
        const TCells deal = SeededDeal(*options.Seed);
        if (options.PrintDeal) {
            out.Line(PositionLine(deal));
            return Finished(out, 0);
        }
        PrintAnswer(out, Solve(deal, budget));
        return Finished(out, 0);
    }
    return SolveInput(out, budget);
}
