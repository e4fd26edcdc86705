#pragma once

#include <cstdio>
#include <ctime>

// What a start-up program tells the driver: the monotonic clock, in
// nanoseconds, once its first frame is painted.
inline void ReportFirstPaint()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}
