#include "SystemCalls.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

TCallHook& Hook()
{
    static TCallHook hook;
    return hook;
}

// The fault the hook puts on this call: true when it is to fail, errno set.
bool Fails(TSystemCall Call, std::size_t* Limit = nullptr)
{
    if (!Hook()) return false;
    const TCallFault fault = Hook()(Call);
    if (fault.Error != 0) {
        errno = fault.Error;
        return true;
    }
    if (Limit && fault.Limit < *Limit) *Limit = fault.Limit;
    return false;
}

} // namespace

const char* NameOf(TSystemCall Call)
{
    switch (Call) {
    case TSystemCall::Open: return "open";
    case TSystemCall::OpenUnnamed: return "open unnamed";
    case TSystemCall::Stat: return "stat";
    case TSystemCall::ReadLink: return "readlink";
    case TSystemCall::Read: return "read";
    case TSystemCall::Write: return "write";
    case TSystemCall::Allocate: return "fallocate";
    case TSystemCall::Truncate: return "ftruncate";
    case TSystemCall::Sync: return "fsync";
    case TSystemCall::Close: return "close";
    case TSystemCall::Rename: return "rename";
    case TSystemCall::Link: return "link";
    case TSystemCall::Unlink: return "unlink";
    case TSystemCall::Own: return "chown/chmod";
    case TSystemCall::Attributes: return "xattr";
    case TSystemCall::Lock: return "lock";
    }
    return "?";
}

void SetSystemCallHook(TCallHook NewHook)
{
    Hook() = std::move(NewHook);
}

namespace Sys {

int Open(const char* Path, int Flags, mode_t Mode)
{
    return OpenAt(AT_FDCWD, Path, Flags, Mode);
}

int OpenAt(int Folder, const char* Path, int Flags, mode_t Mode)
{
    const bool unnamed = (Flags & O_TMPFILE) == O_TMPFILE;
    if (Fails(unnamed ? TSystemCall::OpenUnnamed : TSystemCall::Open)) return -1;
    return ::openat(Folder, Path, Flags, Mode);
}

int Stat(const char* Path, struct stat* St)
{
    return FStatAt(AT_FDCWD, Path, St, 0);
}

int LStat(const char* Path, struct stat* St)
{
    return FStatAt(AT_FDCWD, Path, St, AT_SYMLINK_NOFOLLOW);
}

int FStat(int Fd, struct stat* St)
{
    if (Fails(TSystemCall::Stat)) return -1;
    return ::fstat(Fd, St);
}

int FStatAt(int Folder, const char* Path, struct stat* St, int Flags)
{
    if (Fails(TSystemCall::Stat)) return -1;
    return ::fstatat(Folder, Path, St, Flags);
}

ssize_t ReadLink(const char* Path, char* Buffer, std::size_t Size)
{
    if (Fails(TSystemCall::ReadLink)) return -1;
    return ::readlink(Path, Buffer, Size);
}

ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset)
{
    if (Fails(TSystemCall::Read, &Count)) return -1;
    return ::pread(Fd, Buffer, Count, Offset);
}

ssize_t PWrite(int Fd, const void* Buffer, std::size_t Count, off_t Offset)
{
    if (Fails(TSystemCall::Write, &Count)) return -1;
    return ::pwrite(Fd, Buffer, Count, Offset);
}

int FAllocate(int Fd, int Mode, off_t Offset, off_t Length)
{
    if (Fails(TSystemCall::Allocate)) return -1;
    return ::fallocate(Fd, Mode, Offset, Length);
}

int FTruncate(int Fd, off_t Length)
{
    if (Fails(TSystemCall::Truncate)) return -1;
    return ::ftruncate(Fd, Length);
}

int FSync(int Fd)
{
    if (Fails(TSystemCall::Sync)) return -1;
    return ::fsync(Fd);
}

int Close(int Fd)
{
    // A close that fails has let the descriptor go all the same, as Linux's does.
    if (Fails(TSystemCall::Close)) {
        const int error = errno;
        ::close(Fd);
        errno = error;
        return -1;
    }
    return ::close(Fd);
}

int RenameAt(int From, const char* Old, int To, const char* New, unsigned Flags)
{
    if (Fails(TSystemCall::Rename)) return -1;
    return ::renameat2(From, Old, To, New, Flags);
}

int LinkAt(int From, const char* Old, int To, const char* New, int Flags)
{
    if (Fails(TSystemCall::Link)) return -1;
    return ::linkat(From, Old, To, New, Flags);
}

int UnlinkAt(int Folder, const char* Path)
{
    if (Fails(TSystemCall::Unlink)) return -1;
    return ::unlinkat(Folder, Path, 0);
}

int FChown(int Fd, uid_t User, gid_t Group)
{
    if (Fails(TSystemCall::Own)) return -1;
    return ::fchown(Fd, User, Group);
}

int FChmod(int Fd, mode_t Mode)
{
    if (Fails(TSystemCall::Own)) return -1;
    return ::fchmod(Fd, Mode);
}

ssize_t LListXattr(const char* Path, char* List, std::size_t Size)
{
    if (Fails(TSystemCall::Attributes)) return -1;
    return ::llistxattr(Path, List, Size);
}

ssize_t LGetXattr(const char* Path, const char* Name, void* Value, std::size_t Size)
{
    if (Fails(TSystemCall::Attributes)) return -1;
    return ::lgetxattr(Path, Name, Value, Size);
}

ssize_t FListXattr(int Fd, char* List, std::size_t Size)
{
    if (Fails(TSystemCall::Attributes)) return -1;
    return ::flistxattr(Fd, List, Size);
}

ssize_t FGetXattr(int Fd, const char* Name, void* Value, std::size_t Size)
{
    if (Fails(TSystemCall::Attributes)) return -1;
    return ::fgetxattr(Fd, Name, Value, Size);
}

int FSetXattr(int Fd, const char* Name, const void* Value, std::size_t Size)
{
    if (Fails(TSystemCall::Attributes)) return -1;
    return ::fsetxattr(Fd, Name, Value, Size, 0);
}

int FRemoveXattr(int Fd, const char* Name)
{
    if (Fails(TSystemCall::Attributes)) return -1;
    return ::fremovexattr(Fd, Name);
}

int Flock(int Fd, int Operation)
{
    if (Fails(TSystemCall::Lock)) return -1;
    return ::flock(Fd, Operation);
}

int OfdLock(int Fd, struct flock* Range)
{
    if (Fails(TSystemCall::Lock)) return -1;
    return ::fcntl(Fd, F_OFD_SETLK, Range);
}

} // namespace Sys
