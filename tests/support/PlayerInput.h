#pragma once

#include "DialogInput.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "VirtualKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

// The main window driven as a player drives it: clicks and keys in its client
// area, commands from its menu bar, repaints asked for by the window system.

// A menu of the menu bar by its title ("&Game"); nullptr when there is none.
inline QMenu* MenuOf(const TMainForm& Form, const QString& Title)
{
    for (QAction* item : Form.menuBar()->actions()) {
        if (item->menu() && item->text() == Title) return item->menu();
    }
    return nullptr;
}

// A command of the menus by its text ("&Again"); nullptr when there is none.
inline QAction* CommandOf(const TMainForm& Form, const QString& Text)
{
    for (QAction* item : Form.menuBar()->actions()) {
        if (!item->menu()) continue;
        for (QAction* command : item->menu()->actions()) {
            if (command->text() == Text) return command;
        }
    }
    return nullptr;
}

// A press and release of Button at the client point At. Sent as the window
// system sends it; QTest would move a click at (0, 0) to the centre.
inline void ClickAt(TMainForm& Form, Qt::MouseButton Button, QPoint At,
                    Qt::KeyboardModifiers Shift = {})
{
    const QPointF local(At);
    const QPointF global = Form.View->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Button, Button, Shift);
    QCoreApplication::sendEvent(Form.View, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Button, Qt::NoButton, Shift);
    QCoreApplication::sendEvent(Form.View, &release);
}

// The Qt key that sends VirtualKey; Home sends none.
inline Qt::Key QtKeyOf(int VirtualKey)
{
    switch (VirtualKey) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_F1: return Qt::Key_F1;
    case VK_F2: return Qt::Key_F2;
    case VK_NONE: return Qt::Key_Home;
    default: break;
    }
    // Letters and digits send their own codes.
    return static_cast<Qt::Key>(VirtualKey);
}

// A press of the key that sends VirtualKey, in the client area.
inline void PressKey(TMainForm& Form, int VirtualKey, Qt::KeyboardModifiers Shift = {})
{
    QTest::keyClick(Form.View, QtKeyOf(VirtualKey), Shift);
}

// A repaint as the window system asks for one: the picture is rebuilt from
// the state. Only a window on screen is painted.
inline void Repaint(TMainForm& Form)
{
    if (!Form.isVisible()) {
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
    }
    Form.View->Invalidate();
    Form.View->repaint();
}
