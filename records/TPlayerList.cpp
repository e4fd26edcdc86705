#include "TPlayerList.h"

#include "EInOutError.h"
#include "TextFile.h"
#include "Utf8.h"

#include <cerrno>

namespace {

// A file that cannot be opened even right after it was written is not tried forever.
constexpr int OpenAttempts = 3;

void WriteFile(const TPlayerList& List)
{
    TTextWriter F;
    F.Rewrite(RecordsFileName);
    for (const TPlayer& player : List.Players) {
        F.WriteLine(player.Name);
        F.WriteLine(std::to_string(player.Score));
    }
    F.Close();
}

void ReadFile(TPlayerList& List)
{
    TTextReader F;
    for (int attempt = 1;; ++attempt) {
        const int error = F.Reset(RecordsFileName);
        if (error == 0) break;
        List.SetDefaults();
        if (error != ENOENT || attempt == OpenAttempts) throw EInOutError(error);
        WriteFile(List);
    }
    List.Read(F);
    F.Close();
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

void TPlayerList::Load()
{
    const TFolderLock lock(RecordsFileName);
    ReadFile(*this);
}

int TPlayerList::SaveResult(const std::string& Name, std::int32_t Score, int Held)
{
    const TFolderLock lock(RecordsFileName);
    TPlayerList fresh;
    try {
        ReadFile(fresh);
    } catch (const EInOutError&) {
        // A file that cannot be read holds no results to keep: this table is
        // saved instead, so that the result is not lost for good.
        TPlayerList own = *this;
        if (Held == 0) {
            Held = own.RankOf(Score);
            own.Insert(Name, Score);
        }
        WriteFile(own);
        *this = own;
        return Held;
    }
    const int rank = fresh.RankOf(Score);
    if (rank != 0) {
        fresh.Insert(Name, Score);
        WriteFile(fresh);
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

void TPlayerList::Save() const
{
    const TFolderLock lock(RecordsFileName);
    WriteFile(*this);
}
