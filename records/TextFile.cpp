#include "TextFile.h"

#include "EInOutError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

bool Blank(char C)
{
    return static_cast<unsigned char>(C) <= ' ';
}

} // namespace

TTextReader::TTextReader(std::string_view Bytes)
    : Pos(Bytes.data()), End(EndOfText(Bytes.data(), Bytes.data() + Bytes.size()))
{
}

int TTextReader::Reset(const std::string& FileName)
{
    Close();
    // Not blocking keeps a pipe of that name from hanging the open.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    // A file no one may read stays unread also by the superuser, as the writer treats it.
    const int code = ::fstat(fd, &st) != 0      ? errno
                     : S_ISDIR(st.st_mode)      ? EISDIR
                     : !S_ISREG(st.st_mode)     ? EINVAL
                     : (st.st_mode & 0444) == 0 ? EACCES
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
            if (Fill() && *Pos == '\n') ++Pos;
            break;
        }
    }
    return line;
}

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

TFilePlace PlaceOf(const std::string& FileName)
{
    std::string path = FileName;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* target = ::realpath(path.c_str(), nullptr)) {
            path = target;
            std::free(target);
        }
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

TFolderLock::TFolderLock(const std::string& FileName)
{
    Handle = ::open(PlaceOf(FileName).Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0) return;
    while (::flock(Handle, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(Handle);
        Handle = -1;
        return;
    }
}

TFolderLock::~TFolderLock()
{
    // Closing the folder gives the lock up.
    if (Handle >= 0) ::close(Handle);
}

void TTextWriter::Rewrite(const std::string& FileName)
{
    Abandon();
    const TFilePlace place = PlaceOf(FileName);
    Name = place.Name;

    constexpr int cannot = EInOutError::FileCannotBeReplaced;
    Folder = ::open(place.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder < 0) Fail(cannot);
    // The superuser may write anywhere; the permission bits say what the
    // owner of the desktop means.
    struct stat folder {};
    if (::fstat(Folder, &folder) != 0) Fail(cannot);
    struct stat old {};
    const bool exists = ::fstatat(Folder, Name.c_str(), &old, 0) == 0;
    if (!exists && errno != ENOENT) Fail(cannot);
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                   ::faccessat(Folder, Name.c_str(), W_OK, AT_EACCESS) != 0))
        Fail(cannot);

    // Replacing a file of several names would split it from its other names.
    if (exists && old.st_nlink > 1) return OpenInPlace();
    if ((folder.st_mode & 0222) != 0) {
        RemoveStaleTemporaries();
        if (OpenTemporary(exists ? &old : nullptr)) return;
    }
    if (exists) return OpenInPlace();
    Fail(cannot);
}

std::string TTextWriter::TemporaryName(int Attempt) const
{
    return "." + Name + "." + std::to_string(::getpid()) + "." + std::to_string(Attempt);
}

bool TTextWriter::OpenTemporary(const struct stat* Old)
{
#ifdef O_TMPFILE
    // Linking the unnamed file to a name later goes through /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        Handle = ::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        Unnamed = Handle >= 0;
    }
#endif
    for (int attempt = 0; Handle < 0; ++attempt) {
        TempName = TemporaryName(attempt);
        Handle = ::openat(Folder, TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Handle < 0) {
            const bool taken = errno == EEXIST;
            TempName.clear();
            if (!taken || attempt == 100) return false;
        }
    }
    if (Old) {
        // The new file takes the mode and owner of the one it replaces where
        // the system lets it; otherwise it keeps those it was created with.
        std::ignore = ::fchmod(Handle, Old->st_mode & 07777);
        if (::geteuid() == 0) std::ignore = ::fchown(Handle, Old->st_uid, Old->st_gid);
    }
    return true;
}

void TTextWriter::OpenInPlace()
{
    Handle = ::openat(Folder, Name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (Handle < 0 || ::fstat(Handle, &st) != 0 || !S_ISREG(st.st_mode))
        Fail(EInOutError::FileCannotBeReplaced);
    InPlace = true;
}

// A save killed between creating its named new file and renaming it leaves
// that file behind; its name tells the process, which, gone, will not come back for it.
void TTextWriter::RemoveStaleTemporaries()
{
    const int folder = ::dup(Folder);
    if (folder < 0) return;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    const std::string prefix = "." + Name + ".";
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        const std::string_view pid = rest.substr(0, dot);
        const std::string_view attempt = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
        const auto digits = [](std::string_view Text) {
            return !Text.empty() && Text.size() < 10 &&
                   std::all_of(Text.begin(), Text.end(),
                               [](char C) { return C >= '0' && C <= '9'; });
        };
        if (!digits(pid) || !digits(attempt)) continue;
        const pid_t owner = static_cast<pid_t>(std::stol(std::string(pid)));
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(Folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

void TTextWriter::Write(std::string_view Text)
{
    if (Handle < 0) throw EInOutError(EInOutError::FileCannotBeReplaced);
    Pending.append(Text);
    // In place, nothing is written before Close, so that an abandoned save leaves the file whole.
    if (!InPlace && Pending.size() >= FlushSize) Flush();
}

void TTextWriter::WriteLine(std::string_view Text)
{
    Write(Text);
    Write("\r\n");
}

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

void TTextWriter::CloseInPlace()
{
    // The new text over the old from its start, and only then the old text's rest cut off.
    if (::lseek(Handle, 0, SEEK_SET) != 0) Fail(errno);
    const auto size = static_cast<off_t>(Pending.size());
    Flush();
    if (::ftruncate(Handle, size) != 0) Fail(errno);
    if (::fsync(Handle) != 0) Fail(errno);
    const int handle = std::exchange(Handle, -1);
    if (::close(handle) != 0) Fail(errno);
    Abandon();
}

void TTextWriter::Close()
{
    if (Handle < 0) return;
    if (InPlace) return CloseInPlace();
    Flush();
    if (::fsync(Handle) != 0) Fail(errno);
    if (Unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(Handle);
        for (int attempt = 0; TempName.empty(); ++attempt) {
            TempName = TemporaryName(attempt);
            if (::linkat(AT_FDCWD, self.c_str(), Folder, TempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const bool taken = errno == EEXIST;
            TempName.clear();
            if (!taken || attempt == 100) Fail(EInOutError::FileCannotBeReplaced);
        }
    }
    const int handle = std::exchange(Handle, -1);
    if (::close(handle) != 0) Fail(errno);
    if (::renameat(Folder, TempName.c_str(), Folder, Name.c_str()) != 0)
        Fail(EInOutError::FileCannotBeReplaced);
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
    InPlace = Unnamed = false;
    TempName.clear();
    Pending.clear();
}

void TTextWriter::Fail(int Code)
{
    Abandon();
    throw EInOutError(Code);
}
