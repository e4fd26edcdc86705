#include "FileSystem.h"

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

} // namespace

bool SameFile(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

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
