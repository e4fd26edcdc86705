#include "FileSystem.h"

#include "SystemCalls.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// As many symbolic links as the system itself follows in one name.
constexpr int MaxLinks = 40;

// Whether the kernel's own rule for links in sticky folders that anyone may
// write (fs.protected_symlinks) lets this program follow the link: only one
// of the program's own user or of the folder's owner, since any other may
// have been planted there to make this program write where it points.
// 0, or the code of the refusal.
int MayFollow(const std::string& Link, const struct stat& St)
{
    const std::size_t slash = Link.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : Link.substr(0, slash);
    struct stat holder {};
    if (Sys::Stat(folder.c_str(), &holder) != 0) return errno;
    const bool openToAll = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    if (openToAll && St.st_uid != ::geteuid() && St.st_uid != holder.st_uid) return EACCES;
    return 0;
}

} // namespace

bool SameFile(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

int UnreadableAs(int Handle)
{
    struct stat st {};
    if (Sys::FStat(Handle, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) || OnKernelFileSystem(Handle)) return EINVAL;
    if (st.st_size > DataFileLimit) return EFBIG;
    // A file no one may read stays unread also by the superuser, as the writer treats it.
    if ((st.st_mode & 0444) == 0 || (::fcntl(Handle, F_GETFL) & O_ACCMODE) == O_WRONLY)
        return EACCES;
    return 0;
}

TFilePlace PlaceOf(const std::string& FileName)
{
    // Link by link rather than by realpath, which gives up at a link whose target is missing.
    std::string path = FileName;
    int error = ELOOP;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat link {};
        if (Sys::LStat(path.c_str(), &link) != 0) {
            // Only a name that is not there is no link; any other failure
            // leaves unknown what the name is.
            error = errno == ENOENT ? 0 : errno;
            break;
        }
        if (!S_ISLNK(link.st_mode)) {
            error = 0;
            break;
        }
        if (hop == MaxLinks) break;
        if (const int refused = MayFollow(path, link); refused != 0) {
            error = refused;
            break;
        }
        std::string target(std::size_t(PATH_MAX), '\0');
        const ssize_t n = Sys::ReadLink(path.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) == target.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            break;
        }
        target.resize(std::size_t(n));
        const std::size_t slash = path.rfind('/');
        // A relative target lies in the folder of the link.
        if (target.front() != '/' && slash != std::string::npos)
            target.insert(0, path, 0, slash + 1);
        path = target;
    }
    TFilePlace place;
    place.Error = error;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        place.Folder = ".";
        place.Name = path;
    } else {
        place.Folder = slash == 0 ? "/" : path.substr(0, slash);
        place.Name = path.substr(slash + 1);
    }
    return place;
}

std::string TFilePlace::Path() const
{
    return Folder + "/" + Name;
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
