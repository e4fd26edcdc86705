#include "TDesktop.h"

#include "Colors.h"
#include "FullSet.h"
#include "Hint.h"
#include "Layout.h"
#include "MoveRule.h"
#include "OnTheDesktop.h"
#include "TSolver.h"
#include "WonGame.h"

#include <QGuiApplication>
#include <QTest>

// A whole game won by Hint and Enter alone, as a player who only asks would
// win it: the real game in its own X server, real keys, the screen and the
// window's title read back, and the steps counted against the solver's proof.

namespace {

TDesktop* Desktop = nullptr;

// A hint from a fresh deal may take a second or two, several times that in a
// sanitizer build on a loaded machine.
constexpr int HintLimitMs = 120'000;

QString StepsSaying(int Steps)
{
    return Steps == 1 ? QStringLiteral("Pipstack - A win takes 1 more step.")
                      : QStringLiteral("Pipstack - A win takes %1 more steps.").arg(Steps);
}

// The one move between two boards read from the screen, or none.
std::optional<TMove> MoveBetween(const std::array<int, 32>& Before,
                                 const std::array<int, 32>& After)
{
    TMove move;
    int changed = 0;
    for (int i = 1; i <= CellCount; ++i) {
        if (Before[i] == After[i]) continue;
        ++changed;
        if (Before[i] >= 0 && After[i] < 0) move.Source = i;
        if (Before[i] < 0 && After[i] >= 0) move.Target = i;
    }
    if (changed != 2 || move.Source == 0 || move.Target == 0) return std::nullopt;
    if (After[move.Target] != Before[move.Source]) return std::nullopt;
    return move;
}

} // namespace

class E2eHint : public QObject {
    Q_OBJECT
  private slots:
    void hintAndEnterWinADealInItsFewestSteps();
};

void E2eHint::hintAndEnterWinADealInItsFewestSteps()
{
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    TGameWindow window;
    QVERIFY(StartAtHome(*Desktop, window));
    QList<TWindowId> found;
    QVERIFY(WaitUntil(
        [&] { return !(found = Desktop->FindWindows(QStringLiteral("^Pipstack$"))).isEmpty(); }));
    const TWindowId game = found.first();

    // Deal until the solver proves a deal's shortest win and the hint's own
    // budget finds one too; nothing in the game is seeded.
    std::array<int, 32> cells{};
    int fewest = 0;
    for (int deal = 0; deal < 20 && fewest == 0; ++deal) {
        const std::array<int, 32> before = ReadCells(Desktop->Screenshot(), window);
        Desktop->Key(QStringLiteral("F2"));
        QVERIFY(Desktop->WaitFor([&](const QImage& s) {
            cells = ReadCells(s, window);
            return cells != before && IsFullSet(cells);
        }));
        TBudget proof;
        proof.Time = std::chrono::seconds(60);
        const TSolution s = Solve(cells, proof);
        if (s.ProvenShortest && FindHint(cells, cells).Kind == THint::TKind::Win)
            fewest = static_cast<int>(s.Moves.size());
    }
    QVERIFY2(fewest > 0, "no deal in 20 with a proven shortest win");

    int steps = 0;
    for (int left = fewest; left >= 1; --left) {
        Desktop->Key(QStringLiteral("h"));
        QString title;
        QVERIFY2(
            WaitUntil(
                [&] { return (title = Desktop->WindowName(game)) != QStringLiteral("Pipstack"); },
                HintLimitMs),
            qPrintable(QStringLiteral("step %1: no hint, the title still reads %2")
                           .arg(steps + 1)
                           .arg(title)));
        QCOMPARE(title, StepsSaying(left));
        // The red frame stands round a tile: the hint has picked it.
        const QImage picked = Desktop->Screenshot();
        int framed = 0;
        for (int i = 1; i <= CellCount; ++i) {
            const TPlace p = HomePlace(i);
            if (ClientPixel(picked, window, p.X - 5, p.Y + 20) == ToRgb(clRed)) framed = i;
        }
        QVERIFY2(framed > 0 && cells[framed] >= 0,
                 qPrintable(QStringLiteral("step %1: no tile framed").arg(steps + 1)));

        Desktop->Key(QStringLiteral("Return"));
        ++steps;
        if (left == 1) break;
        std::array<int, 32> now{};
        std::optional<TMove> move;
        QVERIFY2(Desktop->WaitFor([&](const QImage& s) {
            now = ReadCells(s, window);
            return (move = MoveBetween(cells, now)).has_value();
        }),
                 qPrintable(QStringLiteral("step %1: no move seen").arg(steps)));
        QCOMPARE(move->Source, framed);
        QVERIFY(MoveLegal(cells, move->Source, move->Target));
        cells = now;
        // The saying goes with the move.
        QVERIFY(WaitUntil([&] { return Desktop->WindowName(game) == QStringLiteral("Pipstack"); }));
    }
    QCOMPARE(steps, fewest);
    qInfo("won by hints in %d steps, the proven fewest", steps);

    // The victory, and the records entry of a game won with hints, like any other.
    QList<TWindowId> records;
    QVERIFY2(
        WaitUntil(
            [&] {
                return !(records = Desktop->FindWindows(QStringLiteral("^Records$"))).isEmpty();
            },
            WaitLimitMs),
        "no records dialog after the last hinted move");
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(records.first())});
    Desktop->Type(QStringLiteral("Ada"));
    Desktop->Key(QStringLiteral("Return"));
    QVERIFY(WaitForRecords(*Desktop, "Ada\r\n" + QByteArray::number(fewest) + "\r\n"));
}

int main(int argc, char* argv[])
{
    return RunOnTheDesktop<E2eHint, QGuiApplication>(argc, argv, Desktop);
}

#include "e2e_hint.moc"
