// A second game's records code in a process of its own, for the tests that
// need two programs on one records file or a process killed while it saves.
// Works in the current folder; each command answers on one line of stdout.
//   load               Load and print "ok" or "error <code>"
//   save               Save the defaults and print "ok" or "error <code>"
//   enter NAME SCORE   Load, print "loaded", wait for a line on stdin, then enter
//                      the result as a winner's Enter does and print "rank <r>"
//   hold               Begin saving, print "writing", and wait for a line on stdin
//   lock               Take the records file's lock, print "locked" (or
//                      "error <code>", or "nothing to lock"), and hold it
//                      until a line comes on stdin or a minute has passed
// With PIPSTACK_LIMIT set to "<resource>:<value>", that resource limit
// (setrlimit's number) is lowered first, after the program has been loaded.
// With PIPSTACK_FLOCK_FAILS or PIPSTACK_OFD_FAILS set to an error number,
// flock or the fcntl lock of an open file description fails with it, as on
// a network file system without them.
#include "EInOutError.h"
#include "TFileLock.h"
#include "TPlayerList.h"
#include "TTextWriter.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int FailureOf(const char* Variable)
{
    const char* value = std::getenv(Variable);
    return value ? std::atoi(value) : 0;
}

template <class F> int Answer(F&& Call)
{
    try {
        Call();
    } catch (const EInOutError& e) {
        std::printf("error %d\n", e.ErrorCode);
        return 0;
    }
    return -1;
}

void WaitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

} // namespace

// These stand in for the C library's own in this program and everything it
// links; the function flock shares its name with the C library's struct.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
extern "C" int flock(int Fd, int Operation) // NOLINT(readability-identifier-naming)
{
    if (const int error = FailureOf("PIPSTACK_FLOCK_FAILS")) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, Fd, Operation));
}
#pragma GCC diagnostic pop

extern "C" int fcntl(int Fd, int Command, ...)
{
    va_list arguments;
    va_start(arguments, Command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int error = FailureOf("PIPSTACK_OFD_FAILS");
    if (error && (Command == F_OFD_SETLK || Command == F_OFD_SETLKW)) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fcntl, Fd, Command, argument));
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const char* limit = std::getenv("PIPSTACK_LIMIT")) {
        const int resource = std::atoi(limit);
        struct rlimit lowered {};
        ::getrlimit(resource, &lowered);
        lowered.rlim_cur = std::strtoul(std::strchr(limit, ':') + 1, nullptr, 10);
        if (::setrlimit(resource, &lowered) != 0) return 3;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    TPlayerList list;
    if (command == "load" || command == "save") {
        if (command == "save") list.SetDefaults();
        if (Answer([&] { command == "load" ? list.Load() : list.Save(); }) < 0) std::puts("ok");
        return 0;
    }
    if (command == "enter" && argc == 4) {
        if (Answer([&] { list.Load(); }) == 0) return 1;
        std::puts("loaded");
        WaitForLine();
        int rank = 0;
        if (Answer([&] { rank = list.SaveResult(argv[2], std::atoi(argv[3])); }) < 0)
            std::printf("rank %d\n", rank);
        return 0;
    }
    if (command == "hold") {
        TTextWriter writer;
        writer.Rewrite(RecordsFileName);
        writer.Write(std::string(10000, 'x'));
        std::puts("writing");
        WaitForLine();
        return 0;
    }
    if (command == "lock") {
        Answer([] {
            const TFileLock lock(RecordsFileName, true);
            std::puts(lock.Handle() >= 0 ? "locked" : "nothing to lock");
            pollfd input{STDIN_FILENO, POLLIN, 0};
            ::poll(&input, 1, 60000);
        });
        return 0;
    }
    std::fprintf(stderr, "usage: records_helper load|save|enter NAME SCORE|hold|lock\n");
    return 2;
}
