#include "TOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

const char* const Usage =
    "usage: pipstack-solve [options] < positions\n"
    "       pipstack-solve --seed S [options]\n"
    "       pipstack-solve --deals N --seed S [options]\n"
    "\n"
    "Reads one position per line: the values of cells 1..31, tiles written 10a+b\n"
    "(6|4 is 64, 0|0 is 0) and -1 for an empty cell. For each position prints the\n"
    "moves, one \"source target\" per line, then one summary line that starts with\n"
    "\"solved:\", \"unsolvable:\" or \"undecided:\".\n"
    "Each position is answered as soon as its line is read, so an endless input\n"
    "is answered as it comes, one line held at a time; a line longer than 1000\n"
    "characters is refused with its number. Exit status 0 when every answer was\n"
    "written, 1 when writing failed, 2 for a bad option or input line.\n"
    "\n"
    "  --seed S       solve the game's deal of seed S\n"
    "  --deals N      solve the deals of seeds S, S+1, ..., S+N-1 (S defaults to 1)\n"
    "                 and print the statistics only\n"
    "  --time SEC     time budget per position in seconds (default 1, as Hint's)\n"
    "  --states N     state budget per position (default 800000, as Hint's: 64 MiB)\n"
    "  --first        stop at the first solution found, shortest or not\n"
    "  --print-deal   with --seed: print the deal as an input line and stop\n"
    "  --verbose      with --deals: print the summary line of every deal\n"
    "  --help         print this text\n";

static_assert(LineLimit == 1000, "the usage names the limit");

namespace {

// Accepts Text only when the number uses up all of it: "12x" fails because ptr stops at the x.
// from_chars skips no leading space, takes no plus sign, and takes no minus for an unsigned T.
template <class T> bool ParseNumber(const std::string& Text, T& Value)
{
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
    return ec == std::errc() && ptr == end && !Text.empty();
}

} // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& Arguments,
                                        TOptions& Options)
{
    for (std::size_t i = 0; i < Arguments.size(); ++i) {
        const std::string& a = Arguments[i];
        // Steps i onto the following argument, so the loop does not read it again as an option.
        // Whatever follows is taken as the value: "--seed --first" fails as a number.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= Arguments.size()) return std::nullopt;
            return Arguments[++i];
        };
        if (a == "--help" || a == "-h") {
            Options.Help = true;
        } else if (a == "--first") {
            Options.First = true;
        } else if (a == "--print-deal") {
            Options.PrintDeal = true;
        } else if (a == "--verbose") {
            Options.Verbose = true;
        } else if (a == "--seed" || a == "--deals" || a == "--states") {
            const std::optional<std::string> text = value();
            std::uint64_t n = 0;
            if (!text || !ParseNumber(*text, n)) return a + " needs a whole number";
            if (a == "--states") {
                if (n == 0) return "--states needs at least 1";
                Options.States = n;
            } else {
                // Checked while n still has 64 bits; after the cast, 4294967296 would have become
                // seed 0.
                if (n > 0xFFFFFFFFull) return a + " takes at most 4294967295";
                (a == "--seed" ? Options.Seed : Options.Deals) = static_cast<std::uint32_t>(n);
            }
        } else if (a == "--time") {
            const std::optional<std::string> text = value();
            double seconds = 0;
            // from_chars also reads "inf" and "nan". NaN passes both comparisons, since they are
            // false for it, so isfinite has to reject it. The upper bound keeps the milliseconds
            // at 1e9 or less, well within what llround returns.
            if (!text || !ParseNumber(*text, seconds) || !std::isfinite(seconds) || seconds <= 0 ||
                seconds > 1e6) {
                return "--time needs a number of seconds above 0";
            }
            // At least 1 ms: 0.0001 seconds would otherwise round to a budget of 0.
            Options.Time = std::chrono::milliseconds(std::max(1ll, std::llround(seconds * 1000)));
        } else {
            return "unknown option " + a;
        }
    }
    if (Options.PrintDeal && !Options.Seed) return "--print-deal needs --seed";
    if (Options.PrintDeal && Options.Deals) return "--print-deal and --deals exclude each other";
    if (Options.Deals && *Options.Deals == 0) return "--deals needs at least 1";
    // Seeds are 32 bits wide, as the game's: a run past the last would wrap to 0.
    if (Options.Deals &&
        std::uint64_t{Options.Seed.value_or(1)} + *Options.Deals - 1 > 0xFFFFFFFFull)
        return "--deals " + std::to_string(*Options.Deals) + " from seed " +
               std::to_string(Options.Seed.value_or(1)) + " runs past seed 4294967295";
    return std::nullopt;
}

std::optional<std::string> ParseValues(const std::string& Line, std::vector<int>& Values)
{
    Values.clear();
    // Read in place: a line may be as long as standard input.
    const std::string_view text(Line);
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = 0; at < text.size();) {
        if (space(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !space(text[end]))
            ++end;
        const std::string_view word = text.substr(at, end - at);
        int v = 0;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || ptr != word.data() + word.size()) {
            // A word too long to read is cut in the message, not echoed whole.
            constexpr std::size_t shown = 40;
            if (word.size() <= shown) return "\"" + std::string(word) + "\" is not an integer";
            return "\"" + std::string(word.substr(0, shown)) + "...\" (" +
                   std::to_string(word.size()) + " characters) is not an integer";
        }
        Values.push_back(v);
        at = end;
    }
    return std::nullopt;
}
