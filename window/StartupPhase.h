#pragma once

// Marks the end of a start-up phase, so that the start-up benchmark can tell
// where the time goes. Does nothing unless a benchmark has set the hook.
using TStartupPhaseHook = void (*)(const char* Phase);
inline TStartupPhaseHook StartupPhaseHook = nullptr;

inline void StartupPhase(const char* Phase)
{
    if (StartupPhaseHook) StartupPhaseHook(Phase);
}
