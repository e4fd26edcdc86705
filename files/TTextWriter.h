#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

struct stat;

// A text file written so that the previous one is never lost: the text goes
// to a new file beside it, which takes the old one's place only once it is
// on disk. Until Close succeeds, the old file stays as it was. A link is
// written through: a symbolic link's target is the file replaced (or made,
// when it does not exist yet), unless the kernel's rule for sticky folders
// open to all would not follow it. A file the new one could not stand in
// for whole (one of several names, one whose owner, group, mode or extended
// attributes, such as an access control list, the new file cannot take, one
// in a folder that cannot be written or whose file may not be renamed over)
// is overwritten in place, all of it at Close: the room for the new text is
// taken before the first old byte is touched, so that a full disk leaves the
// old text whole, and a failure part-way puts the old text back where the
// file can be read.
class TTextWriter {
  public:
    TTextWriter() = default;
    ~TTextWriter() { Abandon(); }
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    // Raises code 103 when the file may not be created or replaced: a
    // read-only file, or a folder that cannot be written without a writable
    // file in it, counts as such also for the superuser, as the desktop
    // treats it. Unless MayReplace, only a file that does not exist is
    // made, and one that exists, or appears before Close, is left alone.
    void Rewrite(const std::string& FileName, bool MayReplace = true);
    void Write(std::string_view Text);
    // Text followed by CR LF.
    void WriteLine(std::string_view Text);
    // Whether the text is now in the file: false only when a file that was
    // not to be replaced was found there.
    bool Close();

  private:
    bool OpenTemporary(const struct stat* Old);
    bool CopyAttributes() const;
    void OpenInPlace();
    void RemoveStaleTemporaries();
    std::string TemporaryName(int Attempt) const;
    // 0, or the code of the failure.
    int WriteAt(off_t Offset, std::string_view Text) const;
    void CloseInPlace();
    bool Publish();
    void SyncFolder() const;
    void Abandon();
    [[noreturn]] void Fail(int Code);

    int Folder = -1;
    int Handle = -1;
    // Written into the file itself rather than into a new one.
    bool InPlace = false;
    // The new file has no name yet: it gets one only once it is on disk.
    bool Unnamed = false;
    bool MayReplace = true;
    // A file not to be replaced is there: nothing is written.
    bool Found = false;
    // An old file of the name is there, which the new one is to take the place of.
    bool Replacing = false;
    std::string FolderPath;
    std::string Name;
    std::string TempName;
    std::string Pending;
};
