#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A text file read as the old Pascal run time read it: a line ends at a CR,
// with one LF after it belonging to it; the file ends at its physical end or
// at its first Ctrl-Z. Failures raise EInOutError with the system's code.
class TTextReader {
  public:
    static constexpr std::size_t MaxNumberWord = 32;

    TTextReader() = default;
    // Reads these bytes, which the caller keeps alive, instead of a file.
    explicit TTextReader(std::string_view Bytes);
    ~TTextReader() { Close(); }
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // Opens a regular file for reading: 0, or the system's code when it
    // cannot be opened. A file larger than DataFileLimit is not opened, and
    // one that grows past it while read raises code 103 when it does.
    int Reset(const std::string& FileName);
    // Reads from its start a file the caller has open and keeps open; 0 or the system's code.
    int Open(int Handle);
    void Close();

    bool Eof() { return !Fill(); }
    // The rest of the current line, of which at most Keep bytes are kept,
    // and moves past its end.
    std::string ReadLine(std::size_t Keep = std::string::npos);
    void SkipLine() { ReadLine(0); }
    // Skips characters 0 to 32 across lines and reads a word of at most 32
    // characters as a 32-bit whole number; 0 when the file ends first.
    std::int32_t ReadInteger();

  private:
    // Whether a character lies ahead, reading more of the file when needed.
    bool Fill();

    int Handle = -1;
    bool Owned = false;
    const char* Pos = nullptr;
    const char* End = nullptr;
    bool Exhausted = true;
    // Bytes read from the file so far.
    long long Consumed = 0;
    std::array<char, 4096> Buffer{};
};

// The number that a word of a text file reads as: an optional sign and
// decimal digits only, within 32 bits; raises code 106 otherwise.
std::int32_t ParseInteger(std::string_view Word);
