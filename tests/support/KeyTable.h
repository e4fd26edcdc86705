#pragma once

#include <Qt>

// Qt's keys and the Windows virtual-key codes the game must see for them,
// written as the numbers Windows gives them. The first row of a code is the
// key a test presses to send it; Home sends none.
struct TKeyRow {
    Qt::Key Key;
    int VirtualKey;
    const char* Name;
};

inline constexpr TKeyRow KeyTable[] = {
    {Qt::Key_Backspace, 8, "Backspace"},
    {Qt::Key_Tab, 9, "Tab"},
    {Qt::Key_Backtab, 9, "Backtab"},
    {Qt::Key_Return, 13, "Return"},
    {Qt::Key_Enter, 13, "keypad Enter"},
    {Qt::Key_Shift, 16, "Shift"},
    {Qt::Key_Control, 17, "Control"},
    {Qt::Key_Alt, 18, "Alt"},
    {Qt::Key_Escape, 27, "Escape"},
    {Qt::Key_Space, 32, "Space"},
    {Qt::Key_Left, 37, "Left"},
    {Qt::Key_Up, 38, "Up"},
    {Qt::Key_Right, 39, "Right"},
    {Qt::Key_Down, 40, "Down"},
    {Qt::Key_5, 53, "5"},
    {Qt::Key_A, 65, "A"},
    {Qt::Key_G, 71, "G"},
    {Qt::Key_H, 72, "H"},
    {Qt::Key_F1, 112, "F1"},
    {Qt::Key_F2, 113, "F2"},
    {Qt::Key_F3, 114, "F3"},
    {Qt::Key_Home, 0, "Home"},
};
