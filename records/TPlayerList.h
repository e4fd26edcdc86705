#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TTextReader;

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
    // that a damaged file cannot make the table grow without bound. The cut
    // never splits a UTF-8 character.
    static constexpr std::size_t NameLimit = 4096;

    std::array<TPlayer, PlayerCount> Players;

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

    // Raise EInOutError. Each holds the lock on the file's folder while it
    // runs, as every program of this kind does. Load writes the defaults only
    // where no file exists; any other file that cannot be read stays as it is.
    void Load();
    void Save() const;
    // A winner's result entered into the file as it is now, which another
    // game may have changed since this table was loaded: under one lock the
    // file is loaded afresh, the score ranked in it, the name inserted and the
    // file saved. Returns the rank taken, 0 for none; the table then holds
    // what the file holds. When the file cannot be read, this table is saved
    // with the result instead: Held is the rank at which this table already
    // holds it, 0 when it does not. After an error the table is left as it was.
    int SaveResult(const std::string& Name, std::int32_t Score, int Held = 0);
    // The reading part of Load, from a file already open.
    void Read(TTextReader& F);
};
