#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "TFileLock.h"
#include "TextFile.h"

// One entry of the table; a Score below 1 is a blank entry.
struct TPlayer {
    std::string Name; // the bytes of the file's name line
    std::int32_t Score = 0;

    bool operator==(const TPlayer&) const = default;
};

inline const TPlayer DefaultPlayer{"Anonymous", 500};

// Resolved against the current directory at each open.
inline constexpr const char* RecordsFileName = "pipstk.rdt";

// The ten best results, best (fewest steps) first.
struct TPlayerList {
    static constexpr int PlayerCount = 10;
    // What is kept of a name line; the rest of a longer line is skipped, so
    // that a damaged file cannot make the table grow without bound. No name
    // written by hand comes near it; the cut never splits a UTF-8 character.
    static constexpr std::size_t NameLimit = 64 * 1024;

    std::array<TPlayer, PlayerCount> Players;
    // The table a SaveResult that failed was writing, which the file may
    // hold all the same, and the rank the result took in it.
    std::optional<std::array<TPlayer, PlayerCount>> Unconfirmed;
    int UnconfirmedRank = 0;

    TPlayer& Player(int Rank) { return Players[static_cast<std::size_t>(Rank - 1)]; }
    const TPlayer& Player(int Rank) const { return Players[static_cast<std::size_t>(Rank - 1)]; }

    void SetDefaults();
    // The rank a result with this score would take, 0 when it takes none;
    // ties go below the entries already there.
    int RankOf(std::int32_t Score) const;
    void Insert(const std::string& Name, std::int32_t Score);
    void SetName(int Rank, const std::string& Name);
    std::string NameText(int Rank) const;
    std::string ScoreText(int Rank) const;

    // Raise EInOutError. Each holds the lock on the file while it runs, as
    // every program of this kind does, waiting for it with Wait for a few
    // seconds at most; a file whose lock is not had raises FileInUse and is
    // neither written nor merged into. Load writes the defaults only where no
    // file exists; any other file that cannot be read stays as it is, with
    // code 103. When the lock is not had, Load still shows what it can:
    // the table holds what the file could be read as without the lock, or
    // the defaults, which no save ever writes back, since SaveResult reads
    // the file afresh under its lock.
    void Load(const TLockWait& Wait = {});
    void Save(const TLockWait& Wait = {}) const;
    // A winner's result entered into the file as it is now, which another
    // game may have changed since this table was loaded: under one lock the
    // file is loaded afresh, the score ranked in it, the name inserted and the
    // file saved. Returns the rank taken, 0 for none; the table then holds
    // what the file holds. When the file is locked but cannot be read, this
    // table is saved with the result instead: Held is the rank at which this
    // table already holds it, 0 when it does not, and below 0 when this table
    // is no copy of the file read whole under its lock, which is then never
    // saved. After an error the table is left as it was; a retry that finds
    // the file holding the table the failed attempt wrote enters the result
    // no second time, and only writes that table again. A file larger than
    // the reader's bound is never written.
    int SaveResult(const std::string& Name, std::int32_t Score, int Held = 0,
                   const TLockWait& Wait = {});
    // The reading part of Load, from a file already open.
    void Read(TTextReader& F);
};
