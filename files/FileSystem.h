#pragma once

#include <string>

struct stat;

// Whether two stats name one file.
bool SameFile(const struct stat& A, const struct stat& B);

// What keeps an open file from being read as a file of data: 0, or the code.
int UnreadableAs(int Handle);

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
