// The game's own start-up, for the start-up comparison: it reports its phases
// up to the main window's first frame, then quits.
#include "StartupReport.h"

#include "Startup.h"
#include "TSystemDesktop.h"

namespace {

bool FirstFrameSeen = false;

class TReportingDesktop : public TSystemDesktop {
  public:
    void StartupPhase(const char* Phase) override
    {
        if (!FirstFrameSeen) ReportPhase(Phase);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    ReportPhase("exec, libraries loaded");
    TReportingDesktop desktop;
    return RunPipstack(argc, argv, desktop, [] {
        FirstFrameSeen = true;
        ReportFirstFrame();
    });
}
