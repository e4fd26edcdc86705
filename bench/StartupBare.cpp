// A bare Qt main window with the game's two menus and their items, started
// and shown as the game's window is, for the start-up comparison: it reports
// its phases up to its first frame, then quits.
#include "StartupReport.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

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
    window.showMaximized();
    ReportPhase("shown (native window, map request)");
    return QApplication::exec();
}
