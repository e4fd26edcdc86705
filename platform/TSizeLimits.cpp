/*
 * Turns outer size limits into Qt's inner ones, again whenever a window event shows that the frame
 * has changed.
 */
#include "TSizeLimits.h"

#include "WindowSystem.h"

#include <QEvent>
#include <QWidget>

TSizeLimits::TSizeLimits(QWidget* AWindow, QSize AMinOuter, QSize AMaxOuter)
    : QObject(AWindow), Window(AWindow), MinOuter(AMinOuter), MaxOuter(AMaxOuter)
{
    Window->installEventFilter(this);
    Apply();
}

void TSizeLimits::Apply()
{
    const QSize extra = Window->frameGeometry().size() - Window->geometry().size();
    if (extra == Extra) return;
    // Stored before the limits are set, since setting them can resize the window and re-enter
    // Apply, which then returns at once. With a 10 by 30 frame, a 350 by 240 minimum becomes 340
    // by 210.
    Extra = extra;
    Window->setMinimumSize(MinOuter - extra);
    Window->setMaximumSize(MaxOuter - extra);
    SendOuterSizeLimits(Window, MaxOuter);
}

bool TSizeLimits::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Window) {
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange: Apply(); break;
        default: break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
