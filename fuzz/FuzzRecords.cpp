// The records reader fed any bytes: read straight from the bytes, read from a
// file holding them, and read by the rules written out once more here, the
// three must agree; what was read must save and load back unchanged.
#include "EInOutError.h"
#include "TPlayerList.h"
#include "TextFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

using TPlayers = decltype(TPlayerList::Players);

struct TOutcome {
    TPlayers Players;
    std::optional<int> Error; // the code of the EInOutError raised, if any
    // The entry whose score word was bad; what its Score holds then is the reader's choice.
    int ErrorRank = 0;
};

[[noreturn]] void Fail(const char* What, int Rank = 0)
{
    std::fprintf(stderr, "records reader: %s (rank %d)\n", What, Rank);
    std::abort();
}

// The reading rules, as plainly as they can be put.
TOutcome ReadByTheRules(std::string_view Bytes)
{
    TOutcome outcome;
    const std::size_t ctrlZ = Bytes.find('\x1a');
    const std::string_view text = Bytes.substr(0, ctrlZ);
    std::size_t pos = 0;
    auto skipLine = [&] {
        const std::size_t cr = text.find('\r', pos);
        pos = cr == std::string_view::npos ? text.size() : cr + 1;
        if (cr != std::string_view::npos && pos < text.size() && text[pos] == '\n') ++pos;
    };
    for (int k = 1; k <= TPlayerList::PlayerCount; ++k) {
        TPlayer& player = outcome.Players[static_cast<std::size_t>(k - 1)];
        if (pos == text.size()) {
            player = DefaultPlayer;
            continue;
        }
        const std::size_t cr = text.find('\r', pos);
        const std::size_t lineEnd = cr == std::string_view::npos ? text.size() : cr;
        player.Name =
            std::string(text.substr(pos, std::min(lineEnd - pos, TPlayerList::NameLimit)));
        skipLine();
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ')
            ++pos;
        if (pos < text.size()) {
            std::size_t end = pos;
            while (end < text.size() &&
                   end -
                       pos<TTextReader::MaxNumberWord&& static_cast<unsigned char>(text[end])> ' ')
                ++end;
            const std::string_view word = text.substr(pos, end - pos);
            pos = end;
            std::string_view digits = word;
            const bool negative = !digits.empty() && digits[0] == '-';
            if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
            bool valid = !digits.empty();
            std::int64_t value = 0;
            for (char c : digits) {
                valid = valid && c >= '0' && c <= '9';
                // Past 2^31 the value is out of range whatever follows.
                if (valid) value = std::min<std::int64_t>(value * 10 + (c - '0'), INT64_C(1) << 32);
            }
            if (negative) value = -value;
            if (!valid || value < INT32_MIN || value > INT32_MAX) {
                outcome.Error = EInOutError::InvalidNumericInput;
                outcome.ErrorRank = k;
                return outcome;
            }
            player.Score = static_cast<std::int32_t>(value);
        }
        skipLine();
    }
    return outcome;
}

TOutcome ReadFromBytes(std::string_view Bytes)
{
    TPlayerList list;
    TOutcome outcome;
    try {
        TTextReader reader(Bytes);
        list.Read(reader);
    } catch (const EInOutError& error) {
        outcome.Error = error.ErrorCode;
    }
    outcome.Players = list.Players;
    return outcome;
}

TOutcome LoadFile()
{
    TPlayerList list;
    TOutcome outcome;
    try {
        list.Load();
    } catch (const EInOutError& error) {
        outcome.Error = error.ErrorCode;
    }
    outcome.Players = list.Players;
    return outcome;
}

// Load and Save work in the current folder: each input is read in one private
// folder, in memory where the system offers it, since Save syncs to disk. The
// caller's current folder is given back, as the fuzzer keeps relative paths.
class TScratchFolder {
  public:
    TScratchFolder() : Previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (Previous < 0 || ::chdir(Path().c_str()) != 0) Fail("no scratch folder");
    }
    ~TScratchFolder()
    {
        if (::fchdir(Previous) != 0) Fail("cannot go back to the current folder");
        ::close(Previous);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

  private:
    static const std::string& Path()
    {
        static const std::string path = [] {
            std::error_code error;
            const std::filesystem::path shm("/dev/shm");
            const bool inMemory =
                std::filesystem::is_directory(shm, error) && ::access(shm.c_str(), W_OK) == 0;
            const std::filesystem::path base =
                inMemory ? shm : std::filesystem::temp_directory_path();
            std::string folder = (base / "pipstack-fuzz-XXXXXX").string();
            if (!::mkdtemp(folder.data())) Fail("no scratch folder");
            return folder;
        }();
        static const bool removed = [] {
            std::atexit([] { std::filesystem::remove_all(path); });
            return true;
        }();
        (void)removed;
        return path;
    }

    int Previous;
};

void WriteFile(std::string_view Bytes)
{
    std::ofstream file(RecordsFileName, std::ios::binary | std::ios::trunc);
    file.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!file) Fail("cannot write the records file");
}

void CheckSame(const TOutcome& Got, const TOutcome& Expected, const char* What)
{
    if (Got.Error != Expected.Error) Fail(What);
    for (int k = 1; k <= TPlayerList::PlayerCount; ++k) {
        const TPlayer& got = Got.Players[static_cast<std::size_t>(k - 1)];
        const TPlayer& expected = Expected.Players[static_cast<std::size_t>(k - 1)];
        if (got.Name != expected.Name) Fail(What, k);
        if (k != Expected.ErrorRank && got.Score != expected.Score) Fail(What, k);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const TScratchFolder scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);

    const TOutcome expected = ReadByTheRules(bytes);
    if (expected.Error && *expected.Error != EInOutError::InvalidNumericInput) Fail("bad error");
    CheckSame(ReadFromBytes(bytes), expected, "reading the bytes differs from the rules");
    WriteFile(bytes);
    const TOutcome loaded = LoadFile();
    CheckSame(loaded, expected, "loading the file differs from the rules");

    // Whatever was read, also the part of a table an error left, saves and loads back as it was.
    TPlayerList table;
    table.Players = loaded.Players;
    try {
        table.Save();
    } catch (const EInOutError&) {
        Fail("saving failed");
    }
    CheckSame(LoadFile(), TOutcome{loaded.Players, std::nullopt}, "saved table loads back changed");
    return 0;
}
