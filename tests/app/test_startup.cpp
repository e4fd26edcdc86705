// The program's start-up as the game runs it, in a fresh current folder: a
// missing records file is written with its defaults, and a bad one reported,
// before the main window is shown; so is a file another program keeps
// locked, and a file that a file size limit of 0 keeps from being written.
// One case per process, named by the only argument, since the start-up
// makes the application object itself.
#include "Startup.h"
#include "TRecordingDesktop.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Records()
{
    QFile file(QStringLiteral("pipstk.rdt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

bool AWindowIsShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* W) { return W->isVisible(); });
}

int Failed(const char* What)
{
    std::fprintf(stderr, "FAIL: %s\n", What);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // A start-up that never shows its first frame fails the test, not hangs it.
    ::alarm(120);
    const std::string which = argc > 1 ? argv[1] : "";
    const QByteArray bad("A\r\n7\r\nB\r\n\r\nC\r\n9\r\n");
    QByteArray defaults;
    for (int i = 0; i < 10; ++i)
        defaults += "Anonymous\r\n500\r\n";

    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) return Failed("no folder");
    if (which == "bad" || which == "locked") {
        QFile file(QStringLiteral("pipstk.rdt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bad) != bad.size())
            return Failed("cannot write the bad file");
    } else if (which != "missing" && which != "no-room" && which != "few-files") {
        return Failed("usage: test_startup missing|bad|locked|no-room|few-files");
    }
    // Another program holding the file's lock for as long as this one runs.
    pid_t holder = -1;
    if (which == "locked") {
        int ready[2];
        if (::pipe(ready) != 0) return Failed("no pipe");
        holder = ::fork();
        if (holder == 0) {
            const int fd = ::open("pipstk.rdt", O_RDONLY);
            ::flock(fd, LOCK_EX);
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char answer;
        if (::read(ready[0], &answer, 1) != 1) return Failed("the lock was not taken");
    }
    if (which == "no-room") {
        struct rlimit none {};
        ::getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return Failed("no file size limit");
    }

    if (which == "few-files") {
        // A soft limit below the game's need, a hard one far above FD_SETSIZE.
        struct rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_max < 4096) return Failed("a hard limit of open files below 4096");
        files.rlim_cur = 20;
        files.rlim_max = 4096;
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0) return Failed("no limit of open files");
    }
    struct rlimit filesAtFirstFrame {};

    TRecordingDesktop desktop;
    const QStringList& errors = desktop.Errors;
    bool shownAtError = false;
    desktop.OnErrorBox = [&](const QString&) { shownAtError = AWindowIsShown(); };
    QByteArray atFirstFrame;
    QStringList errorsAtFirstFrame;
    bool framed = false;
    char* programOnly[] = {argv[0], nullptr};
    int count = 1;
    const int result = RunPipstack(count, programOnly, desktop, [&] {
        framed = true;
        ::getrlimit(RLIMIT_NOFILE, &filesAtFirstFrame);
        atFirstFrame = Records();
        errorsAtFirstFrame = errors;
        QApplication::quit();
    });

    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    if (result != 0) return Failed("the program did not end well");
    if (!framed) return Failed("no first frame");
    // Raised, but no further than FD_SETSIZE, which programs the game starts may rely on.
    if (which == "few-files" &&
        (filesAtFirstFrame.rlim_cur != 1024 || filesAtFirstFrame.rlim_max != 4096))
        return Failed("the soft limit of open files was not raised to 1024");
    if (which == "missing" || which == "few-files") {
        if (atFirstFrame != defaults) return Failed("the file of defaults was not there");
        if (!errors.isEmpty()) return Failed("an error was shown");
    } else if (which == "locked" || which == "no-room") {
        const QString expected =
            which == "locked" ? QStringLiteral("The records file is in use by another program.")
                              : QStringLiteral("I/O error %1.").arg(EFBIG);
        if (errorsAtFirstFrame != QStringList{expected})
            return Failed("the error box did not say why at start-up");
        if (shownAtError) return Failed("the error box came after a window was shown");
        const QByteArray left = which == "locked" ? bad : QByteArray("<no file>");
        if (atFirstFrame != left || Records() != left) return Failed("the file was written");
        if (QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() !=
            (which == "locked" ? 1 : 0))
            return Failed("a file was left in the folder");
    } else {
        if (errorsAtFirstFrame != QStringList{QStringLiteral("Invalid numeric input.")})
            return Failed("the error box did not come up at start-up");
        if (shownAtError) return Failed("the error box came after a window was shown");
        if (errors != errorsAtFirstFrame) return Failed("errors after the first frame");
        if (atFirstFrame != bad || Records() != bad) return Failed("the bad file was changed");
    }
    std::puts("PASS");
    return 0;
}
