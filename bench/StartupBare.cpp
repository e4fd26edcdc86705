// A bare Qt main window with the game's two menus and their items, started,
// shown and placed as the game's window is, for the start-up comparison: it
// reports its phases up to its first frame, then quits.
#include "StartupReport.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

class TFirstPaintWatch : public QObject {
  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && !Seen) {
            Seen = true;
            ReportPhase("to the first paint event (expose, polish, layout)");
            // Once this paint has been flushed to the window.
            QTimer::singleShot(0, [] { ReportFirstFrame(); });
        }
        return QObject::eventFilter(Watched, Event);
    }

  private:
    bool Seen = false;
};

// Where no window manager maximises the window, the game places it as
// maximised by hand once it is first exposed: so does the bare window.
class TPlaceWhenExposed : public QObject {
  public:
    explicit TPlaceWhenExposed(QMainWindow& AWindow) : Window(AWindow) {}

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Expose && !Placed) {
            Placed = true;
            QTimer::singleShot(0, &Window, [this] {
                if (Window.frameGeometry() == QRect(0, 0, 650, 440)) return;
                Window.setWindowState(Qt::WindowNoState);
                Window.setGeometry(0, 0, 650, 440);
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

  private:
    QMainWindow& Window;
    bool Placed = false;
};

void AddMenu(QMainWindow& Window, const QString& Title, const QStringList& Items)
{
    QMenu* menu = Window.menuBar()->addMenu(Title);
    for (const QString& item : Items)
        if (item.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(item, &Window, [] {});
}

} // namespace

int main(int argc, char* argv[])
{
    ReportPhase("exec, libraries loaded");
    // The bench's check of its own memory figure: so many MiB more, written
    // to so that every page is resident, must show in the peak it reads.
    if (const char* extra = std::getenv("STARTUP_ALLOCATE_MIB")) {
        const std::size_t bytes = std::strtoul(extra, nullptr, 10) << 20;
        static char* volatile held = static_cast<char*>(std::malloc(bytes));
        if (held) std::memset(held, 1, bytes);
    }
    QApplication application(argc, argv);
    ReportPhase("application object");
    QMainWindow window;
    auto* view = new QWidget(&window);
    window.setCentralWidget(view);
    window.setWindowTitle(QStringLiteral("Bare"));
    AddMenu(window, QStringLiteral("&Game"),
            {QStringLiteral("&New"), QStringLiteral("&Again"), QStringLiteral("&Undo"),
             QStringLiteral("&Records..."), QString(), QStringLiteral("E&xit")});
    AddMenu(window, QStringLiteral("&Help"),
            {QStringLiteral("&Index      F1"), QStringLiteral("&How to play"),
             QStringLiteral("&Rules"), QStringLiteral("&Commands"), QString(),
             QStringLiteral("&About...")});
    ReportPhase("main window and menus");
    TFirstPaintWatch watch;
    view->installEventFilter(&watch);
    window.setMinimumSize(350, 240);
    window.setMaximumSize(650, 440);
    window.setGeometry(198, 109, 435, 300);
    window.showMaximized();
    window.activateWindow();
    view->setFocusPolicy(Qt::StrongFocus);
    view->setFocus();
    // F2 repaints the whole window, menus and all, as the game's new deal does.
    QShortcut repaint(QKeySequence(Qt::Key_F2), &window);
    QObject::connect(&repaint, &QShortcut::activated, &window, [&window] { window.update(); });
    TPlaceWhenExposed place(window);
    window.windowHandle()->installEventFilter(&place);
    ReportPhase("shown (native window, map request)");
    return QApplication::exec();
}
