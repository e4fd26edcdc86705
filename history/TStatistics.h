#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A player's own history over every game of every session: what the
// statistics dialog shows and what its file keeps. No Qt, so that its tests
// and the file's readers feed text and compare text.
struct TStatistics {
    // The step display stops at this count, so no win is recorded longer.
    static constexpr int StepLimit = 600;

    // A game counts once its first move is made; one that never ends (a
    // crash, a kill) stays played and neither won nor lost.
    int Played = 0;
    int Won = 0;
    int WonWithHints = 0;
    int CurrentStreak = 0;
    int LongestStreak = 0;
    // 0 until the first win.
    int FewestSteps = 0;
    std::int64_t StepsOfWins = 0;

    bool operator==(const TStatistics&) const = default;

    void CountPlayed();
    void CountWin(int Steps, bool WithHints);
    void CountLoss();

    // Whole per cent, rounded down so that 99.6 % never reads as all won.
    int SharePercent() const;
    // The average steps of the wins, in tenths, rounded to the nearest.
    std::optional<std::int64_t> AverageStepsTenths() const;
};

// The file's text: a first line that names it, then one "name value" line a
// figure, so that a later version can add figures an older one skips.
std::string WriteStatistics(const TStatistics& Figures);
// Nothing when the text is not a statistics file, or its figures contradict
// each other: such a file is damaged, never half-read.
std::optional<TStatistics> ReadStatistics(std::string_view Text);
