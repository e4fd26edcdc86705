#include "Startup.h"

#include "DisplayCheck.h"
#include "HelpCommands.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TTopTenBox.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

#include <malloc.h>

namespace {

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
    // The game takes no command line: Qt sees only the program's name, so that
    // options such as -reverse or -qwindowgeometry change nothing.
    char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    int programArgc = programOnly[0] ? 1 : 0;
    ChooseWindowSystem();
    QApplication application(programArgc, programOnly);
    ForgetWindowSystemChoice();
    QApplication::setApplicationName(QStringLiteral("Pipstack"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PIPSTACK_APP_ID));
    UseInstalledHelpFolders();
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
    // A missing records file is written at start-up.
    LoadRecordsAtStartUp(Desktop, &mainForm);

    TFirstPaintWatch watch(std::move(OnFirstPaint));
    mainForm.View->installEventFilter(&watch);
    mainForm.ShowMaximisedAtStart();
    const int result = QApplication::exec();
    HelpQuitIfUsed(Desktop);
    return result;
}
