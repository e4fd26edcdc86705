#include "Deal.h"
#include "Hint.h"
#include "HintPositions.h"
#include "TDetourGraph.h"
#include "TPackedPosition.h"
#include "TQuickBound.h"
#include "TSolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// A hint from each position of a fixed set: every fifth position along 60
// random moves of each of 200 seeded deals, and along each deal's shortest
// win, some 4000 in all. With Range(0) 0 each hint is asked cold; with 1 as
// the game asks them, in the order of each deal's positions with what the
// earlier hints of the same game learnt of the deal (a win found shows the
// deal can be won, so a lost position then needs no search of the deal).
void HintLatency(benchmark::State& State)
{
    static const std::vector<THintPosition> set = HintPositionSet(200, 60, 5);
    const bool asTheGameAsks = State.range(0) != 0;
    std::vector<double> times;
    std::size_t wins = 0, lostHere = 0, lostDeal = 0, notInTime = 0;
    for (auto _ : State) {
        times.clear();
        wins = lostHere = lostDeal = notInTime = 0;
        TCells deal{};
        TDealKnown known = TDealKnown::Nothing;
        for (const THintPosition& p : set) {
            if (p.Deal != deal) {
                deal = p.Deal;
                known = TDealKnown::Nothing;
            }
            const auto start = std::chrono::steady_clock::now();
            const THint hint =
                FindHint(p.Cells, p.Deal, asTheGameAsks ? known : TDealKnown::Nothing);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            known = hint.Deal;
            wins += hint.Kind == THint::TKind::Win;
            lostHere += hint.Kind == THint::TKind::NoWinHere;
            lostDeal += hint.Kind == THint::TKind::DeadDeal;
            notInTime += hint.Kind == THint::TKind::NotInTime;
        }
    }
    const double count = static_cast<double>(set.size());
    State.counters["positions"] = count;
    State.counters["win_%"] = 100.0 * static_cast<double>(wins) / count;
    State.counters["no_win_here_%"] = 100.0 * static_cast<double>(lostHere) / count;
    State.counters["lost_deal_%"] = 100.0 * static_cast<double>(lostDeal) / count;
    State.counters["not_in_time_%"] = 100.0 * static_cast<double>(notInTime) / count;
    State.counters["p50_ms"] = Percentile(times, 50);
    State.counters["p95_ms"] = Percentile(times, 95);
    State.counters["p99_ms"] = Percentile(times, 99);
    State.counters["max_ms"] = Percentile(times, 100);
    State.counters["within_100ms_%"] =
        100.0 *
        static_cast<double>(
            std::count_if(times.begin(), times.end(), [](double t) { return t <= 100.0; })) /
        count;
    State.counters["within_1s_%"] =
        100.0 *
        static_cast<double>(
            std::count_if(times.begin(), times.end(), [](double t) { return t <= 1000.0; })) /
        count;
}
BENCHMARK(HintLatency)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("as_the_game_asks")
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
