#include "TPlayerList.h"

#include "EInOutError.h"
#include "FileSystem.h"
#include "TFileLock.h"
#include "TTextWriter.h"
#include "TextFile.h"
#include "Utf8.h"

#include <cerrno>
#include <optional>

namespace {

// A file that cannot be opened even right after it was written is not tried forever.
constexpr int OpenAttempts = 3;

// Whether the table is now in the file: a file that was to be made only
// where none exists may have been made by another program meanwhile.
bool WriteFile(const TPlayerList& List, bool MayReplace)
{
    TTextWriter f;
    f.Rewrite(RecordsFileName, MayReplace);
    for (const TPlayer& player : List.Players) {
        f.WriteLine(player.Name);
        f.WriteLine(std::to_string(player.Score));
    }
    return f.Close();
}

// Reads the file under Lock, which it takes and leaves held. A missing file
// is first written with the defaults, unless another program makes it
// meanwhile, and then locked like any other.
void ReadLocked(TPlayerList& List, std::optional<TFileLock>& Lock, bool Exclusive,
                const TLockWait& Wait)
{
    for (int attempt = 1;; ++attempt) {
        Lock.emplace(RecordsFileName, Exclusive, Wait);
        if (Lock->Handle() >= 0) break;
        List.SetDefaults();
        if (!Lock->Missing() || attempt == OpenAttempts)
            throw EInOutError(EInOutError::FileCannotBeReplaced);
        Lock.reset();
        WriteFile(List, false);
    }
    TTextReader f;
    if (f.Open(Lock->Handle()) != 0) {
        List.SetDefaults();
        throw EInOutError(EInOutError::FileCannotBeReplaced);
    }
    List.Read(f);
}

// The file as it can be read without its lock, for showing only.
void ReadUnlocked(TPlayerList& List)
{
    List.SetDefaults();
    TTextReader f;
    if (f.Reset(RecordsFileName) != 0) return;
    try {
        List.Read(f);
    } catch (const EInOutError&) {
        // What was read before the error stays; the error is the lock's.
    }
}

} // namespace

void TPlayerList::SetDefaults()
{
    Players.fill(DefaultPlayer);
}

int TPlayerList::RankOf(std::int32_t Score) const
{
    if (Score <= 0) return 0;
    for (int k = 1; k <= PlayerCount; ++k)
        if (Score < Player(k).Score) return k;
    return 0;
}

void TPlayerList::Insert(const std::string& Name, std::int32_t Score)
{
    const int r = RankOf(Score);
    if (r == 0) return;
    for (int k = PlayerCount - 1; k >= r; --k)
        Player(k + 1) = Player(k);
    Player(r) = {Name, Score};
}

void TPlayerList::SetName(int Rank, const std::string& Name)
{
    Player(Rank).Name = Name;
}

std::string TPlayerList::NameText(int Rank) const
{
    return Player(Rank).Score < 1 ? std::string() : Player(Rank).Name;
}

std::string TPlayerList::ScoreText(int Rank) const
{
    return Player(Rank).Score < 1 ? std::string() : std::to_string(Player(Rank).Score);
}

void TPlayerList::Load(const TLockWait& Wait)
{
    std::optional<TFileLock> lock;
    try {
        ReadLocked(*this, lock, false, Wait);
    } catch (const EInOutError& error) {
        if (error.ErrorCode == EInOutError::FileInUse) ReadUnlocked(*this);
        throw;
    }
}

int TPlayerList::SaveResult(const std::string& Name, std::int32_t Score, int Held,
                            const TLockWait& Wait)
{
    std::optional<TFileLock> lock;
    TPlayerList fresh;
    try {
        ReadLocked(fresh, lock, true, Wait);
    } catch (const EInOutError&) {
        // A file that cannot be read holds no results to keep: this table is
        // saved instead, so that the result is not lost for good; but only
        // under the lock, and only a table read whole under it.
        if (Held < 0 || !lock || lock->Handle() < 0 || UnreadableAs(lock->Handle()) == EFBIG) throw;
        TPlayerList own = *this;
        own.Unconfirmed.reset();
        if (Held == 0) {
            Held = own.RankOf(Score);
            own.Insert(Name, Score);
        }
        WriteFile(own, true);
        *this = own;
        return Held;
    }
    // A save of this result that failed may have reached the file all the
    // same: found there, the result is not entered again, and the table is
    // written once more so that it is surely on disk.
    if (Unconfirmed && fresh.Players == *Unconfirmed) {
        const int rank = UnconfirmedRank;
        WriteFile(fresh, true);
        *this = fresh;
        return rank;
    }
    const int rank = fresh.RankOf(Score);
    if (rank != 0) {
        fresh.Insert(Name, Score);
        Unconfirmed = fresh.Players;
        UnconfirmedRank = rank;
        WriteFile(fresh, true);
    }
    *this = fresh;
    return rank;
}

void TPlayerList::Read(TTextReader& F)
{
    for (int k = 1; k <= PlayerCount; ++k) {
        TPlayer& player = Player(k);
        if (F.Eof()) {
            player = DefaultPlayer;
            continue;
        }
        // One byte beyond the limit tells whether the cut splits a character.
        player.Name = F.ReadLine(NameLimit + 1);
        player.Name.resize(CharacterBoundary(player.Name, NameLimit));
        player.Score = F.ReadInteger();
        F.SkipLine();
    }
}

void TPlayerList::Save(const TLockWait& Wait) const
{
    for (int attempt = 1;; ++attempt) {
        const TFileLock lock(RecordsFileName, true, Wait);
        // Made where none is; one made by another program meanwhile is locked and replaced.
        if (WriteFile(*this, !lock.Missing())) return;
        if (attempt == OpenAttempts) throw EInOutError(EInOutError::FileCannotBeReplaced);
    }
}
