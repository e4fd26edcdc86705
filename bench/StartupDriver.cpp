#include "StartupDriver.h"

#include "TDesktop.h"

#include <QProcessEnvironment>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr long long TimeoutNs = 10'000'000'000LL;

long long MonotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void Fail(const std::string& What, const std::string& Program)
{
    throw std::runtime_error(What + ": " + Program);
}

pid_t Spawn(const std::string& Program, const std::vector<std::string>& Arguments,
            const std::vector<std::string>& Environment, int Out, const std::string& Folder,
            bool NewSession = false)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (NewSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (Out >= 0)
        posix_spawn_file_actions_adddup2(&actions, Out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (NewSession && Out >= 0)
        posix_spawn_file_actions_adddup2(&actions, Out, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!Folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    std::vector<char*> argv{const_cast<char*>(Program.c_str())};
    for (const std::string& a : Arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : Environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        ::posix_spawnp(&child, Program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) Fail("cannot start", Program);
    return child;
}

// The environment of a program on Display (all of it when Display is empty),
// on the X11 platform whatever the desktop's.
std::vector<std::string> EnvironmentOn(const std::string& Display)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (Display.empty() ||
            (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM"))
            environment.push_back(entry);
    }
    if (Display.empty()) return environment;
    // No session bus, as on the tests' desktops: unset, libdbus would fork an
    // autolaunch bus from the program's D-Bus thread.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    environment.push_back("DISPLAY=" + Display);
    environment.push_back("QT_QPA_PLATFORM=xcb");
    return environment;
}

// The root's child that holds Window.
xcb_window_t TopLevel(xcb_connection_t* Link, xcb_window_t Root, xcb_window_t Window)
{
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(Link, xcb_query_tree(Link, Window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        if (parent == XCB_WINDOW_NONE || parent == Root) break;
        Window = parent;
    }
    return Window;
}

} // namespace

TXServer::TXServer(const std::string& DesktopName)
{
    const TCompositor compositor = DesktopName == "mutter"         ? TCompositor::MutterNested
                                   : DesktopName == "kwin_wayland" ? TCompositor::KWinNested
                                                                   : TCompositor::None;
    Desktop = std::make_unique<TDesktop>(compositor);
    if (!Desktop->Started())
        Fail("did not start: " + Desktop->CompositorLog().toStdString(),
             DesktopName.empty() ? std::string("Xvfb") : DesktopName);
    if (compositor == TCompositor::None && !DesktopName.empty() &&
        !Desktop->StartWindowManager(QString::fromStdString(DesktopName)))
        Fail("did not take the screen", DesktopName);
    Name = (compositor == TCompositor::None ? Desktop->Display() : Desktop->XWaylandDisplay())
               .toStdString();
    // The programs run on the X11 platform there, with what the compositor's
    // XWayland display needs.
    const QProcessEnvironment desktop = Desktop->GameEnvironment();
    std::string authority;
    if (compositor != TCompositor::None) {
        for (const char* name : {"XDG_RUNTIME_DIR", "XAUTHORITY"})
            if (desktop.contains(QLatin1String(name)))
                Extra.push_back(std::string(name) + "=" +
                                desktop.value(QLatin1String(name)).toStdString());
        authority = desktop.value(QStringLiteral("XAUTHORITY")).toStdString();
    }
    const char* own = std::getenv("XAUTHORITY");
    const std::string kept = own ? own : "";
    if (!authority.empty()) ::setenv("XAUTHORITY", authority.c_str(), 1);
    Link = xcb_connect(Name.c_str(), nullptr);
    if (!authority.empty()) {
        if (own)
            ::setenv("XAUTHORITY", kept.c_str(), 1);
        else
            ::unsetenv("XAUTHORITY");
    }
    if (xcb_connection_has_error(Link)) Fail("cannot connect", "X server " + Name);
    RootWindow = xcb_setup_roots_iterator(xcb_get_setup(Link)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(Link, &xcb_damage_id);
    if (!damage || !damage->present) Fail("no DAMAGE extension", "X server " + Name);
    DamageEvent = damage->first_event;
    std::free(xcb_damage_query_version_reply(
        Link, xcb_damage_query_version(Link, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    // Every top-level window's creation and mapping is reported to us.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(
        Link, xcb_change_window_attributes_checked(Link, RootWindow, XCB_CW_EVENT_MASK, &mask));
}

TXServer::~TXServer()
{
    if (Link) xcb_disconnect(Link);
}

TStartup RunStartup(const TXServer& Server, const std::string& Program, const std::string& Folder,
                    bool Reports, int SettleMs)
{
    xcb_connection_t* link = Server.Connection();
    // Mappings left over from before this program are not its.
    while (xcb_generic_event_t* old = xcb_poll_for_event(link))
        std::free(old);

    int out[2] = {-1, -1};
    if (Reports && ::pipe2(out, O_CLOEXEC) != 0) Fail("no pipe", Program);
    const long long start = MonotonicNanoseconds();
    const pid_t child = Spawn(Program, {}, EnvironmentOn(Server.Display()), out[1], Folder);
    if (Reports) ::close(out[1]);

    // The first frame is the first drawing into the mapped window: every
    // top-level window is watched for drawing from its creation on.
    long long mapped = 0;
    long long framed = 0;
    xcb_window_t window = 0;
    std::vector<std::pair<xcb_window_t, long long>> drawn;
    std::vector<xcb_damage_damage_t> damages;
    std::string text;
    bool open = Reports;
    while (open || !framed) {
        const long long now = MonotonicNanoseconds();
        if (now - start > TimeoutNs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            Fail(mapped ? "drew no frame" : "mapped no window", Program);
        }
        pollfd watch[2] = {{xcb_get_file_descriptor(link), POLLIN, 0},
                           {open ? out[0] : -1, POLLIN, 0}};
        if (::poll(watch, 2, 100) < 0 && errno != EINTR) Fail("cannot wait", Program);
        const long long seen = MonotonicNanoseconds();
        while (xcb_generic_event_t* event = xcb_poll_for_event(link)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (create->parent == Server.Root() && !create->override_redirect) {
                    damages.push_back(xcb_generate_id(link));
                    xcb_damage_create(link, damages.back(), create->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(link);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!mapped && map->event == Server.Root() && !map->override_redirect) {
                    mapped = seen;
                    window = map->window;
                }
            } else if (type == Server.DamageNotify()) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                drawn.emplace_back(damage->drawable, seen);
            }
            std::free(event);
        }
        for (const auto& [drawable, when] : drawn)
            if (!framed && mapped && drawable == window && when >= mapped) framed = when;
        if (xcb_connection_has_error(link)) Fail("lost the X server", Program);
        int status = 0;
        if (!framed && ::waitpid(child, &status, WNOHANG) == child)
            Fail(mapped ? "ended before its first frame" : "ended before its window was mapped",
                 Program);
        if (open && (watch[1].revents & (POLLIN | POLLHUP))) {
            char buffer[512];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                open = false;
        }
    }
    for (const xcb_damage_damage_t damage : damages)
        xcb_damage_destroy(link, damage);
    xcb_flush(link);
    if (Reports) ::close(out[0]);
    if (!Reports) {
        ::usleep(static_cast<useconds_t>(SettleMs) * 1000);
        ::kill(child, SIGTERM);
    }

    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) Fail("lost", Program);
    const bool ended = Reports ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                               : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    if (!ended) Fail("failed", Program);

    TStartup result;
    result.MapMs = static_cast<double>(mapped - start) / 1e6;
    result.FrameMs = static_cast<double>(framed - start) / 1e6;
    result.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const double ms = static_cast<double>(std::atoll(line.c_str()) - start) / 1e6;
        result.Phases.emplace_back(line.substr(space + 1), ms);
    }
    return result;
}

double TimeToLastChange(const TXServer& Server, const std::string& Program,
                        const std::string& Folder, int QuietMs)
{
    xcb_connection_t* link = Server.Connection();
    while (xcb_generic_event_t* old = xcb_poll_for_event(link))
        std::free(old);
    std::vector<std::string> environment = EnvironmentOn(Server.Display());
    for (const std::string& entry : Server.Environment())
        environment.push_back(entry);
    environment.push_back("STARTUP_STAY=1");
    const long long start = MonotonicNanoseconds();
    const pid_t child = Spawn(Program, {}, environment, -1, Folder);

    // The program's own top-level windows, the one mapped, and the
    // decoration window the window manager puts it in.
    std::vector<xcb_window_t> own;
    xcb_window_t shown = 0;
    long long last = 0;
    int place[4] = {0, 0, 0, 0};
    auto ownWindow = [&](xcb_window_t W) {
        return std::find(own.begin(), own.end(), W) != own.end();
    };
    for (;;) {
        const long long now = MonotonicNanoseconds();
        if (now - start > TimeoutNs || (last && now - last > QuietMs * 1000000LL)) break;
        pollfd watch{xcb_get_file_descriptor(link), POLLIN, 0};
        if (::poll(&watch, 1, 20) < 0 && errno != EINTR) Fail("cannot wait", Program);
        const long long seen = MonotonicNanoseconds();
        while (xcb_generic_event_t* event = xcb_poll_for_event(link)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (create->parent == Server.Root()) own.push_back(create->window);
            } else if (type == XCB_REPARENT_NOTIFY) {
                const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                // Taken into the window manager's decoration window, which
                // KWin puts a window of its own into first.
                if (reparent->event == Server.Root() && ownWindow(reparent->window) &&
                    reparent->parent != Server.Root())
                    shown = TopLevel(link, Server.Root(), reparent->parent);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == Server.Root() && !shown && !map->override_redirect &&
                    ownWindow(map->window))
                    shown = map->window;
                if (map->event == Server.Root() && map->window == shown) last = seen;
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                // A change of the stacking order alone is none of place or size.
                const int changed[4] = {configure->x, configure->y, configure->width,
                                        configure->height};
                if (configure->event == Server.Root() && configure->window == shown) {
                    if (last && !std::equal(changed, changed + 4, place)) last = seen;
                    std::copy(changed, changed + 4, place);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(link)) Fail("lost the X server", Program);
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) Fail("ended on its own", Program);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    if (!last) Fail("mapped no window", Program);
    return static_cast<double>(last - start) / 1e6;
}
