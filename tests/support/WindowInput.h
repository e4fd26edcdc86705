#pragma once

#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Any window driven as a player drives it: keys and clicks go through the
// window system, so they reach the part that has the focus or lies under the
// pointer, and never a window that a modal dialog blocks.

inline QWindow* HandleOf(QWidget& Window)
{
    return Window.window()->windowHandle();
}

// A press and release of Key in Window, for whatever part has the focus.
inline void KeyIn(QWidget& Window, Qt::Key Key, Qt::KeyboardModifiers Shift = {})
{
    QTest::keyClick(HandleOf(Window), Key, Shift);
}

// Types any characters, one key each, also those QTest::keyClicks cannot: a
// character outside the Basic Multilingual Plane, a control character.
inline void TypeIn(QWidget& Window, const QString& Text)
{
    for (const char32_t c : Text.toUcs4()) {
        const QString key = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, HandleOf(Window), Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, HandleOf(Window), Qt::Key_unknown, key, Qt::NoModifier);
    }
}

// A left click at the client point At of Window (not at (0, 0), which QTest
// moves to the middle).
inline void ClickIn(QWidget& Window, QPoint At)
{
    QTest::mouseClick(HandleOf(Window), Qt::LeftButton, {}, At);
}

// The part of Dialog named Name ("OKButton"), as a tool driving it from
// outside finds it; nullptr when there is none.
template <class TPart = QWidget> TPart* PartOf(const QWidget& Dialog, const QString& Name)
{
    return Dialog.findChild<TPart*>(Name);
}

// A click of Button at At in Part (its middle unless given), through its window.
inline void ClickOn(const QWidget* Part, QPoint At = {-1, -1},
                    Qt::MouseButton Button = Qt::LeftButton)
{
    const QWidget* window = Part->window();
    const QPoint local = At == QPoint(-1, -1) ? Part->rect().center() : At;
    QTest::mouseClick(window->windowHandle(), Button, {}, Part->mapTo(window, local));
}

// A left press at At in Part and its release at Elsewhere, both in Part's
// coordinates, through its window.
inline void DragOn(const QWidget* Part, QPoint At, QPoint Elsewhere)
{
    const QWidget* window = Part->window();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, Part->mapTo(window, At));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, Part->mapTo(window, Elsewhere));
}
