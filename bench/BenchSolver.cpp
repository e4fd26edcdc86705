#include "Deal.h"
#include "Hint.h"
#include "HintPositions.h"
#include "TDetourGraph.h"
#include "TPackedPosition.h"
#include "TQuickBound.h"
#include "TSolver.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

double Percentile(std::vector<double> Sorted, int Percent)
{
    std::sort(Sorted.begin(), Sorted.end());
    const std::size_t rank = (Sorted.size() * static_cast<std::size_t>(Percent) + 99) / 100;
    return Sorted[std::max<std::size_t>(rank, 1) - 1];
}

// Solves the deals of seeds 1..Range(0) once with the default budget (one
// second, DecideStates states), a shortest solution sought when Range(1) is 1.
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

// What one hint answered and how long it took.
struct TAsked {
    std::uint32_t Seed = 0;
    int Kind = 0; // a THint::TKind
    double Ms = 0;
};

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Asks Ask(seed) for seeds 1..Count in Workers child processes, each pinned
// to one core of those this program may use, each asking cold. The children
// report every answer and their memory's high-water mark through a pipe.
template <class TAsk>
std::vector<TAsked> AskInChildren(std::uint32_t Count, int Workers, TAsk&& Ask,
                                  std::vector<long>& Peaks)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    std::vector<TAsked> all;
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < Workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cores[static_cast<std::size_t>(w) % cores.size()], &one);
            sched_setaffinity(0, sizeof one, &one);
            for (std::uint32_t seed = 1 + static_cast<std::uint32_t>(w); seed <= Count;
                 seed += static_cast<std::uint32_t>(Workers)) {
                const TAsked asked = Ask(seed);
                if (write(fds[1], &asked, sizeof asked) != sizeof asked) _exit(1);
            }
            const TAsked peak{0, -1, static_cast<double>(PeakKiB())};
            if (write(fds[1], &peak, sizeof peak) != sizeof peak) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        children.push_back({pid, fds[0]});
    }
    for (const auto& [pid, fd] : children) {
        TAsked asked;
        while (read(fd, &asked, sizeof asked) == sizeof asked) {
            if (asked.Kind < 0)
                Peaks.push_back(static_cast<long>(asked.Ms));
            else
                all.push_back(asked);
        }
        close(fd);
        waitpid(pid, nullptr, 0);
    }
    return all;
}

int Workers()
{
    const char* text = std::getenv("PIPSTACK_BENCH_WORKERS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 4;
}

// The report of one set: the share decided, the percentiles, the slowest
// seeds, every undecided seed, and the most memory a child held.
void Report(benchmark::State& State, const char* Name, std::vector<TAsked> All,
            const std::vector<long>& Peaks)
{
    std::sort(All.begin(), All.end(),
              [](const TAsked& A, const TAsked& B) { return A.Seed < B.Seed; });
    std::vector<double> times;
    std::size_t decided = 0, wins = 0, lostHere = 0, lostDeal = 0;
    std::string undecided;
    for (const TAsked& a : All) {
        times.push_back(a.Ms);
        const auto kind = static_cast<THint::TKind>(a.Kind);
        wins += kind == THint::TKind::Win;
        lostHere += kind == THint::TKind::NoWinHere;
        lostDeal += kind == THint::TKind::DeadDeal;
        if (kind == THint::TKind::NotInTime)
            undecided += " " + std::to_string(a.Seed);
        else
            ++decided;
    }
    const double count = static_cast<double>(All.size());
    const auto within = [&](double Ms) {
        return 100.0 *
               static_cast<double>(
                   std::count_if(times.begin(), times.end(), [Ms](double t) { return t <= Ms; })) /
               count;
    };
    std::vector<TAsked> slowest = All;
    std::sort(slowest.begin(), slowest.end(),
              [](const TAsked& A, const TAsked& B) { return A.Ms > B.Ms; });
    std::string slow;
    for (std::size_t i = 0; i < std::min<std::size_t>(8, slowest.size()); ++i) {
        char item[64];
        std::snprintf(item, sizeof item, " %u (%.0f ms)", slowest[i].Seed, slowest[i].Ms);
        slow += item;
    }
    const long peak = Peaks.empty() ? -1 : *std::max_element(Peaks.begin(), Peaks.end());
    std::printf("%s: %zu asked, %zu decided (%.2f %%): win %zu, no win here %zu, lost deal %zu\n"
                "  p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, max %.1f ms; within 100 ms %.2f %%, "
                "within 1 s %.2f %%\n  slowest:%s\n  undecided:%s\n  memory high-water mark "
                "(VmHWM, most of any child): %.1f MiB\n",
                Name, All.size(), decided, 100.0 * static_cast<double>(decided) / count, wins,
                lostHere, lostDeal, Percentile(times, 50), Percentile(times, 95),
                Percentile(times, 99), Percentile(times, 100), within(100), within(1000),
                slow.c_str(), undecided.empty() ? " none" : undecided.c_str(),
                static_cast<double>(peak) / 1024.0);
    State.counters["decided_%"] = 100.0 * static_cast<double>(decided) / count;
    State.counters["p50_ms"] = Percentile(times, 50);
    State.counters["p95_ms"] = Percentile(times, 95);
    State.counters["p99_ms"] = Percentile(times, 99);
    State.counters["max_ms"] = Percentile(times, 100);
    State.counters["within_100ms_%"] = within(100);
    State.counters["within_1s_%"] = within(1000);
    State.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

template <class TPosition> TAsked AskCold(std::uint32_t Seed, TPosition&& Position)
{
    const THintPosition p = Position(Seed);
    const auto start = std::chrono::steady_clock::now();
    const THint hint = FindHint(p.Cells, p.Deal);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {Seed, static_cast<int>(hint.Kind), ms};
}

// The hint at the start of each deal of seeds 1..Range(0), asked cold as a
// player's first H is: decided when it offers a shortest win or says the deal
// is lost. Run in PIPSTACK_BENCH_WORKERS children (default 4), one core each.
void DecideDealStarts(benchmark::State& State)
{
    const auto count = static_cast<std::uint32_t>(State.range(0));
    for (auto _ : State) {
        std::vector<long> peaks;
        const std::vector<TAsked> all = AskInChildren(
            count, Workers(),
            [](std::uint32_t Seed) {
                return AskCold(Seed, [](std::uint32_t S) {
                    const TCells deal = SeededDeal(S);
                    return THintPosition{deal, deal};
                });
            },
            peaks);
        Report(State, "deal starts", all, peaks);
    }
}
BENCHMARK(DecideDealStarts)->Arg(10'000)->Iterations(1)->Unit(benchmark::kSecond);

// The hint at a position 10 to 50 random legal moves into each deal of seeds
// 1..Range(0) (RandomPlayPosition), asked cold.
void DecideAlongPlay(benchmark::State& State)
{
    const auto count = static_cast<std::uint32_t>(State.range(0));
    for (auto _ : State) {
        std::vector<long> peaks;
        const std::vector<TAsked> all = AskInChildren(
            count, Workers(), [](std::uint32_t Seed) { return AskCold(Seed, RandomPlayPosition); },
            peaks);
        Report(State, "along play", all, peaks);
    }
}
BENCHMARK(DecideAlongPlay)->Arg(10'000)->Iterations(1)->Unit(benchmark::kSecond);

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
