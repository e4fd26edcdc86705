/*
 * Runs the program on the real desktop and returns its exit code.
 */
#include "Startup.h"
#include "TSystemDesktop.h"

int main(int argc, char* argv[])
{
    TSystemDesktop desktop;
    return RunPipstack(argc, argv, desktop);
}
