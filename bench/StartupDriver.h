#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct xcb_connection_t;

class TDesktop;

// An X server of the benchmark's own, started by the tests' desktop harness
// (Xvfb on a free display number), with the desktop named on it: no window
// manager (empty), a window manager the harness knows ("openbox",
// "metacity", "xfwm4", "fluxbox", "kwin_x11"), or a compositor nested in it
// whose XWayland display the programs then use ("mutter", "kwin_wayland"),
// or one on no X server at all, headless, with its XWayland display
// ("weston", "sway").
// Without a window manager a window is mapped as soon as its program asks.
// Throws when the server or the desktop does not start.
class TXServer {
  public:
    // Width and Height: the X server's screen.
    explicit TXServer(const std::string& Desktop = {}, int Width = 1024, int Height = 768);
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    const std::string& Display() const { return Name; }
    xcb_connection_t* Connection() const { return Link; }
    unsigned Root() const { return RootWindow; }
    // The event type of the DAMAGE extension's notification.
    int DamageNotify() const { return DamageEvent; }
    // What a program needs beyond DISPLAY under a compositor: its runtime
    // folder, and the authority file of its XWayland display.
    const std::vector<std::string>& Environment() const { return Extra; }

  private:
    std::unique_ptr<TDesktop> Desktop;
    std::vector<std::string> Extra;
    std::string Name;
    xcb_connection_t* Link = nullptr;
    unsigned RootWindow = 0;
    int DamageEvent = -1;
};

// Seen from outside, in milliseconds from the spawn.
struct TStartup {
    double MapMs = 0;         // its top-level window mapped
    double FirstDamageMs = 0; // the first drawing into that window, whatever it drew
    // The window's pixels on screen first as they are once the program has
    // settled: its picture, read back from the X server at each drawing.
    double FrameMs = 0;
    // Frames the window showed before its picture: each a drawing the
    // picture then painted over (a background the server filled in, say).
    int FramesBefore = 0;
    // The process's own peak resident memory (VmHWM), read while it runs.
    double PeakMiB = 0;
    // Its resident memory (VmRSS) then.
    double RestMiB = 0;
    // Each phase the program reports, with its end in milliseconds from the spawn.
    std::vector<std::pair<std::string, double>> Phases;
};

// Starts Program in Folder on Server, with Environment added to its own, and
// times it. A start-up program reports its phases on its standard output up
// to its first frame flushed; every program runs on SettleMs past its first
// frame, so that anything start-up leaves for later counts too, and is then
// read and ended. Throws when the program fails or takes over 10 s.
TStartup RunStartup(const TXServer& Server, const std::string& Program, const std::string& Folder,
                    bool Reports, int SettleMs = 50,
                    const std::vector<std::string>& Environment = {});

// A program's start-up to its window's last change of place or size.
struct TSettled {
    double Ms = 0; // from the spawn, seen from outside
    // Of that time, what the program's main thread spent runnable but waiting
    // for a processor that others held: the load of the machine, not the
    // program's own work nor its waits for the X server or window manager.
    double WaitMs = 0;
    // The processor time of all its threads, from the spawn to its end.
    double CpuMs = 0;
};

// Starts Program in Folder on Server, from the spawn until its window's last
// change of place or size (a move, a resize, its mapping), seen from outside
// as the X server reports its top-level window (the window manager's
// decoration window where one runs). The window has settled once it stays
// unchanged for QuietMs; the program is then ended.
TSettled TimeToLastChange(const TXServer& Server, const std::string& Program,
                          const std::string& Folder, int QuietMs);

// A key press, seen from outside: the times from sending it to the window to
// the last drawing into the window it caused (the one the window then stays
// quiet after), in milliseconds, and the
// program's threads before the first press and after the last.
struct TKeyRepaints {
    std::vector<double> Ms;
    int ThreadsBefore = 0;
    int ThreadsAfter = 0;
};

// Starts Program in Folder on Server, waits for its window to stay undrawn
// for FirstQuietMs, then sends it the key KeySym Presses times, each once the
// window has been quiet for QuietMs again, and ends it. Throws when the
// program fails or a press draws nothing within 2 s.
TKeyRepaints TimeKeyToPixels(const TXServer& Server, const std::string& Program,
                             const std::string& Folder, unsigned KeySym, int Presses, int QuietMs,
                             int FirstQuietMs);

// The memory of a program asked for hints, seen from outside, in MiB: of the
// search that raised its peak the most, its resident memory before the hint
// and after the search, and the peak then; its resident memory after
// start-up and at the end.
struct THintMemory {
    double RestBeforeMiB = 0;
    double RestAfterMiB = 0;
    double PeakMiB = 0;
    double StartMiB = 0;
    double EndMiB = 0;
    // Resident and peak after the first hint and after the last.
    double FirstHintMiB = 0;
    double FirstHintPeakMiB = 0;
    double EndPeakMiB = 0;
    int Deals = 0;
    int Searches = 0; // hints answered in the window's title
};

// Starts Program in Folder on Server and deals (F2) and asks for a hint (H),
// each time waiting for the answer in the window's title and the window to be
// quiet for QuietMs, until a search has taken WantMiB at its height or
// after MaxDeals; then ends it.
THintMemory MeasureHintMemory(const TXServer& Server, const std::string& Program,
                              const std::string& Folder, int MaxDeals, double WantMiB, int QuietMs);

// A whole game as a player plays it, seen from outside: the memory of a
// program that has won a deal and shows its records dialog, in MiB.
struct TWholeGame {
    double PeakMiB = 0; // VmHWM
    double RestMiB = 0; // VmRSS
    int Deals = 0;      // dealt until one the solver wins within its budget
    int Moves = 0;
};

// Starts Program (the game) in Folder on Server, with no window manager,
// deals (F2) until the solver wins the deal read from the screen, plays the
// solver's moves with the keys (the arrows to the cell, Return to pick it up
// and put it down), each checked on the screen, and once the victory has
// brought the records dialog up and it has been quiet for QuietMs, reads the
// program's memory and ends it. Throws when a step is not seen in time.
TWholeGame MeasureWholeGame(const TXServer& Server, const std::string& Program,
                            const std::string& Folder, int QuietMs);
