#include "TFileLock.h"

#include "EInOutError.h"
#include "FileSystem.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TFileLock::TFileLock(const std::string& FileName, bool Exclusive, const TLockWait& Wait)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(Patience);
    int pause = 5;
    while (!TryOnce(FileName, Exclusive)) {
        if (steady_clock::now() >= deadline) throw EInOutError(EInOutError::FileInUse);
        if (Wait)
            Wait(pause);
        else
            std::this_thread::sleep_for(milliseconds(pause));
        pause = std::min(pause * 2, 100);
    }
}

TFileLock::~TFileLock()
{
    // Closing the file gives the lock up, of either kind.
    if (Fd >= 0) Sys::Close(Fd);
}

bool TFileLock::TryOnce(const std::string& FileName, bool Exclusive)
{
    // The links are followed here, each as the kernel's rule for sticky
    // folders allows, and the file then opened by the name they lead to.
    const TFilePlace place = PlaceOf(FileName);
    if (place.Error != 0) return true;
    const std::string path = place.Path();
    const char* name = path.c_str();
    struct stat st {};
    if (Sys::LStat(name, &st) != 0) {
        NoFile = errno == ENOENT;
        return true;
    }
    // Only a regular file is opened: opening a device may do something.
    if (!S_ISREG(st.st_mode)) return true;
    constexpr int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    // For writing where it may be, since some network file systems lock
    // exclusively only a file open for writing.
    int fd = Sys::Open(name, O_RDWR | flags);
    if (fd < 0 && errno != ENOENT) fd = Sys::Open(name, O_RDONLY | flags);
    if (fd < 0 && errno != ENOENT) fd = Sys::Open(name, O_WRONLY | flags);
    if (fd < 0) {
        // Gone meanwhile: looked at again. A file that no one may open
        // cannot be read or replaced either, so it needs no lock; nor can
        // a name that became a link meanwhile be trusted.
        if (errno == ENOENT) return false;
        if (errno == EACCES || errno == EPERM || errno == ELOOP) return true;
        throw EInOutError(EInOutError::FileCannotBeReplaced);
    }
    struct stat opened {};
    if (Sys::FStat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || OnKernelFileSystem(fd)) {
        Sys::Close(fd);
        return true;
    }

    bool held = false;
    int result;
    do {
        result = Sys::Flock(fd, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        held = true;
    } else if (errno != EWOULDBLOCK) {
        // Where flock is not to be had (ENOLCK, EBADF on some network file
        // systems), a lock of the open file description, which no other
        // descriptor of the same file gives up when it closes.
        const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
        struct flock range {};
        range.l_type = static_cast<short>(
            mode == O_WRONLY || (Exclusive && mode == O_RDWR) ? F_WRLCK : F_RDLCK);
        range.l_whence = SEEK_SET;
        do {
            result = Sys::OfdLock(fd, &range);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            held = true;
        } else if (errno != EAGAIN && errno != EACCES) {
            Sys::Close(fd);
            throw EInOutError(EInOutError::FileInUse);
        }
    }
    if (!held) {
        Sys::Close(fd);
        return false;
    }
    // The file may have been replaced while this program waited for it.
    struct stat now {};
    const bool looked = Sys::LStat(name, &now) == 0;
    if (!looked && errno != ENOENT) {
        Sys::Close(fd);
        throw EInOutError(EInOutError::FileCannotBeReplaced);
    }
    if (!looked || !SameFile(now, opened)) {
        Sys::Close(fd);
        return false;
    }
    Fd = fd;
    return true;
}
