#include "Startup.h"

int main(int argc, char* argv[])
{
    return RunPipstack(argc, argv);
}
