#pragma once

#include <functional>
#include <string>

// Called while a lock is waited for, to let the program go on answering for
// about that many milliseconds; empty, the waiting thread sleeps.
using TLockWait = std::function<void(int Milliseconds)>;

// A lock on a file itself, held for as long as this lives, so that programs
// reading, changing and writing the same file take turns, whatever name
// each reaches it by. A file replaced by renaming while a program waited
// is locked afresh by its new name. Where the file cannot be locked the
// system's way (flock), a lock of the file's open description (fcntl) is
// taken. Raises EInOutError FileInUse when another program holds the lock
// for longer than Patience, or no lock can be had at all, and code 103 when
// the file is there but cannot be opened for want of a descriptor or memory.
class TFileLock {
  public:
    static constexpr int Patience = 3000; // milliseconds

    TFileLock(const std::string& FileName, bool Exclusive, const TLockWait& Wait = {});
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // The locked file, open for reading where it may be read; -1 when no
    // file is locked: when there is none (Missing), or what has the name
    // is no regular file of data or cannot be opened, so that nothing of it
    // can be read.
    int Handle() const { return Fd; }
    bool Missing() const { return NoFile; }

  private:
    // Whether the lock is settled, held or not needed; false while another program holds it.
    bool TryOnce(const std::string& FileName, bool Exclusive);

    int Fd = -1;
    bool NoFile = false;
};
