#include "Pointer.h"

#include <QCursor>

namespace {
TCursorPosHook& Hook()
{
    static TCursorPosHook hook;
    return hook;
}
} // namespace

void SetCursorPos(int X, int Y)
{
    if (Hook())
        Hook()(QPoint(X, Y));
    else
        QCursor::setPos(X, Y);
}

void SetCursorPosHook(TCursorPosHook AHook)
{
    Hook() = std::move(AHook);
}
