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
// whose XWayland display the programs then use ("mutter", "kwin_wayland").
// Without a window manager a window is mapped as soon as its program asks.
// Throws when the server or the desktop does not start.
class TXServer {
  public:
    explicit TXServer(const std::string& Desktop = {});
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
    double MapMs = 0;   // its top-level window mapped
    double FrameMs = 0; // the first drawing into that window: its first frame on screen
    double PeakMiB = 0; // the process's peak resident memory
    // Each phase the program reports, with its end in milliseconds from the spawn.
    std::vector<std::pair<std::string, double>> Phases;
};

// Starts Program in Folder on Server and times it. A start-up program, which
// reports its phases on its standard output, ends itself after its first
// frame; any other program (the game itself) is ended SettleMs after its
// first frame. Throws when the program fails or takes over 10 s.
TStartup RunStartup(const TXServer& Server, const std::string& Program, const std::string& Folder,
                    bool Reports, int SettleMs = 50);

// Starts Program in Folder on Server, from the spawn until its window's last
// change of place or size (a move, a resize, its mapping), seen from outside
// as the X server reports its top-level window (the window manager's
// decoration window where one runs): that time in milliseconds from the
// spawn. The window has settled once it stays unchanged for QuietMs.
double TimeToLastChange(const TXServer& Server, const std::string& Program,
                        const std::string& Folder, int QuietMs);
