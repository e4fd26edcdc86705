#include "TextFile.h"

#include "EInOutError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr char CtrlZ = 26;
// As many symbolic links as the system itself follows in one name.
constexpr int MaxLinks = 40;

const char* EndOfText(const char* From, const char* To)
{
    const void* z = std::memchr(From, CtrlZ, static_cast<std::size_t>(To - From));
    return z ? static_cast<const char*>(z) : To;
}

bool Blank(char C)
{
    return static_cast<unsigned char>(C) <= ' ';
}

bool SameFile(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// What keeps an open file from being read as a text file of data: 0, or the code.
int UnreadableAs(int Handle)
{
    struct stat st {};
    if (::fstat(Handle, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) || OnKernelFileSystem(Handle)) return EINVAL;
    // A file no one may read stays unread also by the superuser, as the writer treats it.
    if ((st.st_mode & 0444) == 0 || (::fcntl(Handle, F_GETFL) & O_ACCMODE) == O_WRONLY)
        return EACCES;
    return 0;
}

// Past a file size limit a write fails with its code instead of the signal ending the program.
void IgnoreFileSizeSignal()
{
    static const bool ignored = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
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
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    if (const int code = UnreadableAs(fd); code != 0) {
        ::close(fd);
        return code;
    }
    Handle = fd;
    Owned = true;
    Pos = End = Buffer.data();
    Exhausted = false;
    return 0;
}

int TTextReader::Open(int FileHandle)
{
    Close();
    if (const int code = UnreadableAs(FileHandle); code != 0) return code;
    if (::lseek(FileHandle, 0, SEEK_SET) != 0) return errno;
    Handle = FileHandle;
    Owned = false;
    Pos = End = Buffer.data();
    Exhausted = false;
    return 0;
}

void TTextReader::Close()
{
    if (Handle >= 0 && Owned) ::close(Handle);
    Handle = -1;
    Owned = false;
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
    // Link by link rather than by realpath, which gives up at a link whose target is missing.
    std::string path = FileName;
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        std::string target(std::size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) == target.size()) break;
        target.resize(std::size_t(n));
        const std::size_t slash = path.rfind('/');
        // A relative target lies in the folder of the link.
        if (target.front() != '/' && slash != std::string::npos)
            target.insert(0, path, 0, slash + 1);
        path = target;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool OnKernelFileSystem(int Handle)
{
    struct statfs fs {};
    if (::fstatfs(Handle, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case 0x62656570: // configfs, which the system's headers do not name
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case NSFS_MAGIC: return true;
    default: return false;
    }
}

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
    if (Fd >= 0) ::close(Fd);
}

bool TFileLock::TryOnce(const std::string& FileName, bool Exclusive)
{
    const char* name = FileName.c_str();
    struct stat st {};
    if (::stat(name, &st) != 0) {
        NoFile = errno == ENOENT;
        return true;
    }
    // Only a regular file is opened: opening a device may do something.
    if (!S_ISREG(st.st_mode)) return true;
    constexpr int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // For writing where it may be, since some network file systems lock
    // exclusively only a file open for writing.
    int fd = ::open(name, O_RDWR | flags);
    if (fd < 0 && errno != ENOENT) fd = ::open(name, O_RDONLY | flags);
    if (fd < 0 && errno != ENOENT) fd = ::open(name, O_WRONLY | flags);
    if (fd < 0) {
        // Gone meanwhile: looked at again. A file that no one may open
        // cannot be read or replaced either, so it needs no lock.
        if (errno == ENOENT) return false;
        if (errno == EACCES || errno == EPERM) return true;
        throw EInOutError(EInOutError::FileCannotBeReplaced);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || OnKernelFileSystem(fd)) {
        ::close(fd);
        return true;
    }

    bool held = false;
    int result;
    do {
        result = ::flock(fd, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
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
            result = ::fcntl(fd, F_OFD_SETLK, &range);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            held = true;
        } else if (errno != EAGAIN && errno != EACCES) {
            ::close(fd);
            throw EInOutError(EInOutError::FileInUse);
        }
    }
    if (!held) {
        ::close(fd);
        return false;
    }
    // The file may have been replaced while this program waited for it.
    struct stat now {};
    if (::stat(name, &now) != 0 || !SameFile(now, opened)) {
        ::close(fd);
        return false;
    }
    Fd = fd;
    return true;
}

void TTextWriter::Rewrite(const std::string& FileName, bool Replace)
{
    Abandon();
    IgnoreFileSizeSignal();
    MayReplace = Replace;
    const TFilePlace place = PlaceOf(FileName);
    Name = place.Name;

    constexpr int cannot = EInOutError::FileCannotBeReplaced;
    // A folder passed through needs no reading to save a file in it.
    Folder = ::open(place.Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Folder < 0 || Name.empty()) Fail(cannot);
    // The superuser may write anywhere; the permission bits say what the
    // owner of the desktop means.
    struct stat folder {};
    if (::fstat(Folder, &folder) != 0 || OnKernelFileSystem(Folder)) Fail(cannot);
    struct stat old {};
    const bool exists = ::fstatat(Folder, Name.c_str(), &old, 0) == 0;
    if (!exists && errno != ENOENT) Fail(cannot);
    if (exists && !MayReplace) {
        Found = true;
        return;
    }
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                   ::faccessat(Folder, Name.c_str(), W_OK, AT_EACCESS) != 0))
        Fail(cannot);
    Replacing = exists;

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
    if (!Old) return true;
    // The new file takes the mode, owner and group of the one it replaces
    // where the system lets it; where it cannot, a shared file would change
    // hands, so the old one is written in place instead.
    // The owner first: changing it may clear the set-id bits of the mode.
    if (::geteuid() == 0)
        std::ignore = ::fchown(Handle, Old->st_uid, Old->st_gid);
    else
        std::ignore = ::fchown(Handle, static_cast<uid_t>(-1), Old->st_gid);
    std::ignore = ::fchmod(Handle, Old->st_mode & 07777);
    struct stat made {};
    if (::fstat(Handle, &made) == 0 && made.st_uid == Old->st_uid && made.st_gid == Old->st_gid &&
        (made.st_mode & 07777) == (Old->st_mode & 07777))
        return true;
    ::close(std::exchange(Handle, -1));
    if (!TempName.empty()) ::unlinkat(Folder, TempName.c_str(), 0);
    TempName.clear();
    Unnamed = false;
    return false;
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
    // A folder that may not be read keeps its list to itself.
    const int folder = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    if (Handle < 0 && !Found) throw EInOutError(EInOutError::FileCannotBeReplaced);
    // Nothing is written before Close, so that an abandoned save leaves the file whole.
    Pending.append(Text);
}

void TTextWriter::WriteLine(std::string_view Text)
{
    Write(Text);
    Write("\r\n");
}

void TTextWriter::WriteAll()
{
    std::size_t done = 0;
    while (done < Pending.size()) {
        const ssize_t n = ::write(Handle, Pending.data() + done, Pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        done += static_cast<std::size_t>(n);
    }
}

void TTextWriter::CloseInPlace()
{
    // A text the size limit cannot take fails before any of it overwrites the old.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        Pending.size() > limit.rlim_cur)
        Fail(EFBIG);
    // The new text over the old from its start, and only then the old text's rest cut off.
    if (::lseek(Handle, 0, SEEK_SET) != 0) Fail(errno);
    WriteAll();
    if (::ftruncate(Handle, static_cast<off_t>(Pending.size())) != 0) Fail(errno);
    if (::fsync(Handle) != 0) Fail(errno);
    const int handle = std::exchange(Handle, -1);
    if (::close(handle) != 0) Fail(errno);
    Abandon();
}

bool TTextWriter::Close()
{
    if (Found) {
        Abandon();
        return false;
    }
    if (Handle < 0) return true;
    if (InPlace) {
        CloseInPlace();
        return true;
    }
    WriteAll();
    if (::fsync(Handle) != 0) Fail(errno);
    if (!Publish()) {
        Abandon();
        return false;
    }
    if (!InPlace) {
        SyncFolder();
        Abandon();
        return true;
    }
    CloseInPlace();
    return true;
}

// Gives the new file the file's name: false when a file not to be replaced
// took the name meanwhile. Where the folder forbids renaming over the old
// file, switches to writing it in place.
bool TTextWriter::Publish()
{
    constexpr int cannot = EInOutError::FileCannotBeReplaced;
    if (Unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(Handle);
        if (!MayReplace) {
            if (::linkat(AT_FDCWD, self.c_str(), Folder, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (::close(std::exchange(Handle, -1)) != 0) Fail(errno);
                return true;
            }
            if (errno == EEXIST) return false;
            Fail(cannot);
        }
        for (int attempt = 0; TempName.empty(); ++attempt) {
            TempName = TemporaryName(attempt);
            if (::linkat(AT_FDCWD, self.c_str(), Folder, TempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const bool taken = errno == EEXIST;
            TempName.clear();
            if (!taken || attempt == 100) Fail(cannot);
        }
    }
    const int handle = std::exchange(Handle, -1);
    if (::close(handle) != 0) Fail(errno);
    if (!MayReplace) {
        // A file that appeared meanwhile must stay: never a plain rename.
        if (::renameat2(Folder, TempName.c_str(), Folder, Name.c_str(), RENAME_NOREPLACE) == 0) {
            TempName.clear();
            return true;
        }
        if (errno == EEXIST) return false;
        if (::linkat(Folder, TempName.c_str(), Folder, Name.c_str(), 0) == 0) return true;
        if (errno == EEXIST) return false;
        Fail(cannot);
    }
    if (::renameat(Folder, TempName.c_str(), Folder, Name.c_str()) == 0) {
        TempName.clear();
        return true;
    }
    // A folder of sticky mode lets only the file's owner rename over it.
    if (!Replacing || (errno != EPERM && errno != EACCES)) Fail(cannot);
    ::unlinkat(Folder, TempName.c_str(), 0);
    TempName.clear();
    OpenInPlace();
    return true;
}

void TTextWriter::SyncFolder() const
{
    // Some file systems cannot sync a folder, and one that may not be read
    // cannot be opened for it; that costs nothing here.
    const int folder = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

void TTextWriter::Abandon()
{
    if (Handle >= 0) ::close(Handle);
    if (!TempName.empty()) ::unlinkat(Folder, TempName.c_str(), 0);
    if (Folder >= 0) ::close(Folder);
    Folder = Handle = -1;
    InPlace = Unnamed = Found = Replacing = false;
    MayReplace = true;
    TempName.clear();
    Pending.clear();
}

void TTextWriter::Fail(int Code)
{
    Abandon();
    throw EInOutError(Code);
}
