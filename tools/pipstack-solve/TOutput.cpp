#include "TOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool TOutput::Line(const std::string& Text, bool Flush)
{
    if (Error != 0) return false;
    errno = 0;
    const bool written = std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size() &&
                         std::fputc('\n', stdout) != EOF && (!Flush || std::fflush(stdout) == 0);
    if (!written) Error = errno != 0 ? errno : EIO;
    return written;
}

std::string TOutput::Finish()
{
    if (Error == 0) {
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) Error = errno != 0 ? errno : EIO;
    }
    return Error == 0 ? std::string() : std::strerror(Error);
}
