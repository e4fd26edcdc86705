#include "StartupDriver.h"

#include "TDesktop.h"

#include "Layout.h"
#include "StartupReport.h"
#include "TSolver.h"

#include <QImage>
#include <QProcessEnvironment>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Ten seconds, the limit for one program's run and for a window manager to announce itself; the
// nested compositors get three times as long.
constexpr long long TimeoutNs = 10'000'000'000LL;

// CLOCK_MONOTONIC is shared by the processes of a machine, so a time printed by a started program
// can be subtracted from one taken here.
long long MonotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Being noreturn, it lets callers go on as if the checked value were good. The message reads like
// "cannot start: mutter".
[[noreturn]] void Fail(const std::string& What, const std::string& Program)
{
    throw std::runtime_error(What + ": " + Program);
}

// Returns the pid of a child that the caller has to reap. Output goes to Out, or to /dev/null when
// Out is negative; stderr joins Out only together with NewSession.
pid_t Spawn(const std::string& Program, const std::vector<std::string>& Arguments,
            const std::vector<std::string>& Environment, int Out, const std::string& Folder,
            bool NewSession = false)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The leader of a new session also leads a process group numbered by its pid, which is what
    // lets the destructor signal the whole group with a negative pid.
    if (NewSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 is not close-on-exec, so a pipe opened with O_CLOEXEC reaches the
    // child as its output alone, without stray descriptors that would hold the pipe open.
    if (Out >= 0)
        posix_spawn_file_actions_adddup2(&actions, Out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (NewSession && Out >= 0)
        posix_spawn_file_actions_adddup2(&actions, Out, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The change of folder happens in the child, before the exec: the bench stays where it is, and
    // a relative Program with a slash in it is looked up from Folder.
    if (!Folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    // The arrays point into the caller's strings, which must stay unchanged until posix_spawnp
    // returns. Both need a closing null pointer.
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
    // posix_spawnp returns the error number instead of setting errno. The attributes and actions
    // are released before this can throw.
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
    // Climbs from parent to parent until the next one is the root: a window inside a container
    // inside a frame gives the frame. A window already destroyed has no reply and ends the climb
    // at the last one known; eight steps bound it.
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

TXServer::TXServer(const std::string& DesktopName, int Width, int Height)
{
    const TCompositor compositor = DesktopName == "mutter"         ? TCompositor::MutterNested
                                   : DesktopName == "kwin_wayland" ? TCompositor::KWinNested
                                   : DesktopName == "weston"       ? TCompositor::WestonXWayland
                                   : DesktopName == "sway"         ? TCompositor::SwayHeadless
                                                                   : TCompositor::None;
    Desktop = std::make_unique<TDesktop>(compositor, QSize(Width, Height));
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

namespace {

// The process's own high-water mark of resident memory in MiB, or -1 when it
// cannot be read. The kernel keeps it only while the process runs.
double PeakResidentMiB(pid_t Process)
{
    FILE* status = std::fopen(("/proc/" + std::to_string(Process) + "/status").c_str(), "r");
    if (!status) return -1;
    double peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atof(line + 6) / 1024.0;
    std::fclose(status);
    return peak;
}

// VmRSS or VmHWM of a running process, in MiB; -1 when it cannot be read.
double StatusMiB(pid_t Process, const char* Field)
{
    FILE* status = std::fopen(("/proc/" + std::to_string(Process) + "/status").c_str(), "r");
    if (!status) return -1;
    double value = -1;
    char line[256];
    const std::size_t length = std::strlen(Field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, Field, length) == 0) value = std::atof(line + length) / 1024.0;
    std::fclose(status);
    return value;
}

// What Window shows now, as the X server holds it: its size and a digest of
// its pixels; empty when it cannot be read (resized under the request, say).
std::string WindowPixels(xcb_connection_t* Link, xcb_window_t Window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(Link, xcb_get_geometry(Link, Window), nullptr);
    if (!geometry) return {};
    const uint16_t width = geometry->width;
    const uint16_t height = geometry->height;
    std::free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        Link, xcb_get_image(Link, XCB_IMAGE_FORMAT_Z_PIXMAP, Window, 0, 0, width, height, ~0u),
        nullptr);
    if (!image) return {};
    const std::string_view pixels(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                                  static_cast<std::size_t>(xcb_get_image_data_length(image)));
    const std::string digest = std::to_string(width) + "x" + std::to_string(height) + ":" +
                               std::to_string(std::hash<std::string_view>{}(pixels));
    std::free(image);
    return digest;
}

} // namespace

TStartup RunStartup(const TXServer& Server, const std::string& Program, const std::string& Folder,
                    bool Reports, int SettleMs, const std::vector<std::string>& Environment)
{
    xcb_connection_t* link = Server.Connection();
    // Mappings left over from before this program are not its.
    while (xcb_generic_event_t* old = xcb_poll_for_event(link))
        std::free(old);

    int out[2] = {-1, -1};
    if (Reports && ::pipe2(out, O_CLOEXEC) != 0) Fail("no pipe", Program);
    std::vector<std::string> environment = EnvironmentOn(Server.Display());
    environment.insert(environment.end(), Environment.begin(), Environment.end());
    // It runs until it is read and ended.
    environment.push_back("STARTUP_STAY=1");
    const long long start = MonotonicNanoseconds();
    const pid_t child = Spawn(Program, {}, environment, out[1], Folder);
    if (Reports) ::close(out[1]);

    // Every top-level window is watched for drawing from its creation on;
    // the mapped one is read back at each drawing into it.
    long long mapped = 0;
    long long firstDamage = 0;
    long long settleFrom = 0;
    xcb_window_t window = 0;
    std::vector<std::pair<xcb_window_t, xcb_damage_damage_t>> damages;
    // Each reading of the window: when the drawing it shows was seen, and what it showed.
    std::vector<std::pair<long long, std::string>> frames;
    std::string text;
    bool open = Reports;
    bool flushed = !Reports;
    for (;;) {
        const long long now = MonotonicNanoseconds();
        if (settleFrom && now - settleFrom > SettleMs * 1000000LL) break;
        if (now - start > TimeoutNs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            Fail(mapped ? "drew no frame" : "mapped no window", Program);
        }
        pollfd watch[2] = {{xcb_get_file_descriptor(link), POLLIN, 0},
                           {open ? out[0] : -1, POLLIN, 0}};
        if (::poll(watch, 2, 5) < 0 && errno != EINTR) Fail("cannot wait", Program);
        const long long seen = MonotonicNanoseconds();
        bool drawn = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(link)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (create->parent == Server.Root() && !create->override_redirect) {
                    damages.emplace_back(create->window, xcb_generate_id(link));
                    xcb_damage_create(link, damages.back().second, create->window,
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
                // Emptied, so that the next drawing is reported again.
                xcb_damage_subtract(link, damage->damage, XCB_NONE, XCB_NONE);
                if (mapped && damage->drawable == window) {
                    drawn = true;
                    if (!firstDamage) firstDamage = seen;
                }
            }
            std::free(event);
        }
        if (drawn) {
            frames.emplace_back(seen, WindowPixels(link, window));
            if (flushed && !settleFrom) settleFrom = seen;
        }
        if (xcb_connection_has_error(link)) Fail("lost the X server", Program);
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            Fail(mapped ? "ended before its first frame" : "ended before its window was mapped",
                 Program);
        if (open && (watch[1].revents & (POLLIN | POLLHUP))) {
            char buffer[512];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                open = false;
            if (!flushed && text.find(FirstFrameFlushed) != std::string::npos) {
                flushed = true;
                if (firstDamage) settleFrom = seen;
            }
        }
    }
    // Settled: what it shows now is its picture, and its peak is read
    // before it ends, while the kernel still keeps it.
    const std::string picture = WindowPixels(link, window);
    const double peak = PeakResidentMiB(child);
    const double resident = StatusMiB(child, "VmRSS:");
    for (const auto& [drawable, damage] : damages)
        xcb_damage_destroy(link, damage);
    xcb_flush(link);
    ::kill(child, SIGTERM);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) Fail("lost", Program);
    if (Reports) ::close(out[0]);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) Fail("failed", Program);
    if (peak <= 0) Fail("no peak memory read", Program);
    if (picture.empty()) Fail("cannot read its window", Program);

    TStartup result;
    result.MapMs = static_cast<double>(mapped - start) / 1e6;
    result.FirstDamageMs = static_cast<double>(firstDamage - start) / 1e6;
    result.PeakMiB = peak;
    result.RestMiB = resident;
    const auto shown = std::find_if(frames.begin(), frames.end(),
                                    [&](const auto& Frame) { return Frame.second == picture; });
    if (shown == frames.end()) Fail("never showed its settled picture", Program);
    result.FrameMs = static_cast<double>(shown->first - start) / 1e6;
    // A failed reading is no frame; a frame read twice is one.
    for (auto frame = frames.begin(); frame != shown; ++frame)
        if (!frame->second.empty() &&
            (frame == frames.begin() || frame[-1].second != frame->second))
            ++result.FramesBefore;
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

namespace {

// The time a process's main thread has waited, runnable, for a processor
// (the second figure of its schedstat), in nanoseconds; 0 when unread.
long long RunQueueWaitNs(pid_t Process)
{
    FILE* stat = std::fopen(("/proc/" + std::to_string(Process) + "/schedstat").c_str(), "r");
    if (!stat) return 0;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    const int read = std::fscanf(stat, "%llu %llu", &running, &waiting);
    std::fclose(stat);
    return read == 2 ? static_cast<long long>(waiting) : 0;
}

} // namespace

TSettled TimeToLastChange(const TXServer& Server, const std::string& Program,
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
    long long waitedAtLast = 0;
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
        // Read as soon as a change is seen, before the quiet spell after it.
        if (last == seen) waitedAtLast = RunQueueWaitNs(child);
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) Fail("ended on its own", Program);
    }
    ::kill(child, SIGTERM);
    rusage used{};
    ::wait4(child, nullptr, 0, &used);
    if (!last) Fail("mapped no window", Program);
    auto ms = [](const timeval& Time) { return Time.tv_sec * 1e3 + Time.tv_usec / 1e3; };
    TSettled settled;
    settled.Ms = static_cast<double>(last - start) / 1e6;
    settled.WaitMs = static_cast<double>(waitedAtLast) / 1e6;
    settled.CpuMs = ms(used.ru_utime) + ms(used.ru_stime);
    return settled;
}

namespace {

int ThreadsOf(pid_t Process)
{
    int threads = 0;
    if (DIR* dir = ::opendir(("/proc/" + std::to_string(Process) + "/task").c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++threads;
        ::closedir(dir);
    }
    return threads;
}

xcb_keycode_t KeyCodeOf(xcb_connection_t* Link, unsigned KeySym)
{
    const xcb_setup_t* setup = xcb_get_setup(Link);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        Link, xcb_get_keyboard_mapping(Link, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t code = 0;
    for (int k = 0; k < count && !code; ++k)
        for (int i = 0; i < map->keysyms_per_keycode; ++i)
            if (syms[k * map->keysyms_per_keycode + i] == KeySym)
                code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    std::free(map);
    return code;
}

} // namespace

TKeyRepaints TimeKeyToPixels(const TXServer& Server, const std::string& Program,
                             const std::string& Folder, unsigned KeySym, int Presses, int QuietMs,
                             int FirstQuietMs)
{
    xcb_connection_t* link = Server.Connection();
    while (xcb_generic_event_t* old = xcb_poll_for_event(link))
        std::free(old);
    const xcb_keycode_t key = KeyCodeOf(link, KeySym);
    if (!key) Fail("no key code for the key", Program);
    std::vector<std::string> environment = EnvironmentOn(Server.Display());
    environment.push_back("STARTUP_STAY=1");
    const pid_t child = Spawn(Program, {}, environment, -1, Folder);
    auto fail = [&](const char* What) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        Fail(What, Program);
    };

    xcb_window_t window = 0;
    std::vector<xcb_damage_damage_t> damages;
    // Waits up to LimitMs for events, or until the first drawing into the
    // window when UntilDrawn; the time of the last drawing seen, or 0.
    auto watch = [&](int LimitMs, bool UntilDrawn) {
        const long long from = MonotonicNanoseconds();
        long long drawnAt = 0;
        while (MonotonicNanoseconds() - from < LimitMs * 1000000LL) {
            pollfd wait{xcb_get_file_descriptor(link), POLLIN, 0};
            if (::poll(&wait, 1, 1) < 0 && errno != EINTR) fail("cannot wait");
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
                    if (!window && map->event == Server.Root() && !map->override_redirect)
                        window = map->window;
                } else if (type == Server.DamageNotify()) {
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    xcb_damage_subtract(link, damage->damage, XCB_NONE, XCB_NONE);
                    xcb_flush(link);
                    if (window && damage->drawable == window) drawnAt = seen;
                }
                std::free(event);
            }
            if (xcb_connection_has_error(link)) fail("lost the X server");
            if (::waitpid(child, nullptr, WNOHANG) == child) Fail("ended on its own", Program);
            if (UntilDrawn && drawnAt) return drawnAt;
        }
        return drawnAt;
    };
    // Quiet: no drawing for QuietMs on end, its window shown.
    auto settle = [&](int Ms) {
        const long long from = MonotonicNanoseconds();
        while (watch(Ms, false) || !window)
            if (MonotonicNanoseconds() - from > TimeoutNs + Ms * 1000000LL)
                fail(window ? "never settled" : "mapped no window");
    };
    settle(FirstQuietMs);
    TKeyRepaints result;
    result.ThreadsBefore = ThreadsOf(child);
    for (int press = 0; press < Presses; ++press) {
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = key;
            event.time = XCB_CURRENT_TIME;
            event.root = Server.Root();
            event.event = window;
            event.child = XCB_WINDOW_NONE;
            event.same_screen = 1;
            xcb_send_event(link, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(link);
        const long long sent = MonotonicNanoseconds();
        // To the last drawing of the new picture: the one the window stays
        // quiet after.
        long long last = watch(2000, true);
        if (!last) fail("drew nothing for the key");
        while (const long long drawn = watch(QuietMs, false))
            last = drawn;
        result.Ms.push_back(static_cast<double>(last - sent) / 1e6);
    }
    result.ThreadsAfter = ThreadsOf(child);
    for (const xcb_damage_damage_t damage : damages)
        xcb_damage_destroy(link, damage);
    xcb_flush(link);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return result;
}

namespace {

void SendKey(xcb_connection_t* Link, xcb_window_t Root, xcb_window_t Window, xcb_keycode_t Key)
{
    for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = Key;
        event.time = XCB_CURRENT_TIME;
        event.root = Root;
        event.event = Window;
        event.child = XCB_WINDOW_NONE;
        event.same_screen = 1;
        xcb_send_event(Link, 0, Window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(Link);
}

} // namespace

namespace {

// The window's title as the window manager reads it.
std::string TitleOf(xcb_connection_t* Link, xcb_window_t Window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Link,
        xcb_get_property(Link, 0, Window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    std::string title;
    if (reply)
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return title;
}

} // namespace

THintMemory MeasureHintMemory(const TXServer& Server, const std::string& Program,
                              const std::string& Folder, int MaxDeals, double WantMiB, int QuietMs)
{
    xcb_connection_t* link = Server.Connection();
    while (xcb_generic_event_t* old = xcb_poll_for_event(link))
        std::free(old);
    const xcb_keycode_t deal = KeyCodeOf(link, 0xffbf); // F2
    const xcb_keycode_t hint = KeyCodeOf(link, 'h');
    if (!deal || !hint) Fail("no key code for F2 or H", Program);
    std::vector<std::string> environment = EnvironmentOn(Server.Display());
    const pid_t child = Spawn(Program, {}, environment, -1, Folder);
    auto fail = [&](const char* What) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        Fail(What, Program);
    };
    // Its window, and a quiet spell of QuietMs with no drawing into it.
    xcb_window_t window = 0;
    xcb_damage_damage_t damage = 0;
    auto quiet = [&] {
        const long long from = MonotonicNanoseconds();
        long long last = from;
        while (MonotonicNanoseconds() - last < QuietMs * 1000000LL || !window) {
            if (MonotonicNanoseconds() - from > 3 * TimeoutNs) fail("never quiet");
            pollfd wait{xcb_get_file_descriptor(link), POLLIN, 0};
            ::poll(&wait, 1, 5);
            while (xcb_generic_event_t* event = xcb_poll_for_event(link)) {
                const int type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (!window && map->event == Server.Root() && !map->override_redirect) {
                        window = map->window;
                        damage = xcb_generate_id(link);
                        xcb_damage_create(link, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(link);
                        last = MonotonicNanoseconds();
                    }
                } else if (type == Server.DamageNotify()) {
                    xcb_damage_subtract(link, damage, XCB_NONE, XCB_NONE);
                    xcb_flush(link);
                    last = MonotonicNanoseconds();
                }
                std::free(event);
            }
            if (xcb_connection_has_error(link)) fail("lost the X server");
            if (::waitpid(child, nullptr, WNOHANG) == child) Fail("ended on its own", Program);
        }
    };
    quiet();
    THintMemory result;
    result.StartMiB = StatusMiB(child, "VmRSS:");
    double peak = StatusMiB(child, "VmHWM:");
    // Most deals' first hint is found at once: deal until one search has
    // taken enough to tell what it gives back.
    while (result.Deals < MaxDeals && result.PeakMiB - result.RestBeforeMiB < WantMiB) {
        ++result.Deals;
        SendKey(link, Server.Root(), window, deal);
        quiet();
        const double before = StatusMiB(child, "VmRSS:");
        SendKey(link, Server.Root(), window, hint);
        // Every answer, "not in time" too, goes to the title: the search has ended.
        const long long asked = MonotonicNanoseconds();
        while (TitleOf(link, window) == "Pipstack") {
            if (MonotonicNanoseconds() - asked > 6 * TimeoutNs) fail("no hint was ever told");
            ::usleep(1000);
        }
        ++result.Searches;
        quiet();
        if (result.Deals == 1) {
            result.FirstHintMiB = StatusMiB(child, "VmRSS:");
            result.FirstHintPeakMiB = StatusMiB(child, "VmHWM:");
        }
        // The search that raised the peak the most is the one told of.
        const double now = StatusMiB(child, "VmHWM:");
        if (now > peak && now - before > result.PeakMiB - result.RestBeforeMiB) {
            result.RestBeforeMiB = before;
            result.RestAfterMiB = StatusMiB(child, "VmRSS:");
            result.PeakMiB = now;
        }
        peak = std::max(peak, now);
    }
    result.EndMiB = StatusMiB(child, "VmRSS:");
    result.EndPeakMiB = StatusMiB(child, "VmHWM:");
    xcb_damage_destroy(link, damage);
    xcb_flush(link);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    if (result.StartMiB <= 0 || result.EndMiB <= 0) Fail("no memory read", Program);
    return result;
}

namespace {

// The root window's pixels as a picture, as the tests' harness reads a
// screenshot; null when it cannot be read.
QImage RootPicture(xcb_connection_t* Link, xcb_window_t Root)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(Link, xcb_get_geometry(Link, Root), nullptr);
    if (!geometry) return {};
    const int width = geometry->width;
    const int height = geometry->height;
    std::free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        Link,
        xcb_get_image(Link, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (!image) return {};
    QImage picture;
    // 24 bits deep in 32-bit pixels, as Xvfb keeps its screen.
    if (image->depth == 24 && xcb_get_image_data_length(image) == width * height * 4)
        picture = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32)
                      .copy();
    std::free(image);
    return picture;
}

// The 28 tiles once each and three empty cells, in any order: a whole board,
// not one caught in the middle of a repaint.
bool AllTiles(std::array<int, 32> Cells)
{
    TCells home = HomeCells();
    std::sort(Cells.begin() + 1, Cells.end());
    std::sort(home.begin() + 1, home.end());
    return std::equal(Cells.begin() + 1, Cells.end(), home.begin() + 1);
}

} // namespace

TWholeGame MeasureWholeGame(const TXServer& Server, const std::string& Program,
                            const std::string& Folder, int QuietMs)
{
    xcb_connection_t* link = Server.Connection();
    while (xcb_generic_event_t* old = xcb_poll_for_event(link))
        std::free(old);
    const xcb_keycode_t deal = KeyCodeOf(link, 0xffbf);  // F2
    const xcb_keycode_t left = KeyCodeOf(link, 0xff51);  // Left
    const xcb_keycode_t right = KeyCodeOf(link, 0xff53); // Right
    const xcb_keycode_t pick = KeyCodeOf(link, 0xff0d);  // Return
    if (!deal || !left || !right || !pick)
        Fail("no key code for F2, the arrows or Return", Program);
    const pid_t child = Spawn(Program, {}, EnvironmentOn(Server.Display()), -1, Folder);
    auto fail = [&](const char* What) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        Fail(What, Program);
    };
    // The game's window, and the records dialog once it is mapped.
    xcb_window_t window = 0;
    xcb_window_t records = 0;
    xcb_damage_damage_t damage = 0;
    // Events until LimitMs have passed with no drawing into the window
    // watched (the game's, then the dialog's) and Done holds.
    auto watch = [&](int LimitMs, const std::function<bool()>& Done) {
        const long long from = MonotonicNanoseconds();
        long long last = from;
        while (MonotonicNanoseconds() - last < LimitMs * 1000000LL || !Done()) {
            if (MonotonicNanoseconds() - from > 6 * TimeoutNs)
                fail("never came or was never quiet");
            pollfd wait{xcb_get_file_descriptor(link), POLLIN, 0};
            ::poll(&wait, 1, 5);
            while (xcb_generic_event_t* event = xcb_poll_for_event(link)) {
                const int type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    const bool topLevel = map->event == Server.Root() && !map->override_redirect;
                    const bool shown =
                        topLevel &&
                        (!window || (!records && TitleOf(link, map->window) == "Records"));
                    if (shown) {
                        (window ? records : window) = map->window;
                        if (damage) xcb_damage_destroy(link, damage);
                        damage = xcb_generate_id(link);
                        xcb_damage_create(link, damage, map->window,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(link);
                        last = MonotonicNanoseconds();
                    }
                } else if (type == Server.DamageNotify()) {
                    xcb_damage_subtract(link, damage, XCB_NONE, XCB_NONE);
                    xcb_flush(link);
                    last = MonotonicNanoseconds();
                }
                std::free(event);
            }
            if (xcb_connection_has_error(link)) fail("lost the X server");
            if (::waitpid(child, nullptr, WNOHANG) == child) Fail("ended on its own", Program);
        }
    };
    watch(QuietMs, [&] { return window != 0; });
    // Polls the screen until Condition holds for the cells shown.
    TGameWindow place;
    auto until = [&](const std::function<bool(const std::array<int, 32>&)>& Condition) {
        const long long from = MonotonicNanoseconds();
        for (;;) {
            const QImage screen = RootPicture(link, Server.Root());
            if (!place.Valid()) place = FindGameWindow(screen);
            if (place.Valid() && Condition(ReadCells(screen, place))) return;
            if (MonotonicNanoseconds() - from > TimeoutNs) fail("the board never showed the move");
            ::usleep(5000);
        }
    };

    TWholeGame result;
    TSolution solution;
    std::array<int, 32> cells{};
    until([&](const std::array<int, 32>& Shown) {
        cells = Shown;
        return AllTiles(Shown);
    });
    // Deals until the solver wins one quickly; nothing in the game is seeded.
    while (solution.Verdict != TVerdict::Solved) {
        if (++result.Deals > 40) fail("no deal the solver won in 40");
        const std::array<int, 32> before = cells;
        SendKey(link, Server.Root(), window, deal);
        until([&](const std::array<int, 32>& Shown) {
            cells = Shown;
            return Shown != before && AllTiles(Shown);
        });
        TBudget budget;
        budget.Time = std::chrono::milliseconds(2000);
        budget.SeekShortest = false;
        solution = Solve(cells, budget);
    }
    // The cursor starts each game on cell 1, and stays where a tile is put down.
    int cursor = 1;
    auto walkTo = [&](int Cell) {
        const int forward = (Cell - cursor + CellCount) % CellCount;
        const bool ahead = forward <= CellCount / 2;
        for (int i = 0; i < (ahead ? forward : CellCount - forward); ++i)
            SendKey(link, Server.Root(), window, ahead ? right : left);
        cursor = Cell;
    };
    for (const TMove& move : solution.Moves) {
        walkTo(move.Source);
        SendKey(link, Server.Root(), window, pick);
        walkTo(move.Target);
        SendKey(link, Server.Root(), window, pick);
        std::swap(cells[move.Source], cells[move.Target]);
        ++result.Moves;
        // The winning move's picture is the victory's: the dialog tells it.
        if (result.Moves < static_cast<int>(solution.Moves.size()))
            until([&](const std::array<int, 32>& Shown) { return Shown == cells; });
    }
    watch(QuietMs, [&] { return records != 0; });
    result.PeakMiB = StatusMiB(child, "VmHWM:");
    result.RestMiB = StatusMiB(child, "VmRSS:");
    if (damage) xcb_damage_destroy(link, damage);
    xcb_flush(link);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    if (result.PeakMiB <= 0 || result.RestMiB <= 0) Fail("no memory read", Program);
    return result;
}
