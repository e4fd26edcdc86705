#include "TTextWriter.h"

#include "EInOutError.h"
#include "FileSystem.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

using TAttributeNames = std::vector<std::string>;

// The names a listing call gives, none where the file system keeps no
// extended attributes; nothing when they cannot be listed.
std::optional<TAttributeNames>
AttributeNames(const std::function<ssize_t(char*, std::size_t)>& List)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = List(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return TAttributeNames{};
            return std::nullopt;
        }
        std::string buffer(std::size_t(size), '\0');
        const ssize_t n = size == 0 ? 0 : List(buffer.data(), buffer.size());
        // Grown meanwhile: asked again.
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) return std::nullopt;
        buffer.resize(std::size_t(n));
        TAttributeNames names;
        for (std::size_t at = 0; at < buffer.size();) {
            const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
            if (end > at) names.push_back(buffer.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
    return std::nullopt;
}

} // namespace

void TTextWriter::Rewrite(const std::string& FileName, bool Replace)
{
    Abandon();
    IgnoreFileSizeSignal();
    MayReplace = Replace;
    const TFilePlace place = PlaceOf(FileName);
    Name = place.Name;
    FolderPath = place.Folder;

    constexpr int cannot = EInOutError::FileCannotBeReplaced;
    // A link not to be followed, or a name that could not be looked at, is
    // a file that cannot be opened.
    if (place.Error != 0) Fail(cannot);
    // A folder passed through needs no reading to save a file in it.
    Folder = Sys::Open(place.Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Folder < 0 || Name.empty()) Fail(cannot);
    // The superuser may write anywhere; the permission bits say what the
    // owner of the desktop means.
    struct stat folder {};
    if (Sys::FStat(Folder, &folder) != 0 || OnKernelFileSystem(Folder)) Fail(cannot);
    struct stat old {};
    const bool exists = Sys::FStatAt(Folder, Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) Fail(cannot);
    // The links were followed to here: one now is a name changed meanwhile.
    if (exists && S_ISLNK(old.st_mode)) Fail(cannot);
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
        Handle = Sys::OpenAt(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        Unnamed = Handle >= 0;
    }
#endif
    for (int attempt = 0; Handle < 0; ++attempt) {
        TempName = TemporaryName(attempt);
        Handle =
            Sys::OpenAt(Folder, TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Handle < 0) {
            const bool taken = errno == EEXIST;
            TempName.clear();
            if (!taken || attempt == 100) return false;
        }
    }
    if (!Old) return true;
    // The new file takes the mode, owner, group and extended attributes of
    // the one it replaces where the system lets it; where it cannot, a
    // shared file would change hands, so the old one is written in place
    // instead. The owner first: changing it may clear the set-id bits of
    // the mode; the attributes last, since an access control list sets the
    // group's bits of the mode.
    if (::geteuid() == 0)
        std::ignore = Sys::FChown(Handle, Old->st_uid, Old->st_gid);
    else
        std::ignore = Sys::FChown(Handle, static_cast<uid_t>(-1), Old->st_gid);
    std::ignore = Sys::FChmod(Handle, Old->st_mode & 07777);
    struct stat made {};
    if (CopyAttributes() && Sys::FStat(Handle, &made) == 0 && made.st_uid == Old->st_uid &&
        made.st_gid == Old->st_gid && (made.st_mode & 07777) == (Old->st_mode & 07777))
        return true;
    ::close(std::exchange(Handle, -1));
    if (!TempName.empty()) ::unlinkat(Folder, TempName.c_str(), 0);
    TempName.clear();
    Unnamed = false;
    return false;
}

bool TTextWriter::CopyAttributes() const
{
    const std::string old = FolderPath + "/" + Name;
    const auto names = AttributeNames(
        [&](char* List, std::size_t Size) { return Sys::LListXattr(old.c_str(), List, Size); });
    if (!names) return false;
    for (const std::string& name : *names) {
        const ssize_t size = Sys::LGetXattr(old.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::string value(std::size_t(size), '\0');
        const ssize_t n = Sys::LGetXattr(old.c_str(), name.c_str(), value.data(), value.size());
        if (n != size) return false;
        // One the new file has already, such as its security label, needs
        // no setting, which may be refused to a player.
        std::string same(value.size(), '\0');
        if (Sys::FGetXattr(Handle, name.c_str(), same.data(), same.size()) == size && same == value)
            continue;
        if (Sys::FSetXattr(Handle, name.c_str(), value.data(), value.size()) != 0) return false;
    }
    // The folder's default access control list gives a new file one of its own.
    const auto made = AttributeNames(
        [&](char* List, std::size_t Size) { return Sys::FListXattr(Handle, List, Size); });
    if (!made) return false;
    for (const std::string& name : *made)
        if (std::find(names->begin(), names->end(), name) == names->end() &&
            Sys::FRemoveXattr(Handle, name.c_str()) != 0)
            return false;
    return true;
}

void TTextWriter::OpenInPlace()
{
    // For reading too where it may be, so that the old text can be put back.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    Handle = Sys::OpenAt(Folder, Name.c_str(), O_RDWR | flags);
    if (Handle < 0 && errno == EACCES) Handle = Sys::OpenAt(Folder, Name.c_str(), O_WRONLY | flags);
    struct stat st {};
    if (Handle < 0 || Sys::FStat(Handle, &st) != 0 || !S_ISREG(st.st_mode))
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

int TTextWriter::WriteAt(off_t Offset, std::string_view Text) const
{
    std::size_t done = 0;
    while (done < Text.size()) {
        const ssize_t n = Sys::PWrite(Handle, Text.data() + done, Text.size() - done,
                                      Offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write of nothing would be asked again for ever.
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void TTextWriter::CloseInPlace()
{
    // A text the size limit cannot take fails before any of it overwrites the old.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        Pending.size() > limit.rlim_cur)
        Fail(EFBIG);
    struct stat st {};
    if (Sys::FStat(Handle, &st) != 0) Fail(errno);
    const off_t oldSize = st.st_size;
    const auto newSize = static_cast<off_t>(Pending.size());

    // The old text, to be put back should the new one fail part-way; a file
    // that may not be read, or is too large for it, is written without.
    std::string old;
    bool restorable = oldSize <= DataFileLimit;
    if (restorable) {
        old.resize(std::size_t(oldSize));
        std::size_t done = 0;
        while (restorable && done < old.size()) {
            const ssize_t n = Sys::PRead(Handle, old.data() + done, old.size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            restorable = n > 0;
            if (n > 0) done += std::size_t(n);
        }
    }

    // The room for the new text first, so that a full disk finds the old
    // text untouched; where the file system cannot reserve it, the new text
    // written past the old end takes it, and is cut off again when that fails.
    if (Sys::FAllocate(Handle, FALLOC_FL_KEEP_SIZE, 0, std::max<off_t>(newSize, 1)) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS) Fail(errno);
        if (const int code = WriteAt(oldSize, Pending); code != 0) {
            std::ignore = Sys::FTruncate(Handle, oldSize);
            Fail(code);
        }
    }
    // The new text over the old from its start, and only then the rest cut off.
    int code = WriteAt(0, Pending);
    if (code == 0 && Sys::FTruncate(Handle, newSize) != 0) code = errno;
    if (code == 0 && Sys::FSync(Handle) != 0) code = errno;
    if (code != 0) {
        if (restorable && WriteAt(0, old) == 0 && Sys::FTruncate(Handle, oldSize) == 0)
            std::ignore = Sys::FSync(Handle);
        Fail(code);
    }
    // The text is on disk, as the sync said: a failing close loses none of it.
    std::ignore = Sys::Close(std::exchange(Handle, -1));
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
    if (const int code = WriteAt(0, Pending); code != 0) Fail(code);
    if (Sys::FSync(Handle) != 0) Fail(errno);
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
            if (Sys::LinkAt(AT_FDCWD, self.c_str(), Folder, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (Sys::Close(std::exchange(Handle, -1)) != 0) Fail(errno);
                return true;
            }
            if (errno == EEXIST) return false;
            Fail(cannot);
        }
        for (int attempt = 0; TempName.empty(); ++attempt) {
            TempName = TemporaryName(attempt);
            if (Sys::LinkAt(AT_FDCWD, self.c_str(), Folder, TempName.c_str(), AT_SYMLINK_FOLLOW) ==
                0)
                break;
            const bool taken = errno == EEXIST;
            TempName.clear();
            if (!taken || attempt == 100) Fail(cannot);
        }
    }
    const int handle = std::exchange(Handle, -1);
    if (Sys::Close(handle) != 0) Fail(errno);
    if (!MayReplace) {
        // A file that appeared meanwhile must stay: never a plain rename.
        if (Sys::RenameAt(Folder, TempName.c_str(), Folder, Name.c_str(), RENAME_NOREPLACE) == 0) {
            TempName.clear();
            return true;
        }
        if (errno == EEXIST) return false;
        if (Sys::LinkAt(Folder, TempName.c_str(), Folder, Name.c_str(), 0) == 0) return true;
        if (errno == EEXIST) return false;
        Fail(cannot);
    }
    if (Sys::RenameAt(Folder, TempName.c_str(), Folder, Name.c_str()) == 0) {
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
    std::ignore = Sys::FSync(folder);
    ::close(folder);
}

void TTextWriter::Abandon()
{
    if (Handle >= 0) ::close(Handle);
    if (!TempName.empty()) ::unlinkat(Folder, TempName.c_str(), 0);
    if (Folder >= 0) ::close(Folder);
    Folder = Handle = -1;
    FolderPath.clear();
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
