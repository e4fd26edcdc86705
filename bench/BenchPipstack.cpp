// What the player waits for: a full repaint, a burst tick, a deal, the move
// rule, the records file, F2 to the new picture and the start-up against a
// bare Qt main window with the same menus; and the memory of start-up and of
// the hints.
// Ends with the table of the figures against their targets.
#include "StartupDriver.h"

#include "Deal.h"
#include "Layout.h"
#include "MoveRule.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TPlayerList.h"
#include "TSystemDesktop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <random>
#include <string>
#include <tuple>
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
    // The picture at a screen scale, as the view sets it for a screen of that density.
    static void Scale(TMainForm& Form, double Ratio) { Form.Canvas.SetScale(Ratio, Ratio); }
};

namespace {

TMainForm& Form()
{
    static TMainForm* form = [] {
        static TSystemDesktop desktop;
        auto* f = new TMainForm(desktop);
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

// The same at 200 % and 150 %: four and two and a quarter times the pixels,
// drawn at the screen's own resolution.
TMainForm& ScaledForm(double Scale)
{
    static std::map<double, TMainForm*> forms;
    TMainForm*& form = forms[Scale];
    if (!form) {
        static TSystemDesktop desktop;
        form = new TMainForm(desktop);
        TMainFormBench::NewGame(*form);
        TMainFormBench::Scale(*form, Scale);
    }
    return *form;
}

void BM_FormPaintAt200(benchmark::State& State)
{
    TMainForm& form = ScaledForm(2);
    for (auto _ : State)
        TMainFormBench::Paint(form);
}
BENCHMARK(BM_FormPaintAt200)->Unit(benchmark::kMicrosecond);

void BM_FormPaintAt150(benchmark::State& State)
{
    TMainForm& form = ScaledForm(1.5);
    for (auto _ : State)
        TMainFormBench::Paint(form);
}
BENCHMARK(BM_FormPaintAt150)->Unit(benchmark::kMicrosecond);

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

// Medians over the runs, in milliseconds from the spawn.
struct TStartupFigures {
    bool Measured = false;
    double GameMapMs = 0; // the game itself
    double BareMapMs = 0;
    double GameFrameMs = 0;
    double BareFrameMs = 0;
    double GameDamageMs = 0;
    double BareDamageMs = 0;
    double MapRatio = 0;   // the game / bare window, per run
    double FrameRatio = 0; // per run
    int FramesBefore = 0;  // the most of any run of the game's
    double PipstackMiB = 0;
    double BareMiB = 0;
    double MemoryExcessMiB = 0; // per run
    // The check of the memory figure: a bare window holding CheckMiB more.
    double CheckSeenMiB = 0;
    // At a screen scale of 200 %, on a screen that holds the window.
    bool ScaledMeasured = false;
    double ScaledExcessMiB = 0; // pipstack - bare window, per run
    double GameGrowthMiB = 0;   // from 100 % to 200 %, medians
    double BareGrowthMiB = 0;
    std::vector<std::pair<std::string, double>> PipstackPhases;
    std::vector<std::pair<std::string, double>> BarePhases;
} StartupFigures;

constexpr double CheckMiB = 8;

constexpr char Mapped[] = "window mapped (seen from outside)";
constexpr char Drawn[] = "first drawing into it (seen from outside)";
constexpr char OnScreen[] = "its picture on screen (seen from outside)";

// The median end of each phase the program reported, and of its window's
// mapping, first drawing and picture, in the order they came.
std::vector<std::pair<std::string, double>> MedianPhases(std::vector<TStartup> Runs)
{
    std::vector<std::pair<std::string, double>> phases;
    if (Runs.empty()) return phases;
    for (TStartup& run : Runs) {
        run.Phases.emplace_back(Mapped, run.MapMs);
        run.Phases.emplace_back(Drawn, run.FirstDamageMs);
        run.Phases.emplace_back(OnScreen, run.FrameMs);
    }
    // Not a structured binding: clang 14 cannot capture one in the lambda.
    for (const auto& phase : Runs.front().Phases) {
        const std::string& name = phase.first;
        if (std::any_of(phases.begin(), phases.end(),
                        [&](const auto& p) { return p.first == name; }))
            continue;
        std::vector<double> ends;
        for (const TStartup& run : Runs)
            for (const auto& [other, end] : run.Phases)
                if (other == name) {
                    ends.push_back(end);
                    break;
                }
        phases.emplace_back(name, Median(ends));
    }
    std::stable_sort(phases.begin(), phases.end(),
                     [](const auto& A, const auto& B) { return A.second < B.second; });
    return phases;
}

// Each iteration starts the game itself, its start-up reporting its phases,
// and the bare window with the same menus, one after the other, in fresh
// processes on an X server of the run's own with no window manager.
void MeasureStartup(benchmark::State& State)
{
    const QTemporaryDir folder;
    const std::string place = folder.path().toStdString();
    const TXServer server;
    // Warm the caches, and let the game write its records file once.
    RunStartup(server, PIPSTACK_GAME, place, false);
    RunStartup(server, STARTUP_PIPSTACK, place, true);
    RunStartup(server, STARTUP_BARE, place, true);
    std::vector<TStartup> games, pipstacks, bares;
    std::vector<double> mapRatio, frameRatio, excess, check;
    int framesBefore = 0;
    for (auto _ : State) {
        const TStartup game = RunStartup(server, PIPSTACK_GAME, place, false);
        const TStartup pipstack = RunStartup(server, STARTUP_PIPSTACK, place, true);
        const TStartup bare = RunStartup(server, STARTUP_BARE, place, true);
        State.SetIterationTime(game.MapMs / 1e3);
        games.push_back(game);
        pipstacks.push_back(pipstack);
        bares.push_back(bare);
        mapRatio.push_back(game.MapMs / bare.MapMs);
        frameRatio.push_back(game.FrameMs / bare.FrameMs);
        excess.push_back(pipstack.PeakMiB - bare.PeakMiB);
        framesBefore = std::max({framesBefore, game.FramesBefore, pipstack.FramesBefore});
        // Every third run, the figure must see a known allocation.
        if (check.size() * 3 < games.size()) {
            const std::string allocate = "STARTUP_ALLOCATE_MIB=" + std::to_string(int(CheckMiB));
            check.push_back(RunStartup(server, STARTUP_BARE, place, true, 50, {allocate}).PeakMiB -
                            bare.PeakMiB);
        }
    }
    auto median = [](const std::vector<TStartup>& Runs, double TStartup::*Field) {
        std::vector<double> values;
        for (const TStartup& run : Runs)
            values.push_back(run.*Field);
        return Median(values);
    };
    TStartupFigures& f = StartupFigures;
    f.Measured = true;
    f.GameMapMs = median(games, &TStartup::MapMs);
    f.BareMapMs = median(bares, &TStartup::MapMs);
    f.GameFrameMs = median(games, &TStartup::FrameMs);
    f.BareFrameMs = median(bares, &TStartup::FrameMs);
    f.GameDamageMs = median(games, &TStartup::FirstDamageMs);
    f.BareDamageMs = median(bares, &TStartup::FirstDamageMs);
    f.MapRatio = Median(mapRatio);
    f.FrameRatio = Median(frameRatio);
    f.FramesBefore = framesBefore;
    f.PipstackMiB = median(pipstacks, &TStartup::PeakMiB);
    f.BareMiB = median(bares, &TStartup::PeakMiB);
    f.MemoryExcessMiB = Median(excess);
    f.CheckSeenMiB = Median(check);
    f.PipstackPhases = MedianPhases(pipstacks);
    f.BarePhases = MedianPhases(bares);
    State.counters["bare_map_ms"] = f.BareMapMs;
    State.counters["map_ratio"] = f.MapRatio;
    State.counters["frame_ratio"] = f.FrameRatio;

    // At 200 %, on a screen that holds the largest window at that scale.
    const TXServer large({}, 2048, 1536);
    const std::vector<std::string> scaled{"QT_SCALE_FACTOR=2"};
    RunStartup(large, STARTUP_PIPSTACK, place, true, 50, scaled);
    RunStartup(large, STARTUP_BARE, place, true, 50, scaled);
    std::vector<double> scaledExcess, gameGrowth, bareGrowth;
    for (std::size_t run = 0; run < std::min<std::size_t>(pipstacks.size(), 7); ++run) {
        const double game = RunStartup(large, STARTUP_PIPSTACK, place, true, 50, scaled).PeakMiB;
        const double bare = RunStartup(large, STARTUP_BARE, place, true, 50, scaled).PeakMiB;
        scaledExcess.push_back(game - bare);
        gameGrowth.push_back(game - pipstacks[run].PeakMiB);
        bareGrowth.push_back(bare - bares[run].PeakMiB);
    }
    f.ScaledMeasured = true;
    f.ScaledExcessMiB = Median(scaledExcess);
    f.GameGrowthMiB = Median(gameGrowth);
    f.BareGrowthMiB = Median(bareGrowth);
}
// A start-up that cannot be measured (no Xvfb, a program that fails) is
// reported, and the other figures still printed.
void BM_Startup(benchmark::State& State)
{
    try {
        MeasureStartup(State);
    } catch (const std::exception& Error) {
        State.SkipWithError(Error.what());
    }
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations([] {
    const char* runs = std::getenv("PIPSTACK_STARTUP_RUNS");
    return runs ? std::max(1, std::atoi(runs)) : 21;
}());

// F2 to the window's new pixels on screen, seen from outside: the game deals
// anew, the bare window repaints everything. 21 presses 200 ms apart, and
// one after a quiet spell longer than Qt keeps an idle pool thread (30 s);
// the threads the game starts for its repaints are counted over both.
struct TKeyFigures {
    bool Measured = false;
    double GameMs = 0; // medians
    double BareMs = 0;
    double Ratio = 0; // of the medians
    double QuietSeconds = 0;
    double GameAfterQuietMs = 0;
    double BareAfterQuietMs = 0;
    int GameThreadsStarted = 0;
} KeyFigures;

void BM_KeyToPixels(benchmark::State& State)
{
    const QTemporaryDir folder;
    const std::string place = folder.path().toStdString();
    constexpr unsigned F2 = 0xffbf;
    const char* quietSet = std::getenv("PIPSTACK_QUIET_SPELL_S");
    const int quietMs = 1000 * (quietSet ? std::max(0, std::atoi(quietSet)) : 31);
    TKeyFigures& k = KeyFigures;
    try {
        const TXServer server;
        for (auto _ : State) {
            const TKeyRepaints game =
                TimeKeyToPixels(server, PIPSTACK_GAME, place, F2, 21, 200, 200);
            const TKeyRepaints bare =
                TimeKeyToPixels(server, STARTUP_BARE, place, F2, 21, 200, 200);
            const TKeyRepaints gameQuiet =
                TimeKeyToPixels(server, PIPSTACK_GAME, place, F2, 1, 200, quietMs);
            const TKeyRepaints bareQuiet =
                TimeKeyToPixels(server, STARTUP_BARE, place, F2, 1, 200, quietMs);
            k.Measured = true;
            k.GameMs = Median(game.Ms);
            k.BareMs = Median(bare.Ms);
            k.Ratio = k.GameMs / k.BareMs;
            k.QuietSeconds = quietMs / 1e3;
            k.GameAfterQuietMs = gameQuiet.Ms.front();
            k.BareAfterQuietMs = bareQuiet.Ms.front();
            k.GameThreadsStarted = game.ThreadsAfter - game.ThreadsBefore + gameQuiet.ThreadsAfter -
                                   gameQuiet.ThreadsBefore;
            State.SetIterationTime(k.GameMs / 1e3);
        }
    } catch (const std::exception& Error) {
        State.SkipWithError(Error.what());
    }
}
BENCHMARK(BM_KeyToPixels)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The game's memory after hints: deals each asked for a hint, each search on
// a thread of its own, until one search has taken 8 MiB at its height; what
// it took must be given back.
constexpr double HintWantMiB = 8;

struct THintMemoryFigures {
    bool Measured = false;
    THintMemory Memory;
} HintMemoryFigures;

void BM_HintMemory(benchmark::State& State)
{
    const QTemporaryDir folder;
    const std::string place = folder.path().toStdString();
    try {
        const TXServer server;
        for (auto _ : State) {
            HintMemoryFigures.Memory =
                MeasureHintMemory(server, PIPSTACK_GAME, place, 60, HintWantMiB, 300);
            HintMemoryFigures.Measured = true;
        }
    } catch (const std::exception& Error) {
        State.SkipWithError(Error.what());
    }
}
BENCHMARK(BM_HintMemory)->Iterations(1)->Unit(benchmark::kSecond);

// A long session: a deal and a hint, again and again. One worker serves
// every search, so what the first hint took is what the last one holds.
constexpr int SessionHints = 500;
THintMemoryFigures SessionFigures;

void BM_HintSession(benchmark::State& State)
{
    const QTemporaryDir folder;
    const std::string place = folder.path().toStdString();
    try {
        const TXServer server;
        for (auto _ : State) {
            SessionFigures.Memory =
                MeasureHintMemory(server, PIPSTACK_GAME, place, SessionHints, 1e9, 50);
            SessionFigures.Measured = true;
        }
    } catch (const std::exception& Error) {
        State.SkipWithError(Error.what());
    }
}
BENCHMARK(BM_HintSession)->Iterations(1)->Unit(benchmark::kSecond);

// The memory of a whole game: a deal won with the keys, up to the records
// dialog, against the bare window at rest, in alternating pairs (each a
// fresh folder, so that each result makes the records). The game's own at
// rest after start-up beside them, to tell what the game left behind.
struct TWholeGameFigures {
    bool Measured = false;
    int Pairs = 0;
    double Moves = 0;   // median
    double PeakMiB = 0; // the game after it, medians
    double RestMiB = 0;
    double BarePeakMiB = 0; // the bare window at rest
    double BareRestMiB = 0;
    double PeakExcessMiB = 0; // per pair
    double RestExcessMiB = 0;
    double StartRestMiB = 0; // the game at rest after start-up
    double StartPeakMiB = 0;
} WholeGameFigures;

// The start-up's 2 MiB, and as much again for the one window a whole game
// adds: the records dialog, whose 257 x 311 picture is held twice (its own
// and its window's), with the code of its name box and its font's file.
constexpr double WholeGameBoundMiB = 4;

void BM_WholeGame(benchmark::State& State)
{
    const char* pairsSet = std::getenv("PIPSTACK_WHOLE_GAMES");
    const int pairs = pairsSet ? std::max(1, std::atoi(pairsSet)) : 7;
    TWholeGameFigures& w = WholeGameFigures;
    try {
        const TXServer server;
        for (auto _ : State) {
            std::vector<double> moves, peaks, rests, barePeaks, bareRests, peakExcess, restExcess,
                startRests, startPeaks;
            for (int pair = 0; pair < pairs; ++pair) {
                const QTemporaryDir gameFolder, bareFolder;
                const TWholeGame game =
                    MeasureWholeGame(server, PIPSTACK_GAME, gameFolder.path().toStdString(), 300);
                const TStartup bare =
                    RunStartup(server, STARTUP_BARE, bareFolder.path().toStdString(), true, 300);
                const TStartup start =
                    RunStartup(server, PIPSTACK_GAME, gameFolder.path().toStdString(), false, 300);
                moves.push_back(game.Moves);
                peaks.push_back(game.PeakMiB);
                rests.push_back(game.RestMiB);
                barePeaks.push_back(bare.PeakMiB);
                bareRests.push_back(bare.RestMiB);
                peakExcess.push_back(game.PeakMiB - bare.PeakMiB);
                restExcess.push_back(game.RestMiB - bare.RestMiB);
                startRests.push_back(start.RestMiB);
                startPeaks.push_back(start.PeakMiB);
            }
            w.Measured = true;
            w.Pairs = pairs;
            w.Moves = Median(moves);
            w.PeakMiB = Median(peaks);
            w.RestMiB = Median(rests);
            w.BarePeakMiB = Median(barePeaks);
            w.BareRestMiB = Median(bareRests);
            w.PeakExcessMiB = Median(peakExcess);
            w.RestExcessMiB = Median(restExcess);
            w.StartRestMiB = Median(startRests);
            w.StartPeakMiB = Median(startPeaks);
        }
    } catch (const std::exception& Error) {
        State.SkipWithError(Error.what());
    }
}
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond);

// Time to the window's last change of place and size under each window
// manager the tests start, the game against the bare window, on X servers of
// the run's own, in pairs run one after the other, each pair in the other
// order than the last, so that a load rising or falling over the run weighs
// on both alike. Medians over the pairs, the ratios per pair.
struct TDesktopFigures {
    std::string Desktop;
    int Pairs = 0;
    double GameMs = 0;
    double BareMs = 0;
    double Ratio = 0; // of the wall times
    // Wall time less what the main thread waited for a processor: the
    // figure the target is held to, with its median's 95 % interval.
    double OwnRatio = 0;
    double OwnLow = 0;
    double OwnHigh = 0;
    double GameWaitMs = 0;
    double BareWaitMs = 0;
    double CpuRatio = 0; // processor time of all threads, to the end
    std::string Error;
};
std::vector<TDesktopFigures> DesktopFigures;

// Longer than any window manager or program takes to settle a window.
constexpr int QuietMs = 2500;
constexpr double DesktopTarget = 1.1;

// The distribution-free interval of the median of Values, sorted: between the
// k-th smallest and the k-th largest, k the most for which the chance that
// fewer than k values fall below the median is within 2.5 %; the whole range
// for fewer than six values.
std::pair<double, double> MedianInterval(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const int n = static_cast<int>(Values.size());
    if (n == 0) return {0, 0};
    // P(Binomial(n, 1/2) < k), summed term by term.
    int k = 1;
    double below = std::pow(0.5, n); // P(X = 0)
    double term = below;
    while (k < n / 2) {
        term *= static_cast<double>(n - (k - 1)) / k; // P(X = k)
        if (below + term > 0.025) break;
        below += term;
        ++k;
    }
    return {Values[k - 1], Values[n - k]};
}

void BM_StartupPerDesktop(benchmark::State& State)
{
    const QTemporaryDir folder;
    const std::string place = folder.path().toStdString();
    // Each desktop as the tests' harness starts it (tests/harness/TDesktop.h):
    // the window manager's name, or the compositor's for one nested with its
    // XWayland display.
    const std::vector<std::pair<std::string, std::string>> desktops{
        {"no window manager", ""},
        {"openbox", "openbox"},
        {"metacity", "metacity"},
        {"xfwm4", "xfwm4"},
        {"fluxbox", "fluxbox"},
        {"mutter through XWayland", "mutter"},
        {"KWin", "kwin_x11"},
        {"KWin through XWayland", "kwin_wayland"},
        {"weston through XWayland", "weston"},
        {"sway through XWayland", "sway"},
    };
    const char* runsSet = std::getenv("PIPSTACK_DESKTOP_RUNS");
    const int runs = runsSet ? std::max(1, std::atoi(runsSet)) : 5;
    // Where the median's interval still holds the target both ways, more
    // pairs, up to four times as many.
    const int most = 4 * runs;
    // One desktop alone, by the start of its name, to time it again.
    const char* only = std::getenv("PIPSTACK_DESKTOP");
    for (auto _ : State) {
        for (const auto& [name, desktop] : desktops) {
            if (only && name.rfind(only, 0) != 0) continue;
            TDesktopFigures figures;
            figures.Desktop = name;
            try {
                const TXServer server(desktop);
                TimeToLastChange(server, PIPSTACK_GAME, place, QuietMs);
                TimeToLastChange(server, STARTUP_BARE, place, QuietMs);
                std::vector<double> games, bares, ratios, own, gameWaits, bareWaits, cpu;
                for (int pair = 0; pair < most; ++pair) {
                    TSettled game, bare;
                    if (pair % 2 == 0) {
                        game = TimeToLastChange(server, PIPSTACK_GAME, place, QuietMs);
                        bare = TimeToLastChange(server, STARTUP_BARE, place, QuietMs);
                    } else {
                        bare = TimeToLastChange(server, STARTUP_BARE, place, QuietMs);
                        game = TimeToLastChange(server, PIPSTACK_GAME, place, QuietMs);
                    }
                    games.push_back(game.Ms);
                    bares.push_back(bare.Ms);
                    ratios.push_back(game.Ms / bare.Ms);
                    own.push_back((game.Ms - game.WaitMs) / (bare.Ms - bare.WaitMs));
                    gameWaits.push_back(game.WaitMs);
                    bareWaits.push_back(bare.WaitMs);
                    cpu.push_back(game.CpuMs / bare.CpuMs);
                    const auto [low, high] = MedianInterval(own);
                    if (pair + 1 >= runs && (high <= DesktopTarget || low > DesktopTarget)) break;
                }
                figures.Pairs = static_cast<int>(games.size());
                figures.GameMs = Median(games);
                figures.BareMs = Median(bares);
                figures.Ratio = Median(ratios);
                figures.OwnRatio = Median(own);
                std::tie(figures.OwnLow, figures.OwnHigh) = MedianInterval(own);
                figures.GameWaitMs = Median(gameWaits);
                figures.BareWaitMs = Median(bareWaits);
                figures.CpuRatio = Median(cpu);
            } catch (const std::exception& Error) {
                figures.Error = Error.what();
            }
            DesktopFigures.push_back(figures);
        }
    }
}
BENCHMARK(BM_StartupPerDesktop)->Iterations(1)->Unit(benchmark::kSecond);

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

// printf into a string; the compiler checks each call's format.
[[gnu::format(printf, 1, 2)]] std::string Text(const char* Format, ...)
{
    char buffer[48];
    std::va_list values;
    va_start(values, Format);
    std::vsnprintf(buffer, sizeof buffer, Format, values);
    va_end(values);
    return buffer;
}

void PrintTable(const TRecordingReporter& Reporter)
{
    auto time = [&](const char* Name) {
        const auto found = Reporter.Milliseconds.find(Name);
        return found == Reporter.Milliseconds.end() ? -1.0 : found->second;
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
        row(What, Nanoseconds ? Text("%.1f ns", ms * 1e6) : Text("%.3f ms", ms), Target,
            Limit <= 0   ? ""
            : ms < Limit ? "met"
                         : "MISSED");
    };
    std::printf("\n%-44s %14s %12s  %s\n", "Measure", "Measured", "Target", "");
    timed("full repaint (FormPaint)", "BM_FormPaint", "< 1 ms", 1);
    timed("full repaint at 200 % (FormPaint)", "BM_FormPaintAt200", "< 16 ms", 16);
    timed("full repaint at 150 % (FormPaint)", "BM_FormPaintAt150", "< 16 ms", 16);
    timed("repaint event (FormPaint and copy to window)", "BM_RepaintEvent", "", 0);
    timed("burst tick (31 hides, 31 masked pictures)", "BM_BurstTick", "< 1 ms", 1);
    timed("Shuffle", "BM_Shuffle", "", 0);
    timed("move rule (PlacementAllowed)", "BM_PlacementAllowed", "", 0, true);
    timed("Load (records file)", "BM_Load", "", 0);
    timed("Save (records file, synced to disk)", "BM_Save", "", 0);
    const TKeyFigures& k = KeyFigures;
    if (k.Measured) {
        row("F2 to the new picture, pipstack", Text("%.2f ms", k.GameMs), "", "");
        row("F2 to the repainted window, bare window", Text("%.2f ms", k.BareMs), "", "");
        row("F2 to the picture, pipstack / bare window", Text("%.2f", k.Ratio), "<= 1.5",
            k.Ratio <= 1.5 ? "met" : "MISSED");
        const double quietRatio = k.GameAfterQuietMs / k.BareAfterQuietMs;
        row(Text("F2 after %.0f s quiet, pipstack / bare", k.QuietSeconds),
            Text("%.2f / %.2f ms", k.GameAfterQuietMs, k.BareAfterQuietMs), "", "");
        row(Text("F2 after %.0f s quiet, pipstack / bare", k.QuietSeconds),
            Text("%.2f", quietRatio), "<= 1.5", quietRatio <= 1.5 ? "met" : "MISSED");
        row("threads started by the repaints, pipstack", Text("%d", k.GameThreadsStarted), "0",
            k.GameThreadsStarted == 0 ? "met" : "MISSED");
    } else {
        row("F2 to the new picture", "not run", "", "");
    }
    const THintMemoryFigures& h = HintMemoryFigures;
    if (h.Measured) {
        const THintMemory& m = h.Memory;
        row("hint searches run, deals", Text("%d / %d", m.Searches, m.Deals), "", "");
        // What is kept tells only where the search took enough.
        const double took = m.PeakMiB - m.RestBeforeMiB;
        row("memory the largest search took", Text("%+.2f MiB", took),
            Text(">= %.0f, <= 64", HintWantMiB).c_str(),
            took >= HintWantMiB && took <= 64 ? "met" : "MISSED");
        const double kept = m.RestAfterMiB - m.RestBeforeMiB;
        row("memory kept after it", Text("%+.2f MiB", kept), "<= 0.5 MiB",
            took >= HintWantMiB && kept <= 0.5 ? "met" : "MISSED");
        row("memory kept after all deals and hints", Text("%+.2f MiB", m.EndMiB - m.StartMiB), "",
            "");
    } else {
        row("memory after the hints", "not run", "", "");
    }
    if (SessionFigures.Measured) {
        const THintMemory& m = SessionFigures.Memory;
        row("long session: hints told, deals", Text("%d / %d", m.Searches, m.Deals), "", "");
        row("long session: resident after the first hint, the last",
            Text("%.1f MiB, %.1f MiB", m.FirstHintMiB, m.EndMiB), "", "");
        // A search of its own thread each would leave an arena each: the peak would climb.
        const double grew = m.EndPeakMiB - m.FirstHintPeakMiB;
        row("long session: peak after the first hint, the last",
            Text("%.1f MiB, %.1f MiB", m.FirstHintPeakMiB, m.EndPeakMiB), "last <= first + 64 MiB",
            m.Searches == SessionHints && grew <= 64 ? "met" : "MISSED");
    } else {
        row("long session of hints", "not run", "", "");
    }
    const TWholeGameFigures& w = WholeGameFigures;
    if (w.Measured) {
        row("whole game: pairs, moves (median)", Text("%d, %.0f", w.Pairs, w.Moves), "", "");
        row("whole game: peak, resident (VmHWM, VmRSS)",
            Text("%.2f, %.2f MiB", w.PeakMiB, w.RestMiB), "", "");
        row("bare window at rest: peak, resident",
            Text("%.2f, %.2f MiB", w.BarePeakMiB, w.BareRestMiB), "", "");
        row("pipstack at rest after start-up: same",
            Text("%.2f, %.2f MiB", w.StartPeakMiB, w.StartRestMiB), "", "");
        row("whole game peak, pipstack - bare window", Text("%+.2f MiB", w.PeakExcessMiB),
            Text("<= %.0f MiB", WholeGameBoundMiB).c_str(),
            w.PeakExcessMiB <= WholeGameBoundMiB ? "met" : "MISSED");
        row("whole game resident, pipstack - bare window", Text("%+.2f MiB", w.RestExcessMiB),
            Text("<= %.0f MiB", WholeGameBoundMiB).c_str(),
            w.RestExcessMiB <= WholeGameBoundMiB ? "met" : "MISSED");
    } else {
        row("whole game", "not run", "", "");
    }
    const TStartupFigures& s = StartupFigures;
    if (!s.Measured) {
        row("start-up", "not run", "", "");
        return;
    }
    auto verdict = [](bool Met) { return Met ? "met" : "MISSED"; };
    row("start-up to window mapped, pipstack", Text("%.1f ms", s.GameMapMs), "", "");
    row("start-up to window mapped, bare window", Text("%.1f ms", s.BareMapMs), "", "");
    row("start-up to mapped, pipstack / bare window", Text("%.2f", s.MapRatio), "<= 1.1",
        verdict(s.MapRatio <= 1.1));
    row("start-up to first drawing, pipstack", Text("%.1f ms", s.GameDamageMs), "", "");
    row("start-up to first drawing, bare window", Text("%.1f ms", s.BareDamageMs), "", "");
    row("start-up to the picture, pipstack", Text("%.1f ms", s.GameFrameMs), "", "");
    row("start-up to the picture, bare window", Text("%.1f ms", s.BareFrameMs), "", "");
    row("start-up to the picture, pipstack / bare", Text("%.2f", s.FrameRatio), "<= 1.1",
        verdict(s.FrameRatio <= 1.1));
    row("frames before the picture, pipstack (most)", Text("%d", s.FramesBefore), "0",
        verdict(s.FramesBefore == 0));
    // The memory figures stand only if they see a known allocation.
    const bool checked = std::abs(s.CheckSeenMiB - CheckMiB) <= 0.5;
    row(Text("memory check: bare window + %.0f MiB seen as", CheckMiB),
        Text("%+.1f MiB", s.CheckSeenMiB), Text("%+.0f +-0.5", CheckMiB).c_str(), verdict(checked));
    row("peak memory (VmHWM), pipstack", Text("%.2f MiB", s.PipstackMiB), "", "");
    row("peak memory (VmHWM), bare window", Text("%.2f MiB", s.BareMiB), "", "");
    row("peak memory, pipstack - bare window", Text("%+.2f MiB", s.MemoryExcessMiB), "<= 2 MiB",
        verdict(checked && s.MemoryExcessMiB <= 2));
    if (s.ScaledMeasured) {
        row("peak memory at 200 %, pipstack - bare", Text("%+.2f MiB", s.ScaledExcessMiB), "", "");
        row("growth to 200 %, pipstack / bare window",
            Text("%.2f / %.2f", s.GameGrowthMiB, s.BareGrowthMiB), "<= 2 x bare",
            verdict(checked && s.GameGrowthMiB <= 2 * s.BareGrowthMiB));
    }

    // Where the time goes: each phase's end and length, medians over the runs.
    auto phases = [](const char* Program,
                     const std::vector<std::pair<std::string, double>>& Phases) {
        std::printf("\nStart-up phases, %s\n", Program);
        std::printf("%-52s %10s %10s\n", "Phase", "ends at", "takes");
        double last = 0;
        for (const auto& [name, end] : Phases) {
            std::printf("%-52s %7.2f ms %7.2f ms\n", name.c_str(), end, end - last);
            last = end;
        }
    };
    phases("pipstack", s.PipstackPhases);
    phases("bare window with the same menus", s.BarePhases);
}

void PrintDesktops()
{
    if (DesktopFigures.empty()) return;
    std::printf("\nStart-up to the last change of place and size, from the spawn: medians of\n"
                "alternating pairs; \"own\" is wall time less the main thread's wait for a\n"
                "processor, with the 95 %% interval of its median; cpu, all threads to the end\n");
    std::printf("%-24s %5s %9s %9s %6s %9s %6s %12s %6s %7s\n", "Desktop", "pairs", "pipstack",
                "bare", "ratio", "waited", "own", "interval", "cpu", "<= 1.1");
    for (const TDesktopFigures& d : DesktopFigures) {
        if (!d.Error.empty()) {
            std::printf("%-24s not measured: %s\n", d.Desktop.c_str(), d.Error.c_str());
            continue;
        }
        std::printf("%-24s %5d %6.1f ms %6.1f ms %6.2f %4.1f/%4.1f %6.2f %5.2f-%5.2f %6.2f %7s\n",
                    d.Desktop.c_str(), d.Pairs, d.GameMs, d.BareMs, d.Ratio, d.GameWaitMs,
                    d.BareWaitMs, d.OwnRatio, d.OwnLow, d.OwnHigh, d.CpuRatio,
                    d.OwnRatio <= DesktopTarget ? "met" : "MISSED");
    }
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
    PrintDesktops();
    return 0;
}
