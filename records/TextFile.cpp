#include "TextFile.h"

#include "EInOutError.h"
#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char CtrlZ = 26;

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
    // The links followed as the writer follows them, and no other.
    const TFilePlace place = PlaceOf(FileName);
    if (place.Error != 0) return place.Error;
    // Not blocking keeps a pipe of that name from hanging the open.
    const int fd =
        ::open(place.Path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return errno;
    if (const int code = UnreadableAs(fd); code != 0) {
        ::close(fd);
        return code;
    }
    Handle = fd;
    Owned = true;
    Pos = End = Buffer.data();
    Exhausted = false;
    Consumed = 0;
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
    Consumed = 0;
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
    // A file that grew past the bound since it was opened is refused as one that did before.
    Consumed += n;
    if (Consumed > DataFileLimit) throw EInOutError(EInOutError::FileCannotBeReplaced);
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
