#pragma once

#include <QPoint>

#include <functional>

// The mouse pointer's screen position. Tests may watch the requests.
void SetCursorPos(int X, int Y);

using TCursorPosHook = std::function<void(QPoint)>;
void SetCursorPosHook(TCursorPosHook Hook);
