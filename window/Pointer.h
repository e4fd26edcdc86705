#pragma once

// Moves the mouse pointer to a screen position.
void SetCursorPos(int X, int Y);
