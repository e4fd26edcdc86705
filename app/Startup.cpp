#include "Startup.h"

#include "DisplayCheck.h"
#include "HelpCommands.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TTopTenBox.h"
#include "Translation.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/select.h>

namespace {

// The toolkit takes about 17 open files, a save of the records up to 4 more.
constexpr rlim_t OpenFilesNeeded = 32;

// Raises the soft limit of open files to the hard one, up to FD_SETSIZE:
// nothing in the game calls select(), but a program it starts (a browser,
// the mail program) may, and inherits the limit. False, said in words, where
// the game still has fewer than it needs.
bool EnoughOpenFiles()
{
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return true;
    const rlim_t wanted = std::min<rlim_t>(files.rlim_max, FD_SETSIZE);
    if (files.rlim_cur < wanted) {
        struct rlimit raised = files;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur >= OpenFilesNeeded) return true;
    std::fprintf(stderr, "Pipstack needs at least %llu open files; it has %llu.\n",
                 static_cast<unsigned long long>(OpenFilesNeeded),
                 static_cast<unsigned long long>(files.rlim_cur));
    return false;
}

// Qt's raster engine hands a large paint to threads of the global pool and
// waits for them. A pool thread that cannot start later (each takes an open
// file for its event loop, and a stack of address space) loses its share, and
// the paint waits for ever, or GLib ends the program. One pool thread,
// started now while there is room and kept for the whole run, does it all.
void KeepOnePaintThread()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    const auto started = std::make_shared<QSemaphore>();
    pool->start([started] { started->release(); });
    started->tryAcquire(1, 10000);
}

class TFirstPaintWatch : public QObject {
  public:
    explicit TFirstPaintWatch(std::function<void()> AHook) : Hook(std::move(AHook)) {}

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && Hook) {
            // Once this paint has been flushed to the window.
            QTimer::singleShot(0, std::exchange(Hook, {}));
        }
        return QObject::eventFilter(Watched, Event);
    }

  private:
    std::function<void()> Hook;
};

} // namespace

int RunPipstack(int argc, char** argv, TDesktopServices& Desktop,
                std::function<void()> OnFirstPaint)
{
    // One heap for all threads: each thread's own arena keeps what it once
    // touched (the font list's thread and Qt's own some 0.3 MiB). A fixed
    // threshold keeps every large block (the hint search's tables) in a
    // mapping of its own, given back to the system when it is freed;
    // glibc's moving threshold would put them in the heap after the first.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ExitPlainlyWithoutDisplay();
    // Before the toolkit opens its first file: short of them, it may crash.
    if (!EnoughOpenFiles()) return 1;
    // The game takes no command line: Qt sees only the program's name, so that
    // options such as -reverse or -qwindowgeometry change nothing.
    char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    int programArgc = programOnly[0] ? 1 : 0;
    ChooseWindowSystem();
    QApplication application(programArgc, programOnly);
    ForgetWindowSystemChoice();
    KeepOnePaintThread();
    QApplication::setApplicationName(QStringLiteral("Pipstack"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PIPSTACK_APP_ID));
    UseInstalledHelpFolders();
    InstallTranslations();
    // Closing the main window ends the program, even with the help viewer open.
    QApplication::setQuitOnLastWindowClosed(false);

    TMainForm mainForm(Desktop);
    // For the windows of no parent (the help viewer): the main window's own
    // icon, shared rather than read from its pictures a second time.
    QApplication::setWindowIcon(mainForm.windowIcon());
    QObject::connect(&mainForm, &TMainForm::Closed, &application, &QApplication::quit);
    // A search's small blocks leave free pages all through the heap, kept
    // below whatever was allocated after them: given back once it has answered.
    QObject::connect(&mainForm, &TMainForm::HintSaid, &application, [] { malloc_trim(0); });
    // So do the victory's pictures and what reading them took.
    QObject::connect(&mainForm, &TMainForm::PicturesFreed, &application, [] { malloc_trim(0); });
    // A missing records file is written at start-up.
    LoadRecordsAtStartUp(Desktop, &mainForm);

    TFirstPaintWatch watch(std::move(OnFirstPaint));
    mainForm.View->installEventFilter(&watch);
    mainForm.ShowMaximisedAtStart();
    const int result = QApplication::exec();
    HelpQuitIfUsed(Desktop);
    return result;
}
