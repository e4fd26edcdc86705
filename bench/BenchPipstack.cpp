// What the player waits for: a full repaint, a burst tick, a deal, the move
// rule, the records file, and the start-up against a bare Qt main window.
// Ends with the table of the figures against their targets.
#include "StartupDriver.h"

#include "Deal.h"
#include "Layout.h"
#include "MoveRule.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TPlayerList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

// A step of the window that no player can run alone, timed here only.
struct TMainFormBench {
    static void BurstTick(TMainForm& Form)
    {
        Form.Tick = 2;
        Form.BurstTimerTimer();
    }
    static void ShowAll(TMainForm& Form) { Form.Board.ShowAll(); }
    static void NewGame(TMainForm& Form) { Form.NewGameClick(); }
    static void Paint(TMainForm& Form) { Form.FormPaint(); }
};

namespace {

TMainForm& Form()
{
    static TMainForm* form = [] {
        auto* f = new TMainForm;
        f->show();
        QCoreApplication::processEvents();
        TMainFormBench::NewGame(*f);
        return f;
    }();
    return *form;
}

void BM_FormPaint(benchmark::State& State)
{
    TMainForm& form = Form();
    for (auto _ : State)
        TMainFormBench::Paint(form);
}
BENCHMARK(BM_FormPaint)->Unit(benchmark::kMicrosecond);

// A repaint as the window system asks for one: FormPaint, then the picture
// copied to the window.
void BM_RepaintEvent(benchmark::State& State)
{
    TMainForm& form = Form();
    for (auto _ : State) {
        form.View->Invalidate();
        form.View->repaint();
    }
}
BENCHMARK(BM_RepaintEvent)->Unit(benchmark::kMicrosecond);

// One tick of the burst: 31 cells hidden and 31 masked pictures drawn.
void BM_BurstTick(benchmark::State& State)
{
    TMainForm& form = Form();
    for (auto _ : State)
        TMainFormBench::BurstTick(form);
    TMainFormBench::ShowAll(form);
}
BENCHMARK(BM_BurstTick)->Unit(benchmark::kMicrosecond);

void BM_Shuffle(benchmark::State& State)
{
    TBoard board;
    board.Reset();
    for (auto _ : State) {
        board.Shuffle();
        benchmark::DoNotOptimize(board.Deal);
    }
}
BENCHMARK(BM_Shuffle)->Unit(benchmark::kMicrosecond);

// The rule asked of random positions for random pairs of cells.
void BM_PlacementAllowed(benchmark::State& State)
{
    struct TCase {
        TCells Cells;
        int Source;
        int Target;
    };
    std::mt19937 random(9);
    std::vector<TCase> cases;
    for (int i = 0; i < 1024; ++i) {
        const TCells cells = SeededDeal(static_cast<std::uint64_t>(i));
        std::uniform_int_distribution<int> cell(1, CellCount);
        cases.push_back({cells, cell(random), cell(random)});
    }
    std::size_t i = 0;
    for (auto _ : State) {
        const TCase& c = cases[i++ & 1023];
        benchmark::DoNotOptimize(PlacementAllowed(c.Cells, c.Source, c.Target));
    }
}
BENCHMARK(BM_PlacementAllowed);

void BM_Load(benchmark::State& State)
{
    TPlayerList list;
    list.SetDefaults();
    list.Save();
    for (auto _ : State) {
        list.Load();
        benchmark::DoNotOptimize(list.Players);
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

// Save syncs the file to disk before it takes the old one's place.
void BM_Save(benchmark::State& State)
{
    TPlayerList list;
    list.SetDefaults();
    for (auto _ : State)
        list.Save();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n == 0 ? 0 : n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

struct TStartupFigures {
    bool Measured = false;
    double PipstackMs = 0;
    double BareMs = 0;
    double MenuMs = 0;
    double Ratio = 0;     // pipstack / bare window
    double MenuRatio = 0; // pipstack / bare window with a menu bar
    double PipstackMiB = 0;
    double BareMiB = 0;
    double MenuMiB = 0;
} StartupFigures;

// Each iteration starts the game, the bare window and the bare window with a
// menu bar, one after the other, in fresh processes; the figures are medians.
void BM_Startup(benchmark::State& State)
{
    const QTemporaryDir folder;
    const std::string place = folder.path().toStdString();
    // Warm the caches, and let the game write its records file once.
    RunStartup(STARTUP_PIPSTACK, place);
    RunStartup(STARTUP_BARE, place);
    RunStartup(STARTUP_BARE, place, "--menu");
    std::vector<double> game, bare, menu, ratio, menuRatio, gameMiB, bareMiB, menuMiB;
    for (auto _ : State) {
        const TStartup g = RunStartup(STARTUP_PIPSTACK, place);
        const TStartup b = RunStartup(STARTUP_BARE, place);
        const TStartup m = RunStartup(STARTUP_BARE, place, "--menu");
        State.SetIterationTime(g.Seconds);
        game.push_back(g.Seconds * 1e3);
        bare.push_back(b.Seconds * 1e3);
        menu.push_back(m.Seconds * 1e3);
        ratio.push_back(g.Seconds / b.Seconds);
        menuRatio.push_back(g.Seconds / m.Seconds);
        gameMiB.push_back(g.PeakMiB);
        bareMiB.push_back(b.PeakMiB);
        menuMiB.push_back(m.PeakMiB);
    }
    StartupFigures = {true,           Median(game),      Median(bare),    Median(menu),
                      Median(ratio),  Median(menuRatio), Median(gameMiB), Median(bareMiB),
                      Median(menuMiB)};
    State.counters["bare_ms"] = StartupFigures.BareMs;
    State.counters["ratio"] = StartupFigures.Ratio;
    State.counters["pipstack_MiB"] = StartupFigures.PipstackMiB;
    State.counters["bare_MiB"] = StartupFigures.BareMiB;
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations([] {
    const char* runs = std::getenv("PIPSTACK_STARTUP_RUNS");
    return runs ? std::max(1, std::atoi(runs)) : 20;
}());

// Keeps each benchmark's time per iteration, in milliseconds, for the table.
class TRecordingReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> Milliseconds;

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& run : Runs)
            Milliseconds[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(Runs);
    }
};

void PrintTable(const TRecordingReporter& Reporter)
{
    auto time = [&](const char* Name) {
        const auto found = Reporter.Milliseconds.find(Name);
        return found == Reporter.Milliseconds.end() ? -1.0 : found->second;
    };
    auto text = [](const char* Format, double Value) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, Format, Value);
        return std::string(buffer);
    };
    auto row = [](const std::string& What, const std::string& Measured, const char* Target,
                  const char* Verdict) {
        std::printf("%-44s %14s %12s  %s\n", What.c_str(), Measured.c_str(), Target, Verdict);
    };
    // Limit 0: no target; in nanoseconds when Nanoseconds.
    auto timed = [&](const char* What, const char* Name, const char* Target, double Limit,
                     bool Nanoseconds = false) {
        const double ms = time(Name);
        if (ms < 0) return row(What, "not run", Target, "");
        row(What, Nanoseconds ? text("%.1f ns", ms * 1e6) : text("%.3f ms", ms), Target,
            Limit <= 0   ? ""
            : ms < Limit ? "met"
                         : "MISSED");
    };
    std::printf("\n%-44s %14s %12s  %s\n", "Measure", "Measured", "Target", "");
    timed("full repaint (FormPaint)", "BM_FormPaint", "< 1 ms", 1);
    timed("repaint event (FormPaint and copy to window)", "BM_RepaintEvent", "", 0);
    timed("burst tick (31 hides, 31 masked pictures)", "BM_BurstTick", "< 1 ms", 1);
    timed("Shuffle", "BM_Shuffle", "", 0);
    timed("move rule (PlacementAllowed)", "BM_PlacementAllowed", "", 0, true);
    timed("Load (records file)", "BM_Load", "", 0);
    timed("Save (records file, synced to disk)", "BM_Save", "", 0);
    const TStartupFigures& s = StartupFigures;
    if (!s.Measured) {
        row("start-up", "not run", "", "");
        return;
    }
    row("start-up to first frame, pipstack", text("%.1f ms", s.PipstackMs), "", "");
    row("start-up to first frame, bare window", text("%.1f ms", s.BareMs), "", "");
    row("start-up to first frame, bare window + menu", text("%.1f ms", s.MenuMs), "", "");
    row("start-up, pipstack / bare window", text("%.2f", s.Ratio), "<= 1.2",
        s.Ratio <= 1.2 ? "met" : "MISSED");
    row("start-up, pipstack / bare window + menu", text("%.2f", s.MenuRatio), "", "");
    row("peak memory, pipstack", text("%.1f MiB", s.PipstackMiB), "", "");
    row("peak memory, bare window", text("%.1f MiB", s.BareMiB), "", "");
    row("peak memory, bare window + menu", text("%.1f MiB", s.MenuMiB), "", "");
    row("peak memory, pipstack - bare window", text("%+.1f MiB", s.PipstackMiB - s.BareMiB),
        "<= 10 MiB", s.PipstackMiB - s.BareMiB <= 10 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // The records file goes to a folder of the run's own.
    const QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    return 0;
}
