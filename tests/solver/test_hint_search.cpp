// The hint's search, apart from the window: its answers, its stop, and the
// memory it holds, weighed by counting every allocation of this program.
#include "SolverFixtures.h"

#include "Deal.h"
#include "Hint.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> HeapNow{0};
std::atomic<std::size_t> HeapPeak{0};

void* Take(std::size_t Size)
{
    void* p = std::malloc(Size ? Size : 1);
    if (!p) throw std::bad_alloc();
    const std::size_t now = HeapNow += malloc_usable_size(p);
    std::size_t peak = HeapPeak.load();
    while (now > peak && !HeapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Give(void* P)
{
    if (!P) return;
    HeapNow -= malloc_usable_size(P);
    std::free(P);
}

// The most the heap held beyond what it held before, while Run ran.
template <class TRun> std::size_t HeapRise(TRun&& Run)
{
    const std::size_t before = HeapNow.load();
    HeapPeak = before;
    Run();
    return HeapPeak.load() - before;
}

} // namespace

void* operator new(std::size_t Size)
{
    return Take(Size);
}
void* operator new[](std::size_t Size)
{
    return Take(Size);
}
void operator delete(void* P) noexcept
{
    Give(P);
}
void operator delete[](void* P) noexcept
{
    Give(P);
}
void operator delete(void* P, std::size_t) noexcept
{
    Give(P);
}
void operator delete[](void* P, std::size_t) noexcept
{
    Give(P);
}

Q_DECLARE_METATYPE(TCells)

class TestHintSearch : public QObject {
    Q_OBJECT
  private slots:
    void aWinIsItsShortestAndStartsWithALegalMove_data();
    void aWinIsItsShortestAndStartsWithALegalMove();
    void lostPositionsAndDealsAreToldApart();
    void aStopEndsTheSearchWithoutAnAnswer();
    void aDealIsDecidedAsTheToolDecidesIt_data();
    void aDealIsDecidedAsTheToolDecidesIt();
    void aSearchHoldsAtMostItsMemory_data();
    void aSearchHoldsAtMostItsMemory();
};

void TestHintSearch::aWinIsItsShortestAndStartsWithALegalMove_data()
{
    QTest::addColumn<TCells>("cells");
    // Near home a plain breadth-first search measures the shortest win too.
    QTest::addColumn<bool>("measured");
    for (int steps : {1, 4, 7}) {
        std::mt19937 generator(static_cast<std::uint32_t>(steps) * 101u);
        QTest::newRow(qPrintable(QString("%1 steps back from home").arg(steps)))
            << WalkBackFromHome(generator, steps) << true;
    }
    QTest::newRow("deal 3") << SeededDeal(3) << false;
}

void TestHintSearch::aWinIsItsShortestAndStartsWithALegalMove()
{
    QFETCH(TCells, cells);
    QFETCH(bool, measured);
    const THint hint = FindHint(cells, cells);
    QCOMPARE(hint.Kind, THint::TKind::Win);
    QCOMPARE(hint.Deal, TDealKnown::Winnable);
    QCOMPARE(hint.Steps, static_cast<int>(hint.Moves.size()));
    QCOMPARE(hint.First, hint.Moves.front());
    TCells played = cells;
    for (const TMove& m : hint.Moves) {
        QVERIFY(MoveLegal(played, m.Source, m.Target));
        played = Moved(played, m.Source, m.Target);
    }
    QVERIFY(IsSolved(played));
    // No shorter win, by a search that shares nothing with the solver but the rule.
    if (!measured) return;
    const TBreadthFirst plain = BreadthFirst(cells, 300'000);
    QVERIFY(plain.Distance);
    QCOMPARE(hint.Steps, *plain.Distance);
}

void TestHintSearch::lostPositionsAndDealsAreToldApart()
{
    const TCells lostDeal = SeededDeal(774);
    QCOMPARE(FindHint(lostDeal, lostDeal).Kind, THint::TKind::DeadDeal);
    QCOMPARE(FindHint(lostDeal, lostDeal).Deal, TDealKnown::Lost);
    // A position of a deal known lost is lost without a search: even one
    // stopped before it starts says so.
    const std::vector<TStep> first = LegalMoves(lostDeal);
    QVERIFY(!first.empty());
    const TCells moved = Moved(lostDeal, first[0].Source, first[0].Target);
    const std::atomic<bool> stopped{true};
    QCOMPARE(FindHint(moved, lostDeal, TDealKnown::Lost, &stopped).Kind, THint::TKind::DeadDeal);
    // 5|5 stuck in 6|5's top cell, asked of a game dealt one move from home.
    const TCells stuck = Arranged({{2, 55}, {8, EmptyCell}, {31, 65}});
    const TCells dealt = Arranged({{28, EmptyCell}, {29, 0}});
    const THint hint = FindHint(stuck, dealt);
    QCOMPARE(hint.Kind, THint::TKind::NoWinHere);
    QCOMPARE(hint.Deal, TDealKnown::Winnable);
    QCOMPARE(FindHint(stuck, dealt, TDealKnown::Winnable).Kind, THint::TKind::NoWinHere);
}

void TestHintSearch::aStopEndsTheSearchWithoutAnAnswer()
{
    const std::atomic<bool> stop{true};
    const TCells deal = SeededDeal(3);
    const THint hint = FindHint(deal, deal, TDealKnown::Nothing, &stop);
    QCOMPARE(hint.Kind, THint::TKind::NotInTime);
    QVERIFY(hint.Moves.empty());
}

void TestHintSearch::aDealIsDecidedAsTheToolDecidesIt_data()
{
    QTest::addColumn<std::uint32_t>("seed");
    // Won, and lost: at once by the reach proof (774), or by a search (404).
    for (const std::uint32_t seed : {1u, 5u, 404u, 774u})
        QTest::newRow(qPrintable(QString("deal %1").arg(seed))) << seed;
}

void TestHintSearch::aDealIsDecidedAsTheToolDecidesIt()
{
    // One budget: the hint at a deal's start is the solver's answer with the
    // budget pipstack-solve uses by default.
    QFETCH(std::uint32_t, seed);
    const TCells deal = SeededDeal(seed);
    const TSolution tool = Solve(deal);
    const THint hint = FindHint(deal, deal);
    if (tool.Verdict == TVerdict::Unsolvable) {
        QCOMPARE(hint.Kind, THint::TKind::DeadDeal);
        QCOMPARE(hint.Deal, TDealKnown::Lost);
    } else {
        QCOMPARE(tool.Verdict, TVerdict::Solved);
        QVERIFY(tool.ProvenShortest);
        QCOMPARE(hint.Kind, THint::TKind::Win);
        QCOMPARE(hint.Steps, static_cast<int>(tool.Moves.size()));
    }
}

void TestHintSearch::aSearchHoldsAtMostItsMemory_data()
{
    QTest::addColumn<TCells>("cells");
    // Undecided: the search runs to the end of its budget, on any machine.
    QTest::newRow("the undecided deal 125") << SeededDeal(125);
    // 41 random moves into deal 367, undecided within ten times the budget.
    QTest::newRow("an undecided position in play")
        << Arranged({{2, 10},  {3, 31},  {4, 40},  {5, 30},  {6, 21},  {7, 65},  {8, 32},  {10, 50},
                     {11, 43}, {12, 20}, {13, 62}, {14, -1}, {15, 33}, {16, 63}, {17, 55}, {18, 61},
                     {19, 41}, {20, 53}, {21, -1}, {22, 42}, {23, 52}, {24, 44}, {25, 51}, {26, -1},
                     {27, 60}, {28, 64}, {29, 0},  {30, 11}, {31, 22}});
}

void TestHintSearch::aSearchHoldsAtMostItsMemory()
{
    QFETCH(TCells, cells);
    THint hint;
    const std::size_t rise = HeapRise([&] { hint = FindHint(cells, cells); });
    qInfo("held %.1f MiB", rise / (1024.0 * 1024.0));
    QVERIFY2(rise <= HintMemory, qPrintable(QString("%1 MiB").arg(rise / (1024.0 * 1024.0))));
    // The weighing saw the search: it holds tens of MiB at its height.
    QVERIFY2(rise > HintMemory / 8, qPrintable(QString("%1 MiB").arg(rise / (1024.0 * 1024.0))));
}

QTEST_APPLESS_MAIN(TestHintSearch)
#include "test_hint_search.moc"
