#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct stat;

// A text file read as the old Pascal run time read it: a line ends at a CR,
// with one LF after it belonging to it; the file ends at its physical end or
// at its first Ctrl-Z. Failures raise EInOutError with the system's code.
class TTextReader {
  public:
    static constexpr std::size_t MaxNumberWord = 32;

    TTextReader() = default;
    // Reads these bytes, which the caller keeps alive, instead of a file.
    explicit TTextReader(std::string_view Bytes);
    ~TTextReader() { Close(); }
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // Opens a regular file for reading: 0, or the system's code when it cannot be opened.
    int Reset(const std::string& FileName);
    // Reads from its start a file the caller has open and keeps open; 0 or the system's code.
    int Open(int Handle);
    void Close();

    bool Eof() { return !Fill(); }
    // The rest of the current line, of which at most Keep bytes are kept,
    // and moves past its end.
    std::string ReadLine(std::size_t Keep = std::string::npos);
    void SkipLine() { ReadLine(0); }
    // Skips characters 0 to 32 across lines and reads a word of at most 32
    // characters as a 32-bit whole number; 0 when the file ends first.
    std::int32_t ReadInteger();

  private:
    // Whether a character lies ahead, reading more of the file when needed.
    bool Fill();

    int Handle = -1;
    bool Owned = false;
    const char* Pos = nullptr;
    const char* End = nullptr;
    bool Exhausted = true;
    std::array<char, 4096> Buffer{};
};

// The number that a word of a text file reads as: an optional sign and
// decimal digits only, within 32 bits; raises code 106 otherwise.
std::int32_t ParseInteger(std::string_view Word);

// A text file written so that the previous one is never lost: the text goes
// to a new file beside it, which takes the old one's place only once it is
// on disk. Until Close succeeds, the old file stays as it was. A link is
// written through: a symbolic link's target is the file replaced (or made,
// when it does not exist yet). A file the new one could not stand in for
// whole (one of several names, one whose owner, group or mode the new file
// cannot take, one in a folder that cannot be written or whose file may not
// be renamed over) is overwritten in place, all of it at Close, which a
// failure part-way through that Close can leave damaged.
class TTextWriter {
  public:
    TTextWriter() = default;
    ~TTextWriter() { Abandon(); }
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    // Raises code 103 when the file may not be created or replaced: a
    // read-only file, or a folder that cannot be written without a writable
    // file in it, counts as such also for the superuser, as the desktop
    // treats it. Unless MayReplace, only a file that does not exist is
    // made, and one that exists, or appears before Close, is left alone.
    void Rewrite(const std::string& FileName, bool MayReplace = true);
    void Write(std::string_view Text);
    // Text followed by CR LF.
    void WriteLine(std::string_view Text);
    // Whether the text is now in the file: false only when a file that was
    // not to be replaced was found there.
    bool Close();

  private:
    bool OpenTemporary(const struct stat* Old);
    void OpenInPlace();
    void RemoveStaleTemporaries();
    std::string TemporaryName(int Attempt) const;
    void WriteAll();
    void CloseInPlace();
    bool Publish();
    void SyncFolder() const;
    void Abandon();
    [[noreturn]] void Fail(int Code);

    int Folder = -1;
    int Handle = -1;
    // Written into the file itself rather than into a new one.
    bool InPlace = false;
    // The new file has no name yet: it gets one only once it is on disk.
    bool Unnamed = false;
    bool MayReplace = true;
    // A file not to be replaced is there: nothing is written.
    bool Found = false;
    // An old file of the name is there, which the new one is to take the place of.
    bool Replacing = false;
    std::string Name;
    std::string TempName;
    std::string Pending;
};

// The folder that holds a file, after following symbolic links to it, and
// the file's name there. A dangling link leads to the file it would name.
struct TFilePlace {
    std::string Folder;
    std::string Name;
};
TFilePlace PlaceOf(const std::string& FileName);

// Whether a file lies on one of the kernel's own file systems (/proc, /sys
// and the like), whose files are no data of a program's: never a records
// file, never a help file.
bool OnKernelFileSystem(int Handle);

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
