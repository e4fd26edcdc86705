/*
 * Reads and writes text with CR LF line ends, where Ctrl-Z ends the input. The reader's methods
 * all draw on Fill, which keeps unread bytes between Pos and End and refills the buffer when they
 * meet. The writer collects text in Pending and sends it to a temporary file beside the target;
 * Close renames that file over the target, so until then the old contents stay in place. Rewrite
 * must come before Write, and a failure in the writer's system calls goes through Fail, which
 * discards the temporary file and throws.
 */
#include "TextFile.h"

#include "EInOutError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CtrlZ = 26;
constexpr std::size_t FlushSize = 4096;

const char* EndOfText(const char* From, const char* To)
{
    const void* z = std::memchr(From, CtrlZ, static_cast<std::size_t>(To - From));
    return z ? static_cast<const char*>(z) : To;
}

// Without the cast, bytes from 128 up would be negative where char is signed and would count as
// blanks.
bool Blank(char C)
{
    return static_cast<unsigned char>(C) <= ' ';
}

} // namespace

TTextReader::TTextReader(std::string_view Bytes)
    : Pos(Bytes.data()), End(EndOfText(Bytes.data(), Bytes.data() + Bytes.size()))
{
}

// Returns 0 or a system error code rather than throwing. Only a regular file is accepted; a
// directory gives EISDIR, anything else EINVAL. After a failure the reader stays closed and reads
// as empty.
int TTextReader::Reset(const std::string& FileName)
{
    Close();
    // Not blocking keeps a pipe of that name from hanging the open.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    const int code = ::fstat(fd, &st) != 0  ? errno
                     : S_ISDIR(st.st_mode)  ? EISDIR
                     : !S_ISREG(st.st_mode) ? EINVAL
                                            : 0;
    if (code != 0) {
        ::close(fd);
        return code;
    }
    Handle = fd;
    Pos = End = Buffer.data();
    Exhausted = false;
    return 0;
}

void TTextReader::Close()
{
    if (Handle >= 0) ::close(Handle);
    Handle = -1;
    Pos = End = nullptr;
    Exhausted = true;
}

// True means that at least one byte lies at Pos. A read error throws, while the end of the file or
// a Ctrl-Z sets Exhausted, so no later call reads past it.
bool TTextReader::Fill()
{
    if (Pos != End) return true;
    if (Exhausted) return false;
    ssize_t n;
    do {
        n = ::read(Handle, Buffer.data(), Buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw EInOutError(errno);
    Pos = Buffer.data();
    End = Pos + n;
    const char* z = EndOfText(Pos, End);
    if (n == 0 || z != End) Exhausted = true;
    End = z;
    return Pos != End;
}

// Keeps at most Keep bytes but consumes the whole line: with Keep 5 and 3 bytes held, 2 more are
// stored and the rest is skipped. Only CR ends a line; an LF without one before it stays in the
// text.
std::string TTextReader::ReadLine(std::size_t Keep)
{
    std::string line;
    while (Fill()) {
        const void* found = std::memchr(Pos, '\r', static_cast<std::size_t>(End - Pos));
        const char* stop = found ? static_cast<const char*>(found) : End;
        const std::size_t room = Keep - std::min(Keep, line.size());
        line.append(Pos, std::min(room, static_cast<std::size_t>(stop - Pos)));
        Pos = stop;
        if (found) {
            ++Pos;
            // The LF may be in the next block, so Fill runs before the look at it.
            if (Fill() && *Pos == '\n') ++Pos;
            break;
        }
    }
    return line;
}

// Gives 0 when only blanks are left, but throws on a word that is no number. The character that
// ends the word stays unread, and so does whatever exceeds MaxNumberWord.
std::int32_t TTextReader::ReadInteger()
{
    // A Ctrl-Z never lies before End, so it is never skipped as a blank.
    while (Fill() && Blank(*Pos))
        ++Pos;
    if (!Fill()) return 0;
    std::string word;
    while (word.size() < MaxNumberWord && Fill() && !Blank(*Pos))
        word += *Pos++;
    return ParseInteger(word);
}

std::int32_t ParseInteger(std::string_view Word)
{
    std::size_t i = 0;
    bool negative = false;
    if (!Word.empty() && (Word[0] == '+' || Word[0] == '-')) {
        negative = Word[0] == '-';
        i = 1;
    }
    if (i == Word.size()) throw EInOutError(EInOutError::InvalidNumericInput);
    // One above the largest positive value, as "-2147483648" is valid and "2147483648" is not.
    // Checking after each digit keeps value far from overflowing 64 bits.
    constexpr std::int64_t limit = 2147483648;
    std::int64_t value = 0;
    for (; i < Word.size(); ++i) {
        const char c = Word[i];
        if (c < '0' || c > '9') throw EInOutError(EInOutError::InvalidNumericInput);
        value = value * 10 + (c - '0');
        if (value > limit) throw EInOutError(EInOutError::InvalidNumericInput);
    }
    if (!negative && value == limit) throw EInOutError(EInOutError::InvalidNumericInput);
    return static_cast<std::int32_t>(negative ? -value : value);
}

void TTextWriter::Rewrite(const std::string& FileName)
{
    Abandon();
    const std::size_t slash = FileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : FileName.substr(0, slash);
    // The folder is held open and the names are used relative to it, so a later change of the
    // current directory cannot redirect the rename.
    Name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);

    constexpr int cannot = EInOutError::FileCannotBeReplaced;
    Folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder < 0) Fail(cannot);
    // The superuser may write anywhere; the permission bits say what the
    // owner of the desktop means.
    struct stat place {};
    if (::fstat(Folder, &place) != 0 || (place.st_mode & 0222) == 0) Fail(cannot);
    struct stat old {};
    const bool exists = ::fstatat(Folder, Name.c_str(), &old, 0) == 0;
    if (!exists && errno != ENOENT) Fail(cannot);
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                   ::faccessat(Folder, Name.c_str(), W_OK, AT_EACCESS) != 0))
        Fail(cannot);

    for (int attempt = 0; Handle < 0; ++attempt) {
        TempName = "." + Name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        // O_EXCL refuses an existing file, so no other file is overwritten; a taken name moves on
        // to the next number, up to 100. The name lies in the target's folder because a rename
        // cannot cross file systems.
        Handle = ::openat(Folder, TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Handle < 0) {
            const bool taken = errno == EEXIST;
            TempName.clear();
            if (!taken || attempt == 100) Fail(cannot);
        }
    }
    if (exists) {
        // The new file keeps the old one's mode and owner where the system lets it.
        if (::fchmod(Handle, old.st_mode & 07777) != 0) {
        }
        if (::geteuid() == 0 && ::fchown(Handle, old.st_uid, old.st_gid) != 0) {
        }
    }
}

void TTextWriter::Write(std::string_view Text)
{
    if (Handle < 0) throw EInOutError(EInOutError::FileCannotBeReplaced);
    Pending.append(Text);
    if (Pending.size() >= FlushSize) Flush();
}

void TTextWriter::WriteLine(std::string_view Text)
{
    Write(Text);
    Write("\r\n");
}

// A write may take only part of the data, so the loop goes on from done.
void TTextWriter::Flush()
{
    std::size_t done = 0;
    while (done < Pending.size()) {
        const ssize_t n = ::write(Handle, Pending.data() + done, Pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        done += static_cast<std::size_t>(n);
    }
    Pending.clear();
}

void TTextWriter::Close()
{
    if (Handle < 0) return;
    Flush();
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(Handle) != 0) Fail(errno);
    const int handle = Handle;
    // Cleared before closing, so that Abandon, reached through Fail, does not close the handle
    // twice.
    Handle = -1;
    if (::close(handle) != 0) Fail(errno);
    if (::renameat(Folder, TempName.c_str(), Folder, Name.c_str()) != 0)
        Fail(EInOutError::FileCannotBeReplaced);
    // An empty name tells Abandon that there is no temporary file left to remove.
    TempName.clear();
    // The new name is in place; some file systems cannot sync a folder, which costs nothing here.
    ::fsync(Folder);
    Abandon();
}

void TTextWriter::Abandon()
{
    if (Handle >= 0) ::close(Handle);
    if (!TempName.empty()) ::unlinkat(Folder, TempName.c_str(), 0);
    if (Folder >= 0) ::close(Folder);
    Folder = Handle = -1;
    TempName.clear();
    Pending.clear();
}

// Code is passed by value, so the calls in Abandon cannot change an errno given here.
void TTextWriter::Fail(int Code)
{
    Abandon();
    throw EInOutError(Code);
}
