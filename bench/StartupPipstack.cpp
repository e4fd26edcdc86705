// The game's own start-up, for the start-up comparison: it reports the main
// window's first painted frame and quits.
#include "FirstPaint.h"
#include "Startup.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    return RunPipstack(argc, argv, [] {
        ReportFirstPaint();
        QCoreApplication::quit();
    });
}
