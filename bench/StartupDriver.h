#pragma once

#include <string>

struct TStartup {
    double Seconds = 0; // from the spawn to the first painted frame
    double PeakMiB = 0; // the process's peak resident memory
};

// Runs a start-up program in Folder and waits for it to end; its own
// messages are dropped.
TStartup RunStartup(const std::string& Program, const std::string& Folder,
                    const std::string& Argument = {});
