#include "GameSettings.h"

#include "Deal.h"
#include "TSolver.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

const QString WinnableKey = QStringLiteral("deals/winnable-only");

// Named from the folders of the moment, as the desktop's variables say.
QSettings Settings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QSettings(QDir(folder).filePath(QStringLiteral("pipstack.conf")), QSettings::IniFormat);
}

std::optional<bool> Winnable;

// Most deals show a win within a few milliseconds; waiting longer for the
// rest would hold New up for nothing, as the next deal is as good.
constexpr std::chrono::milliseconds DecideWithin{150};

} // namespace

bool WinnableDealsOnly()
{
    if (!Winnable) Winnable = Settings().value(WinnableKey, false).toBool();
    return *Winnable;
}

void SetWinnableDealsOnly(bool On)
{
    Winnable = On;
    QSettings settings = Settings();
    settings.setValue(WinnableKey, On);
    settings.sync();
}

std::uint64_t DrawWinnableDeal()
{
    std::uint64_t number = ClockDealNumber();
    for (;;) {
        TBudget budget;
        budget.Time = DecideWithin;
        budget.States = 1'000'000;
        budget.SeekShortest = false;
        if (Solve(SeededDeal(number), budget).Verdict == TVerdict::Solved) return number;
        number = number % LastDealNumber + 1;
    }
}
