#pragma once

#include "TStatisticsFile.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

// What the player's own history counts of the games on the board: a game is
// played from its first move on, and lost when it is left without a win (by
// New, Again, a deal by number or Exit). The file is touched only once a
// game is played, never at start-up.
class TPlayerHistory {
  public:
    // Empty: the statistics file of the player's data folder.
    explicit TPlayerHistory(std::string FileName = {});

    void MoveMade();
    void HintAsked();
    void Won(int Steps);
    void Left();

    TStatisticsFile& File();
    // What went wrong at the last change of the file, for the statistics box.
    QString Trouble() const { return LastTrouble; }

  private:
    void Change(const std::function<void(TStatistics&)>& Apply);

    std::string Name;
    std::optional<TStatisticsFile> Store;
    bool Counted = false;
    bool Hinted = false;
    QString LastTrouble;
};
