#include "Deal.h"
#include "TDetourGraph.h"
#include "TPackedPosition.h"
#include "TQuickBound.h"
#include "TSolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

double Percentile(std::vector<double> Sorted, int Percent)
{
    std::sort(Sorted.begin(), Sorted.end());
    const std::size_t rank = (Sorted.size() * static_cast<std::size_t>(Percent) + 99) / 100;
    return Sorted[std::max<std::size_t>(rank, 1) - 1];
}

// Solves the deals of seeds 1..Range(0) once with the default budget (one
// second, four million states), a shortest solution sought when Range(1) is 1.
// The counters give the spread of the time per deal, which a mean would hide,
// and the shares of the verdicts.
void SolveDeals(benchmark::State& State)
{
    const auto count = static_cast<std::uint32_t>(State.range(0));
    TBudget budget;
    budget.SeekShortest = State.range(1) != 0;
    std::vector<double> times;
    std::size_t solved = 0, shortest = 0, unsolvable = 0;
    for (auto _ : State) {
        times.clear();
        solved = shortest = unsolvable = 0;
        for (std::uint32_t seed = 1; seed <= count; ++seed) {
            const TSolution s = Solve(SeededDeal(seed), budget);
            times.push_back(static_cast<double>(s.Elapsed.count()) / 1000.0);
            solved += s.Verdict == TVerdict::Solved;
            shortest += s.ProvenShortest;
            unsolvable += s.Verdict == TVerdict::Unsolvable;
        }
    }
    State.counters["solved_%"] = 100.0 * static_cast<double>(solved) / count;
    State.counters["shortest_%"] = 100.0 * static_cast<double>(shortest) / count;
    State.counters["unsolvable_%"] = 100.0 * static_cast<double>(unsolvable) / count;
    State.counters["median_ms"] = Percentile(times, 50);
    State.counters["p99_ms"] = Percentile(times, 99);
}
BENCHMARK(SolveDeals)
    ->ArgsProduct({{200}, {0, 1}})
    ->ArgNames({"deals", "shortest"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

std::vector<TCells> SomeDeals()
{
    std::vector<TCells> deals;
    for (std::uint32_t seed = 1; seed <= 64; ++seed)
        deals.push_back(SeededDeal(seed));
    return deals;
}

void FullBound(benchmark::State& State)
{
    const std::vector<TCells> deals = SomeDeals();
    std::size_t i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(LowerBound(deals[++i % deals.size()]));
}
BENCHMARK(FullBound);

void QuickBound(benchmark::State& State)
{
    const std::vector<TCells> deals = SomeDeals();
    std::size_t i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(TQuickBound(deals[++i % deals.size()]).Value());
}
BENCHMARK(QuickBound);

void PackAndUnpack(benchmark::State& State)
{
    const std::vector<TCells> deals = SomeDeals();
    std::size_t i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Unpack(Pack(deals[++i % deals.size()])));
}
BENCHMARK(PackAndUnpack);

} // namespace

BENCHMARK_MAIN();
