// The program's start-up as the game runs it, in a fresh current folder: a
// missing records file is written with its defaults, and a bad one reported,
// before the main window is shown. One case per process, named by the only
// argument, since the start-up makes the application object itself.
#include "Startup.h"
#include "TRecordingDesktop.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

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
    if (which == "bad") {
        QFile file(QStringLiteral("pipstk.rdt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bad) != bad.size())
            return Failed("cannot write the bad file");
    } else if (which != "missing") {
        return Failed("usage: test_startup missing|bad");
    }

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
        atFirstFrame = Records();
        errorsAtFirstFrame = errors;
        QApplication::quit();
    });

    if (result != 0) return Failed("the program did not end well");
    if (!framed) return Failed("no first frame");
    if (which == "missing") {
        if (atFirstFrame != defaults) return Failed("the file of defaults was not there");
        if (!errors.isEmpty()) return Failed("an error was shown");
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
