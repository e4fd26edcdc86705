#include "TStatistics.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr std::string_view FirstLine = "Pipstack statistics 1";
constexpr int CountLimit = std::numeric_limits<int>::max();

// Counts saturate: a figure that wrapped round would read as a fresh start.
void Increase(int& Count)
{
    if (Count < CountLimit) ++Count;
}

template <class T> bool ParseFigure(std::string_view Text, T& Value)
{
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
    return ec == std::errc() && ptr == end && !Text.empty() && Value >= 0;
}

} // namespace

void TStatistics::CountPlayed()
{
    Increase(Played);
}

void TStatistics::CountWin(int Steps, bool WithHints)
{
    Steps = std::clamp(Steps, 0, StepLimit);
    // Past the last count the average stays as it stands rather than drift.
    if (Won < CountLimit) StepsOfWins += Steps;
    Increase(Won);
    if (WithHints) Increase(WonWithHints);
    Increase(CurrentStreak);
    LongestStreak = std::max(LongestStreak, CurrentStreak);
    if (FewestSteps == 0 || Steps < FewestSteps) FewestSteps = Steps;
}

void TStatistics::CountLoss()
{
    CurrentStreak = 0;
}

int TStatistics::SharePercent() const
{
    if (Played == 0) return 0;
    return static_cast<int>(std::int64_t{Won} * 100 / Played);
}

std::optional<std::int64_t> TStatistics::AverageStepsTenths() const
{
    if (Won == 0) return std::nullopt;
    const std::int64_t whole = StepsOfWins / Won;
    const std::int64_t rest = StepsOfWins % Won;
    return whole * 10 + (rest * 20 + Won) / (std::int64_t{Won} * 2);
}

std::string WriteStatistics(const TStatistics& Figures)
{
    std::string text(FirstLine);
    text += '\n';
    const auto line = [&](std::string_view Name, std::int64_t Value) {
        text += Name;
        text += ' ';
        text += std::to_string(Value);
        text += '\n';
    };
    line("played", Figures.Played);
    line("won", Figures.Won);
    line("won-with-hints", Figures.WonWithHints);
    line("current-streak", Figures.CurrentStreak);
    line("longest-streak", Figures.LongestStreak);
    line("fewest-steps", Figures.FewestSteps);
    line("steps-of-wins", Figures.StepsOfWins);
    return text;
}

std::optional<TStatistics> ReadStatistics(std::string_view Text)
{
    const auto nextLine = [&]() -> std::optional<std::string_view> {
        if (Text.empty()) return std::nullopt;
        const std::size_t end = Text.find('\n');
        // A last line without its newline is a write cut short.
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = Text.substr(0, end);
        Text.remove_prefix(end + 1);
        return line;
    };
    if (nextLine() != FirstLine) return std::nullopt;

    TStatistics figures;
    struct TField {
        std::string_view Name;
        bool Seen;
    };
    TField fields[] = {{"played", false},         {"won", false},
                       {"won-with-hints", false}, {"current-streak", false},
                       {"longest-streak", false}, {"fewest-steps", false},
                       {"steps-of-wins", false}};
    while (!Text.empty()) {
        const std::optional<std::string_view> line = nextLine();
        if (!line) return std::nullopt;
        const std::size_t space = line->find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view name = line->substr(0, space);
        const std::string_view value = line->substr(space + 1);
        auto* field = std::find_if(std::begin(fields), std::end(fields),
                                   [&](const TField& f) { return f.Name == name; });
        // A figure of a later version is kept by none of ours, and skipped.
        if (field == std::end(fields)) continue;
        if (field->Seen) return std::nullopt;
        field->Seen = true;
        const bool parsed = [&] {
            if (name == "played") return ParseFigure(value, figures.Played);
            if (name == "won") return ParseFigure(value, figures.Won);
            if (name == "won-with-hints") return ParseFigure(value, figures.WonWithHints);
            if (name == "current-streak") return ParseFigure(value, figures.CurrentStreak);
            if (name == "longest-streak") return ParseFigure(value, figures.LongestStreak);
            if (name == "fewest-steps") return ParseFigure(value, figures.FewestSteps);
            return ParseFigure(value, figures.StepsOfWins);
        }();
        if (!parsed) return std::nullopt;
    }
    if (!std::all_of(std::begin(fields), std::end(fields), [](const TField& f) { return f.Seen; }))
        return std::nullopt;
    const TStatistics& f = figures;
    const bool consistent = f.Won <= f.Played && f.WonWithHints <= f.Won &&
                            f.CurrentStreak <= f.LongestStreak && f.LongestStreak <= f.Won &&
                            (f.Won == 0) == (f.FewestSteps == 0) &&
                            f.StepsOfWins >= std::int64_t{f.FewestSteps} * f.Won &&
                            f.StepsOfWins <= std::int64_t{TStatistics::StepLimit} * f.Won;
    if (!consistent) return std::nullopt;
    return figures;
}
