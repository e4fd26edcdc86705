// The game's own start-up, for the start-up comparison: it reports its phases
// up to the main window's first frame, then quits.
#include "StartupPhase.h"
#include "StartupReport.h"

#include "Startup.h"

namespace {

bool FirstFrameSeen = false;

} // namespace

int main(int argc, char* argv[])
{
    ReportPhase("exec, libraries loaded");
    StartupPhaseHook = [](const char* Phase) {
        if (!FirstFrameSeen) ReportPhase(Phase);
    };
    return RunPipstack(argc, argv, [] {
        FirstFrameSeen = true;
        ReportFirstFrame();
    });
}
