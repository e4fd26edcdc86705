#include "StartupDriver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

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

} // namespace

TStartup RunStartup(const std::string& Program, const std::string& Folder,
                    const std::string& Argument)
{
    int out[2];
    if (::pipe(out) != 0) Fail("no pipe", Program);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    std::vector<char*> argv{const_cast<char*>(Program.c_str())};
    if (!Argument.empty()) argv.push_back(const_cast<char*>(Argument.c_str()));
    argv.push_back(nullptr);

    const long long start = MonotonicNanoseconds();
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, Program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        Fail("cannot start", Program);
    }

    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);

    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) Fail("lost", Program);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("failed", Program);
    const long long painted = std::atoll(text.c_str());
    if (painted <= start) Fail("reported no first frame", Program);
    return {static_cast<double>(painted - start) / 1e9,
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}
