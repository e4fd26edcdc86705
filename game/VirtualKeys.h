#pragma once

class QKeyEvent;

// Windows virtual-key codes, the numbers the game's key handler speaks.
enum TVirtualKey : int {
    VK_NONE = 0,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_F1 = 112,
    VK_F2 = 113,
};

// The virtual-key code of a Qt key press; 0 for keys without one.
int VirtualKeyOf(const QKeyEvent& Event);
