#pragma once

#include "KeyTable.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TTopTenBox.h"
#include "VirtualKeys.h"
#include "WindowInput.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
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
    for (const TKeyRow& row : KeyTable)
        if (row.VirtualKey == VirtualKey) return row.Key;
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

// Answers the records dialog as a player does: where a place is offered and
// Name is given, clicks into the name box, selects what it holds, types Name
// and presses Enter; then clicks the Close picture. Returns whether a place
// was offered.
inline bool AnswerRecords(TTopTenBox& Box, const QString& Name = QString())
{
    const QLineEdit& box = Box.State().Name;
    const bool offered = box.isVisible() && box.isEnabled();
    if (offered && !Name.isNull()) {
        ClickIn(Box, box.geometry().center());
        KeyIn(Box, Qt::Key_A, Qt::ControlModifier);
        TypeIn(Box, Name);
        KeyIn(Box, Qt::Key_Return);
    }
    ClickIn(Box, QPoint(88 + 38, 283 + 8));
    return offered;
}
