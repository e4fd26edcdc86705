#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>

// What a start-up program tells the driver on its standard output, one line
// per phase: the monotonic clock in nanoseconds as the phase ends, and its name.
inline void ReportPhase(const char* Phase)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld %s\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                Phase);
}

// The last phase. The driver reads the program a little later, once whatever
// start-up left for after the first frame has run, and ends it; timed to its
// window's last change of place and size, it runs on until ended too. Run by
// hand, it quits on its own.
inline constexpr char FirstFrameFlushed[] = "first frame flushed";
inline void ReportFirstFrame()
{
    ReportPhase(FirstFrameFlushed);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("STARTUP_STAY")) return;
    QTimer::singleShot(50, QCoreApplication::instance(), &QCoreApplication::quit);
}
