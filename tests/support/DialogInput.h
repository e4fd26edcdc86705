#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

// A dialog driven as a player drives it: its parts found by their names, as a
// tool driving it from outside finds them, and clicks and keys sent through
// its window, so that they reach whatever the window system would reach.

// The part of Dialog named Name ("OKButton"); nullptr when there is none.
template <class TPart = QWidget> TPart* PartOf(const QWidget& Dialog, const QString& Name)
{
    return Dialog.findChild<TPart*>(Name);
}

// A click of Button at At in Part (its middle unless given), through its window.
inline void ClickOn(const QWidget* Part, QPoint At = {-1, -1},
                    Qt::MouseButton Button = Qt::LeftButton)
{
    const QWidget* Window = Part->window();
    const QPoint Local = At == QPoint(-1, -1) ? Part->rect().center() : At;
    QTest::mouseClick(Window->windowHandle(), Button, {}, Part->mapTo(Window, Local));
}

// A press of Button at At in Part and its release at Elsewhere, both in Part's coordinates.
inline void DragOn(const QWidget* Part, QPoint At, QPoint Elsewhere)
{
    const QWidget* Window = Part->window();
    QTest::mousePress(Window->windowHandle(), Qt::LeftButton, {}, Part->mapTo(Window, At));
    QTest::mouseRelease(Window->windowHandle(), Qt::LeftButton, {}, Part->mapTo(Window, Elsewhere));
}

// A press of Key in the window, to whatever part holds its focus.
inline void PressKeyIn(const QWidget* Window, Qt::Key Key)
{
    QTest::keyClick(Window->window()->windowHandle(), Key);
}
