#include "TTextWriter.h"

#include "EInOutError.h"
#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
