// A bare Qt main window, started and shown as the game's window is, for the
// start-up comparison: it reports its first painted frame and quits. With
// --menu it also has a menu bar, the least text a main window shows, and so
// pays for the font system's start-up as every window with text does.
#include "FirstPaint.h"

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
            // Once this paint has been flushed to the window.
            QTimer::singleShot(0, [] {
                ReportFirstPaint();
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

  private:
    bool Seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new QWidget(&window);
    window.setCentralWidget(view);
    window.setWindowTitle(QStringLiteral("Bare"));
    if (argc > 1 && QByteArray(argv[1]) == "--menu")
        window.menuBar()->addMenu(QStringLiteral("&Game"))->addAction(QStringLiteral("&New"));
    TFirstPaintWatch watch;
    view->installEventFilter(&watch);
    window.showMaximized();
    return QApplication::exec();
}
