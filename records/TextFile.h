#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
// written through: a symbolic link's target is the file replaced, and a file
// of several names (or one in a folder that cannot be written) is
// overwritten in place, all of it at Close, which a failure part-way through
// that Close can leave damaged.
class TTextWriter {
  public:
    TTextWriter() = default;
    ~TTextWriter() { Abandon(); }
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    // Raises code 103 when the file may not be created or replaced: a
    // read-only file, or a folder that cannot be written without a writable
    // file in it, counts as such also for the superuser, as the desktop
    // treats it.
    void Rewrite(const std::string& FileName);
    void Write(std::string_view Text);
    // Text followed by CR LF.
    void WriteLine(std::string_view Text);
    void Close();

  private:
    bool OpenTemporary(const struct stat* Old);
    void OpenInPlace();
    void RemoveStaleTemporaries();
    std::string TemporaryName(int Attempt) const;
    void Flush();
    void CloseInPlace();
    void Abandon();
    [[noreturn]] void Fail(int Code);

    int Folder = -1;
    int Handle = -1;
    // Written into the file itself rather than into a new one.
    bool InPlace = false;
    // The new file has no name yet: it gets one only once it is on disk.
    bool Unnamed = false;
    std::string Name;
    std::string TempName;
    std::string Pending;
};

// The folder that holds a file, after following a symbolic link to it, and
// the file's name there. A dangling link stands for itself.
struct TFilePlace {
    std::string Folder;
    std::string Name;
};
TFilePlace PlaceOf(const std::string& FileName);

// An exclusive lock on the folder of a file, held for as long as this lives,
// so that two programs reading, changing and writing the same file take
// turns. Where the folder cannot be opened no lock is taken; the file
// operations then report what fails.
class TFolderLock {
  public:
    explicit TFolderLock(const std::string& FileName);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

  private:
    int Handle = -1;
};
