#include "Pointer.h"

#include <QCursor>

void SetCursorPos(int X, int Y)
{
    QCursor::setPos(X, Y);
}
