#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

struct flock;
struct stat;

// The system calls the lock and the writer make, each of a kind, so that a
// test can fail any one of them with any error, as a file system may.
enum class TSystemCall {
    Open,
    // An open that makes a file without a name (O_TMPFILE).
    OpenUnnamed,
    Stat,
    ReadLink,
    Read,
    Write,
    Allocate,
    Truncate,
    Sync,
    Close,
    Rename,
    Link,
    Unlink,
    Own,
    Attributes,
    Lock,
};

const char* NameOf(TSystemCall Call);

// What a call is to do: fail with Error, or (Error 0) run; a read or a
// write then moves at most Limit bytes.
struct TCallFault {
    int Error = 0;
    std::size_t Limit = SIZE_MAX;
};

// Asked before every call below; empty, every call simply runs. Tests set
// it, one thread at a time; the game never does.
using TCallHook = std::function<TCallFault(TSystemCall)>;
void SetSystemCallHook(TCallHook Hook);

// The calls of <unistd.h>, <fcntl.h> and friends, through the hook.
namespace Sys {
int Open(const char* Path, int Flags, mode_t Mode = 0);
int OpenAt(int Folder, const char* Path, int Flags, mode_t Mode = 0);
int Stat(const char* Path, struct stat* St);
int LStat(const char* Path, struct stat* St);
int FStat(int Fd, struct stat* St);
int FStatAt(int Folder, const char* Path, struct stat* St, int Flags);
ssize_t ReadLink(const char* Path, char* Buffer, std::size_t Size);
ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset);
ssize_t PWrite(int Fd, const void* Buffer, std::size_t Count, off_t Offset);
int FAllocate(int Fd, int Mode, off_t Offset, off_t Length);
int FTruncate(int Fd, off_t Length);
int FSync(int Fd);
int Close(int Fd);
int RenameAt(int From, const char* Old, int To, const char* New, unsigned Flags = 0);
int LinkAt(int From, const char* Old, int To, const char* New, int Flags);
int UnlinkAt(int Folder, const char* Path);
int FChown(int Fd, uid_t User, gid_t Group);
int FChmod(int Fd, mode_t Mode);
// The extended attributes of a file by its path (a link not followed), or of an open file.
ssize_t LListXattr(const char* Path, char* List, std::size_t Size);
ssize_t LGetXattr(const char* Path, const char* Name, void* Value, std::size_t Size);
ssize_t FListXattr(int Fd, char* List, std::size_t Size);
ssize_t FGetXattr(int Fd, const char* Name, void* Value, std::size_t Size);
int FSetXattr(int Fd, const char* Name, const void* Value, std::size_t Size);
int FRemoveXattr(int Fd, const char* Name);
int Flock(int Fd, int Operation);
int OfdLock(int Fd, struct flock* Range);
} // namespace Sys
