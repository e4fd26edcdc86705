#pragma once

#include <functional>

class TDesktopServices;

// The whole program: start-up, then the message loop until the main window
// closes. OnFirstPaint, when given, runs once the main window's first frame
// has been painted, so that a benchmark times exactly what the game runs.
int RunPipstack(int argc, char** argv, TDesktopServices& Desktop,
                std::function<void()> OnFirstPaint = {});
