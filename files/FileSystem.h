#pragma once

#include <string>

#include <sys/types.h>

struct stat;

// No data file of this program comes near it; a larger one is refused
// unread, so that a huge (or sparse) file cannot keep the game waiting.
inline constexpr off_t DataFileLimit = off_t(16) << 20;

// Whether two stats name one file.
bool SameFile(const struct stat& A, const struct stat& B);

// What keeps an open file from being read as a file of data: 0, or the code.
// A file larger than DataFileLimit is none either.
int UnreadableAs(int Handle);

// The folder that holds a file, after following symbolic links to it, and
// the file's name there. A dangling link leads to the file it would name.
// Error is 0, or the code of what kept the links from being followed: a
// name that could not be looked at (other than one not there), too many
// links, or a link in a sticky folder open to all that neither this
// program's user nor the folder's owner made, which is never followed.
struct TFilePlace {
    std::string Folder;
    std::string Name;
    int Error = 0;

    std::string Path() const;
};
TFilePlace PlaceOf(const std::string& FileName);

// Whether a file lies on one of the kernel's own file systems (/proc, /sys
// and the like), whose files are no data of a program's: never a records
// file, never a help file.
bool OnKernelFileSystem(int Handle);
