#include "TStatisticsFile.h"

#include "EInOutError.h"
#include "TFileLock.h"
#include "TTextWriter.h"

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than the figures take: a larger file is no statistics file.
constexpr std::size_t SizeLimit = 64 * 1024;
// A file that appears between the look and the write is not raced forever.
constexpr int WriteAttempts = 3;

// The whole file, or nothing when it is larger than any statistics file.
std::optional<std::string> ReadAll(int Handle)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(Handle, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EInOutError(errno);
        }
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > SizeLimit) return std::nullopt;
    }
}

// A free name beside the file: an earlier damaged file is kept too.
std::string AsideName(const std::string& Name)
{
    std::string aside = Name + ".damaged";
    struct stat st {};
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n)
        aside = Name + ".damaged-" + std::to_string(n);
    return aside;
}

} // namespace

TStatistics TStatisticsFile::ReadHeld(int Handle, bool& SetAside)
{
    SetAside = false;
    std::optional<std::string> text = ReadAll(Handle);
    std::optional<TStatistics> figures;
    if (text) figures = ReadStatistics(*text);
    if (figures) return *figures;
    const std::string aside = AsideName(Name);
    if (::rename(Name.c_str(), aside.c_str()) != 0) throw EInOutError(errno);
    Damaged = aside;
    SetAside = true;
    return {};
}

TStatistics TStatisticsFile::Read()
{
    const TFileLock lock(Name, false);
    if (lock.Missing()) return {};
    if (lock.Handle() < 0) throw EInOutError(EInOutError::FileCannotBeReplaced);
    bool setAside = false;
    return ReadHeld(lock.Handle(), setAside);
}

TStatistics TStatisticsFile::Change(const std::function<void(TStatistics&)>& Apply)
{
    for (int attempt = 1;; ++attempt) {
        const TFileLock lock(Name, true);
        if (!lock.Missing() && lock.Handle() < 0)
            throw EInOutError(EInOutError::FileCannotBeReplaced);
        bool setAside = false;
        TStatistics figures = lock.Missing() ? TStatistics{} : ReadHeld(lock.Handle(), setAside);
        // A damaged file is gone aside: its name is free again.
        const bool mayReplace = !lock.Missing() && !setAside;
        Apply(figures);
        TTextWriter writer;
        writer.Rewrite(Name, mayReplace);
        writer.Write(WriteStatistics(figures));
        // Made by another game meanwhile: its count is read and added to.
        if (writer.Close()) return figures;
        if (attempt == WriteAttempts) throw EInOutError(EInOutError::FileCannotBeReplaced);
    }
}

std::string TStatisticsFile::TakeDamagedName()
{
    return std::exchange(Damaged, std::string());
}
