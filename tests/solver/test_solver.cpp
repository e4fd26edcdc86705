#include "SolverFixtures.h"

#include "Deal.h"
#include "Kinds.h"
#include "TDetourGraph.h"
#include "TPackedPosition.h"
#include "TQuickBound.h"
#include "TReach.h"
#include "TSearch.h"
#include "TSolver.h"

#include <QTest>

#include <algorithm>

// Lets the data tables carry a TCells through addColumn and QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TCells)

namespace {

// Deterministic: the state budget ends a search long before the time budget.
TBudget StateBudget(std::uint64_t States)
{
    // SeekShortest keeps its default, under which Solve goes on to prove a shortest win. Tests
    // that want only the first solution switch it off themselves.
    TBudget budget;
    budget.States = States;
    budget.Time = std::chrono::minutes(10);
    return budget;
}

// Plays Moves from Cells, each under the game's own rule, and tells whether
// every move was legal and the board ended solved.
bool PlaysToSolved(TCells Cells, const std::vector<TMove>& Moves)
{
    for (const TMove& m : Moves) {
        if (!MoveLegal(Cells, m.Source, m.Target)) return false;
        // Cells is a copy, so the caller's position stays as it was and can be used again.
        std::swap(Cells[m.Source], Cells[m.Target]);
    }
    return IsSolved(Cells);
}

// Shuffles the 31 values of home, so the result holds the same 28 tiles and three empty cells in
// any order. Nothing makes it a deal or a position that play could reach, which suits checks that
// must hold for every arrangement.
TCells RandomPosition(std::mt19937& Generator)
{
    std::vector<int> values = ValuesFromCells(HomeCells());
    std::shuffle(values.begin(), values.end(), Generator);
    return CellsFromValues(values);
}

} // namespace

class TestSolver : public QObject {
    Q_OBJECT
  private slots:
    void solvedPositionNeedsNoMove();
    void dealSolutionsAreLegalAndEndSolved_data();
    void dealSolutionsAreLegalAndEndSolved();
    void oneMoveFromSolvedGivesThatMoveProvenShortest_data();
    void oneMoveFromSolvedGivesThatMoveProvenShortest();
    void positionWithoutLegalMoveIsProvenUnsolvable();
    void stuckTileMakesTheReachablePositionsUnsolvable();
    void provenShortestLengthEqualsBreadthFirstLength_data();
    void provenShortestLengthEqualsBreadthFirstLength();
    void boundFallsShortOnSomeDealTails();
    void ruleTellsNoTileApartFromAnotherOfItsKind();
    void sortingKeepsEveryCellsKindAndForgetsExchangesWithinKinds();
    void searchOverKindsAgreesWithBreadthFirst_data();
    void searchOverKindsAgreesWithBreadthFirst();
    void deadDealIsProvenUnsolvableOverKinds();
    void lostDealsAreProvenLost_data();
    void lostDealsAreProvenLost();
    void reachProofNeverCallsAWinnablePositionLost();
    void searchOverKindsNeverCallsAWinnablePositionLost();
    void stateBudgetRunningOutIsUndecided();
    void firstSolutionOnlyWhenShortestIsNotSought();
    void shortestIsNotClaimedWhenTheBudgetEndsTheProof();
    void quickBoundFollowsAMoveExactlyAndStaysBelowTheFullBound();
    void fullBoundDropsByAtMostOnePerLegalMove();
    void boundCountsForcedTrips_data();
    void boundCountsForcedTrips();
    void boundNeverExceedsTheBreadthFirstLength();
    void packedPositionsRoundTripAndFollowAMove();
    void positionError_data();
    void positionError();
};

void TestSolver::solvedPositionNeedsNoMove()
{
    // Ten states are plenty, since the start itself is already solved. The empty list of moves
    // must still count as proven shortest.
    const TSolution s = Solve(HomeCells(), StateBudget(10));
    QCOMPARE(s.Verdict, TVerdict::Solved);
    QVERIFY(s.Moves.empty());
    QVERIFY(s.ProvenShortest);
}

void TestSolver::dealSolutionsAreLegalAndEndSolved_data()
{
    QTest::addColumn<std::uint32_t>("seed");
    for (std::uint32_t seed : {1u, 2u, 5u, 9u, 16u, 19u, 1000u}) {
        QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }
}

void TestSolver::dealSolutionsAreLegalAndEndSolved()
{
    QFETCH(std::uint32_t, seed);
    const TCells deal = SeededDeal(seed);
    const TSolution s = Solve(deal, StateBudget(400'000));
    QCOMPARE(s.Verdict, TVerdict::Solved);
    QVERIFY(PlaysToSolved(deal, s.Moves));
    // Every tile away from home moves at least once.
    int away = 0;
    // Empty cells are passed over. A move shifts one tile, so a solution can't have fewer moves
    // than there are tiles out of place.
    for (int c = 1; c <= CellCount; ++c)
        away += deal[c] >= 0 && deal[c] != HomeValue(c);
    QVERIFY(static_cast<int>(s.Moves.size()) >= away);
    QVERIFY(s.States > 0 && s.States <= 400'000);
}

void TestSolver::oneMoveFromSolvedGivesThatMoveProvenShortest_data()
{
    // Each row empties one tile's home and puts that tile in a reserve cell, so the expected move
    // leads straight back.
    QTest::addColumn<TCells>("cells");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::newRow("0|0 back from cell 29") << Arranged({{28, EmptyCell}, {29, 0}}) << 29 << 28;
    QTest::newRow("6|6 from cell 31 into the top row")
        << Arranged({{1, EmptyCell}, {31, 66}}) << 31 << 1;
    QTest::newRow("5|5 below 6|5") << Arranged({{8, EmptyCell}, {30, 55}}) << 30 << 8;
    QTest::newRow("3|2 below 4|2") << Arranged({{20, EmptyCell}, {29, 32}}) << 29 << 20;
}

void TestSolver::oneMoveFromSolvedGivesThatMoveProvenShortest()
{
    QFETCH(TCells, cells);
    QFETCH(int, source);
    QFETCH(int, target);
    const TSolution s = Solve(cells, StateBudget(100'000));
    QCOMPARE(s.Verdict, TVerdict::Solved);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    QCOMPARE(s.Moves, (std::vector<TMove>{{source, target}}));
    QVERIFY(s.ProvenShortest);
}

void TestSolver::positionWithoutLegalMoveIsProvenUnsolvable()
{
    // 0|0 above the empty cell 28 takes no tile below it, and with 1|0 in cell
    // 29 neither reserve cell 30 nor 31 takes anything.
    const TCells cells = Arranged({{27, 0}, {28, EmptyCell}, {29, 10}});
    QVERIFY(LegalMoves(cells).empty());
    QVERIFY(!IsSolved(cells));
    const TSolution s = Solve(cells, StateBudget(100'000));
    QCOMPARE(s.Verdict, TVerdict::Unsolvable);
    QVERIFY(s.Moves.empty());
    // The start counts as a state, and with no legal move from it nothing else can be added.
    QCOMPARE(s.States, std::uint64_t{1});
}

void TestSolver::stuckTileMakesTheReachablePositionsUnsolvable()
{
    // 5|5 in 6|5's top cell can go only below 6|5 or to its own home below
    // itself, so it never leaves, and 6|5 never gets home; the reserve tiles
    // still move about.
    const TCells cells = Arranged({{2, 55}, {8, EmptyCell}, {31, 65}});
    const TBreadthFirst plain = BreadthFirst(cells, 100'000);
    QVERIFY(plain.Exhausted);
    QVERIFY(plain.Reached > 10);
    QVERIFY(!plain.Distance);
    const TSolution s = Solve(cells, StateBudget(100'000));
    QCOMPARE(s.Verdict, TVerdict::Unsolvable);
    QVERIFY(s.States <= static_cast<std::uint64_t>(plain.Reached));
    // 6|5 can never come home, and the reach proof sees it without a search.
    QVERIFY(ReachShowsLost(cells));
}

// Builds two groups of starts: walks of 3, 5, 7 and 9 steps with three seeds each, and the ends of
// four solved deals. Only the starts come from here; the expected length is measured in the test
// itself.
void TestSolver::provenShortestLengthEqualsBreadthFirstLength_data()
{
    QTest::addColumn<TCells>("cells");
    // Walked back from home: here the bound is mostly exact.
    for (int steps = 3; steps <= 9; steps += 2) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            // Each row has a generator of its own, so adding or removing a row leaves the others
            // unchanged. Steps is only an upper limit for the distance, as a walk may turn back
            // towards home.
            std::mt19937 generator(seed * 7919 + static_cast<std::uint32_t>(steps));
            QTest::newRow(
                qPrintable(QString("%1 steps back from home, seed %2").arg(steps).arg(seed)))
                << WalkBackFromHome(generator, steps);
        }
    }
    // The last moves of whole deals, where the bound falls short of the
    // distance and the search must rule out the shorter lengths.
    struct TTail {
        std::uint32_t Seed;
        int Moves;
    };
    for (const TTail& tail : {TTail{2, 16}, TTail{4, 16}, TTail{5, 14}, TTail{10, 16}}) {
        TCells cells = SeededDeal(tail.Seed);
        // The moves are used only to get near the end of the deal. The test asks breadth-first
        // search for the distance, so a wrong solution here would not confirm itself.
        const std::vector<TMove> moves = Solve(cells, StateBudget(2'000'000)).Moves;
        // Plays all but the last tail.Moves moves: of 40 moves with a tail of 16, i runs from 0 to
        // 23 and 16 are left. Adding on the left avoids subtracting from the unsigned size, which
        // would wrap for a solution shorter than the tail.
        for (std::size_t i = 0; i + tail.Moves < moves.size(); ++i) {
            cells = Moved(cells, moves[i].Source, moves[i].Target);
        }
        QTest::newRow(
            qPrintable(QString("last %1 moves of deal %2").arg(tail.Moves).arg(tail.Seed)))
            << cells;
    }
}

void TestSolver::provenShortestLengthEqualsBreadthFirstLength()
{
    QFETCH(TCells, cells);
    const TBreadthFirst plain = BreadthFirst(cells, 2'000'000);
    // Fails when the limit was reached before a win was found, and so guards the reads of Distance
    // below.
    QVERIFY(plain.Distance.has_value());

    const TSolution s = Solve(cells, StateBudget(1'000'000));
    QCOMPARE(s.Verdict, TVerdict::Solved);
    QVERIFY(s.ProvenShortest);
    QCOMPARE(static_cast<int>(s.Moves.size()), *plain.Distance);
    QVERIFY(PlaysToSolved(cells, s.Moves));
    // A bound above the true distance could make the search throw away the shortest win.
    QVERIFY(LowerBound(cells) <= *plain.Distance);
}

void TestSolver::boundFallsShortOnSomeDealTails()
{
    // Keeps the tails above honest: at least one needs the search to prove it.
    bool loose = false;
    for (const std::uint32_t seed : {2u, 4u, 5u, 10u}) {
        TCells cells = SeededDeal(seed);
        const TSolution s = Solve(cells, StateBudget(2'000'000));
        // Needed for the checks below: only when the whole solution is shortest is each of its
        // remainders shortest too, so that left is the true distance.
        QVERIFY(s.ProvenShortest);
        for (std::size_t i = 0; i < s.Moves.size(); ++i) {
            const int left = static_cast<int>(s.Moves.size() - i);
            // Checked at every position along the solution, starting with the whole deal, not only
            // within the tails.
            QVERIFY(LowerBound(cells) <= left);
            // Counts only positions at most 16 moves from the end, the length of the longest tail
            // above. With 16 moves left, a bound of 15 is enough to set it.
            loose = loose || (left <= 16 && LowerBound(cells) < left);
            cells = Moved(cells, s.Moves[i].Source, s.Moves[i].Target);
        }
    }
    QVERIFY(loose);
}

namespace {

// Cells with the tiles of each kind exchanged among themselves at random.
TCells ShuffledWithinKinds(TCells Cells, std::mt19937& Generator)
{
    // An ordered map, so that the kinds draw from Generator in the same order in every run. Empty
    // cells are left out, as they hold no tile to have a kind.
    std::map<int, std::vector<int>> cellsOfKind;
    for (int c = 1; c <= CellCount; ++c) {
        if (Cells[c] >= 0) cellsOfKind[KindOf(Cells[c])].push_back(c);
    }
    for (const auto& [kind, cells] : cellsOfKind) {
        // The tiles are copied out before the first one is written back. They return to the same
        // cells in a new order, so each cell keeps its kind, and a kind with a single tile doesn't
        // change.
        std::vector<int> tiles;
        for (const int c : cells)
            tiles.push_back(Cells[c]);
        std::shuffle(tiles.begin(), tiles.end(), Generator);
        for (std::size_t i = 0; i < cells.size(); ++i)
            Cells[cells[i]] = tiles[i];
    }
    return Cells;
}

// How a search over kinds ended, and how many states it took to get there.
struct TKindsRun {
    TSearch::TOutcome Outcome;
    std::uint64_t States;
};

// Runs the search over kinds alone, without the search over positions that Solve also makes. The
// ten minutes only stand in for no time limit; States is what should stop it.
TKindsRun SearchKinds(const TCells& Cells, std::uint64_t States)
{
    TSearch search(2, 3, 0, TSearch::TSpace::Kinds);
    search.Start(Cells);
    const TSearch::TOutcome outcome =
        search.Run(States, std::chrono::steady_clock::now() + std::chrono::minutes(10));
    return {outcome, search.States()};
}

} // namespace

void TestSolver::ruleTellsNoTileApartFromAnotherOfItsKind()
{
    // What proofs over kinds rest on, asked of the rule itself.
    std::mt19937 generator(21);
    // Counts the rounds in which the shuffle changed something. In the others the two positions
    // are equal and the comparison proves nothing.
    int exchanged = 0;
    for (int round = 0; round < 3000; ++round) {
        const TCells cells = RandomPosition(generator);
        const TCells other = ShuffledWithinKinds(cells, generator);
        exchanged += other != cells;
        // Takes all 31 x 31 pairs of cells, so illegal moves must match as well as legal ones. If
        // one pair differed, positions merged by kind could have different moves, and an exhausted
        // search over kinds would prove nothing.
        for (int t = 1; t <= CellCount; ++t) {
            for (int s = 1; s <= CellCount; ++s) {
                QCOMPARE(MoveLegal(other, s, t), MoveLegal(cells, s, t));
            }
        }
    }
    QVERIFY(exchanged > 2000);
}

void TestSolver::sortingKeepsEveryCellsKindAndForgetsExchangesWithinKinds()
{
    std::mt19937 generator(22);
    for (int round = 0; round < 500; ++round) {
        const TCells cells = RandomPosition(generator);
        TCells sorted = cells;
        SortKinds(sorted);
        for (int c = 1; c <= CellCount; ++c) {
            // Empty cells must stay where they are. The next check asks for a kind only where
            // there is a tile.
            QCOMPARE(sorted[c] < 0, cells[c] < 0);
            if (cells[c] >= 0) QCOMPARE(KindOf(sorted[c]), KindOf(cells[c]));
        }
        TCells other = ShuffledWithinKinds(cells, generator);
        SortKinds(other);
        // Two positions that differ only by exchanges within kinds must sort to the same cells, so
        // that one sorted form can stand for all of them.
        QCOMPARE(other, sorted);
    }
    TCells home = HomeCells();
    SortKinds(home);
    // Home must be its own sorted form; otherwise a search over sorted positions could not
    // recognise it.
    QCOMPARE(home, HomeCells());
    // 5|1, 4|2 and 3|3 share pip sum 6 and are alike to the rule.
    TCells swapped = Arranged({{12, 33}, {19, 51}});
    SortKinds(swapped);
    QCOMPARE(swapped, HomeCells());
}

void TestSolver::searchOverKindsAgreesWithBreadthFirst_data()
{
    // The unsolvable rows are small enough for breadth-first search to see everything in reach,
    // which makes its verdict a proof to compare with.
    QTest::addColumn<TCells>("cells");
    // Unsolvable, with a few dozen positions in reach.
    QTest::newRow("5|5 stuck in 6|5's cell") << Arranged({{2, 55}, {8, EmptyCell}, {31, 65}});
    QTest::newRow("6|2 and 5|5 in the reserve") << Arranged({{1, EmptyCell},
                                                             {5, 55},
                                                             {8, 62},
                                                             {11, EmptyCell},
                                                             {24, EmptyCell},
                                                             {29, 52},
                                                             {30, 21},
                                                             {31, 66}});
    QTest::newRow("2|2 in 6|3's cell") << Arranged(
        {{4, 22}, {10, EmptyCell}, {23, 63}, {29, EmptyCell}, {30, EmptyCell}, {31, 53}});
    QTest::newRow("4|2 and 4|4 exchanged") << Arranged(
        {{14, 42}, {16, 44}, {20, EmptyCell}, {28, EmptyCell}, {29, EmptyCell}, {30, 32}, {31, 0}});
    QTest::newRow("no legal move") << Arranged({{27, 0}, {28, EmptyCell}, {29, 10}});
    // Solvable.
    std::mt19937 generator(23);
    // One generator serves all three rows, so each walk depends on those before it. Changing the
    // first step count changes the later positions too.
    for (int steps = 4; steps <= 8; steps += 2) {
        QTest::newRow(qPrintable(QString("%1 steps back from home").arg(steps)))
            << WalkBackFromHome(generator, steps);
    }
}

void TestSolver::searchOverKindsAgreesWithBreadthFirst()
{
    QFETCH(TCells, cells);
    const TBreadthFirst plain = BreadthFirst(cells, 100'000);
    // Breadth-first search must have settled the question. Had it stopped at its limit, neither
    // field would be set and there would be nothing to agree with.
    QVERIFY(plain.Exhausted || plain.Distance);
    const TSearch::TOutcome kinds = SearchKinds(cells, 100'000).Outcome;
    // Together the two comparisons also refuse a search over kinds that ran out of budget, since
    // that is neither Found nor Exhausted.
    QCOMPARE(kinds == TSearch::TOutcome::Found, plain.Distance.has_value());
    QCOMPARE(kinds == TSearch::TOutcome::Exhausted, plain.Exhausted);
}

void TestSolver::deadDealIsProvenUnsolvableOverKinds()
{
    // The search over kinds sees every arrangement within reach of the deal
    // and none solved: a proof of its own, apart from the reach proof.
    const TCells deal = SeededDeal(774);
    const TKindsRun kinds = SearchKinds(deal, 1'000'000);
    QCOMPARE(kinds.Outcome, TSearch::TOutcome::Exhausted);
    const TSolution s = Solve(deal, StateBudget(1'500'000));
    QCOMPARE(s.Verdict, TVerdict::Unsolvable);
    QVERIFY(s.Moves.empty());
}

void TestSolver::lostDealsAreProvenLost_data()
{
    QTest::addColumn<std::uint32_t>("seed");
    // Lost by the reach proof at once (774, 140, 245), or by a search whose
    // dead ends it cuts (404, 1817).
    for (const std::uint32_t seed : {140u, 245u, 404u, 774u, 1817u})
        QTest::newRow(qPrintable(QString("deal %1").arg(seed))) << seed;
}

void TestSolver::lostDealsAreProvenLost()
{
    QFETCH(std::uint32_t, seed);
    const TSolution s = Solve(SeededDeal(seed), StateBudget(DecideStates));
    QCOMPARE(s.Verdict, TVerdict::Unsolvable);
    QVERIFY(s.Moves.empty());
}

namespace {

// Home with a few cells' contents, empty cells among them, dealt about at
// random: small enough for a breadth-first search to see every position in
// reach, and often lost.
TCells FewDealtAbout(std::mt19937& Generator)
{
    TCells cells = HomeCells();
    std::vector<int> chosen;
    std::uniform_int_distribution<int> cell(1, CellCount);
    const int count = std::uniform_int_distribution<int>(3, 7)(Generator);
    while (static_cast<int>(chosen.size()) < count) {
        const int c = cell(Generator);
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end()) chosen.push_back(c);
    }
    // Always some empty cell among them, so that something may move.
    chosen.push_back(FirstReserveCell + std::uniform_int_distribution<int>(0, 2)(Generator));
    std::vector<int> values;
    for (const int c : chosen)
        values.push_back(cells[c]);
    std::shuffle(values.begin(), values.end(), Generator);
    for (std::size_t i = 0; i < chosen.size(); ++i)
        cells[chosen[i]] = values[i];
    // A reserve cell holds only its own tile in play; the rest is kept as dealt.
    return cells;
}

} // namespace

void TestSolver::searchOverKindsNeverCallsAWinnablePositionLost()
{
    // Over kinds, sorted positions stand for others: a proof that holds only
    // for the sorted one's own tiles would call winnable positions lost.
    std::mt19937 generator(32);
    int won = 0, lost = 0;
    for (int round = 0; round < 600; ++round) {
        const TCells cells = FewDealtAbout(generator);
        const TBreadthFirst plain = BreadthFirst(cells, 20'000);
        if (!plain.Distance && !plain.Exhausted) continue;
        const TSearch::TOutcome kinds = SearchKinds(cells, 100'000).Outcome;
        if (plain.Distance) {
            ++won;
            QVERIFY2(kinds == TSearch::TOutcome::Found, qPrintable(QString("round %1").arg(round)));
        } else {
            lost += kinds == TSearch::TOutcome::Exhausted;
        }
    }
    QVERIFY(won > 100);
    QVERIFY(lost > 50);
}

void TestSolver::reachProofNeverCallsAWinnablePositionLost()
{
    std::mt19937 generator(31);
    int lostByReach = 0, lost = 0, won = 0;
    for (int round = 0; round < 1500; ++round) {
        const TCells cells =
            round % 3 == 0 ? WalkBackFromHome(generator, 4 + round % 9) : FewDealtAbout(generator);
        const bool reachLost = ReachShowsLost(cells);
        const TBreadthFirst plain = BreadthFirst(cells, 20'000);
        if (plain.Distance) {
            ++won;
            QVERIFY2(!reachLost, qPrintable(QString("round %1").arg(round)));
        } else if (plain.Exhausted) {
            ++lost;
            lostByReach += reachLost;
        }
        if (reachLost) QVERIFY(!plain.Distance);
    }
    // Both kinds of position were met, and the proof found most of the lost.
    qInfo("%d won, %d lost, %d of them by the reach proof", won, lost, lostByReach);
    QVERIFY(won > 300);
    QVERIFY(lostByReach > lost / 2);
}

void TestSolver::stateBudgetRunningOutIsUndecided()
{
    const TSolution s = Solve(SeededDeal(1), StateBudget(50));
    QCOMPARE(s.Verdict, TVerdict::Undecided);
    QVERIFY(!s.OutOfTime);
    QVERIFY(s.Moves.empty());
    // Each stage holds at most 50 positions at once: the first search, the
    // search over kinds beside it, then the first search alone again.
    QVERIFY2(s.States >= 50 && s.States <= 2 * 50, qPrintable(QString::number(s.States)));
}

void TestSolver::firstSolutionOnlyWhenShortestIsNotSought()
{
    // Deal 1's first solution is longer than its shortest one.
    const TCells deal = SeededDeal(1);
    TBudget first = StateBudget(400'000);
    first.SeekShortest = false;
    const TSolution quick = Solve(deal, first);
    const TSolution best = Solve(deal, StateBudget(400'000));
    QCOMPARE(quick.Verdict, TVerdict::Solved);
    QVERIFY(!quick.ProvenShortest);
    QVERIFY(PlaysToSolved(deal, quick.Moves));
    QCOMPARE(best.Verdict, TVerdict::Solved);
    QVERIFY(best.ProvenShortest);
    QVERIFY(PlaysToSolved(deal, best.Moves));
    // Strictly shorter, so this deal really shows the two modes apart. If a change to the search
    // makes its first solution shortest, the test needs another deal.
    QVERIFY(best.Moves.size() < quick.Moves.size());
}

void TestSolver::shortestIsNotClaimedWhenTheBudgetEndsTheProof()
{
    // Deal 5's proof holds many more positions than its first solution.
    const TCells deal = SeededDeal(5);
    TBudget first = StateBudget(400'000);
    first.SeekShortest = false;
    const TSolution quick = Solve(deal, first);
    QVERIFY(Solve(deal, StateBudget(400'000)).ProvenShortest);
    // Enough for the first solution, far too little to prove a shortest one:
    // the proof may hold as many positions at once as the first search did.
    const TSolution s = Solve(deal, StateBudget(quick.States));
    QCOMPARE(s.Verdict, TVerdict::Solved);
    QVERIFY(!s.ProvenShortest);
    QCOMPARE(s.Moves, quick.Moves);
    // The first solution's stages, then the proof, each within the budget.
    QVERIFY2(s.States <= 3 * quick.States, qPrintable(QString::number(s.States)));
}

void TestSolver::quickBoundFollowsAMoveExactlyAndStaysBelowTheFullBound()
{
    std::mt19937 generator(11);
    for (int round = 0; round < 300; ++round) {
        // Even rounds take the deal with the round's number as its seed, odd rounds a random
        // arrangement.
        const TCells cells = round % 2 ? RandomPosition(generator) : SeededDeal(round);
        const TQuickBound quick(cells);
        QVERIFY(quick.Value() <= LowerBound(cells));
        for (int t = 1; t <= CellCount; ++t) {
            if (cells[t] >= 0) continue;
            for (int s = 1; s <= CellCount; ++s) {
                if (cells[s] < 0) continue;
                // Tries each tile in each empty cell, legal or not: 3 x 28 = 84 moves a round. The
                // value worked out from the old bound must equal one built afresh from the moved
                // cells, or errors would add up along a line of moves.
                QCOMPARE(quick.AfterMove(s, t), TQuickBound(Moved(cells, s, t)).Value());
            }
        }
    }
}

void TestSolver::fullBoundDropsByAtMostOnePerLegalMove()
{
    std::mt19937 generator(12);
    for (int round = 0; round < 2000; ++round) {
        const TCells cells = RandomPosition(generator);
        const int bound = LowerBound(cells);
        for (const TStep& m : LegalMoves(cells)) {
            // A bound of 12 may fall to 11 after one move, but not to 10. Since a move costs one,
            // a larger drop would mean that the bound before it was too high or the one after it
            // too low for its place on the path.
            QVERIFY(LowerBound(Moved(cells, m.Source, m.Target)) >= bound - 1);
        }
    }
}

void TestSolver::boundCountsForcedTrips_data()
{
    QTest::addColumn<TCells>("cells");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("shortest");
    // The reserve empty, so only 0|0 can move: out of its home into cell 29,
    // and back once 1|0 and 1|1 have changed places through cell 28.
    QTest::newRow("0|0 at home, the triangle full") << Arranged({{26, 10}, {27, 11}}) << 5 << 5;
    // 1|0 needs 2|0 or 1|1 above its home, so 0|0 in 2|0's home must go
    // first; and 0|0 needs 1|0, the only tile of its sum, above its own.
    QTest::newRow("0|0 waits for 1|0, which waits for 0|0 to leave")
        << Arranged({{25, 0}, {27, EmptyCell}, {28, EmptyCell}, {30, 10}, {31, 20}}) << 4 << 4;
    // 1|0 needs 2|0 above its home (1|1, the other tile of that sum, stays
    // at home), 2|0 needs a sum of 3 above its own, where 4|0 stands, and
    // 4|0 waits for 1|0 to leave its home: a cycle, one more move.
    QTest::newRow("1|0 waits for 2|0 while 1|1 stays at home")
        << Arranged({{18, 10}, {22, 40}, {25, EmptyCell}, {27, EmptyCell}, {30, 30}, {31, 20}}) << 5
        << 9;
}

void TestSolver::boundCountsForcedTrips()
{
    QFETCH(TCells, cells);
    QFETCH(int, counted);
    QFETCH(int, shortest);
    QVERIFY(!PositionError(ValuesFromCells(cells)));
    const TBreadthFirst plain = BreadthFirst(cells, 200'000);
    QCOMPARE(plain.Distance, std::optional<int>(shortest));
    QVERIFY2(LowerBound(cells) >= counted, qPrintable(QString::number(LowerBound(cells))));
    QVERIFY(LowerBound(cells) <= shortest);
}

void TestSolver::boundNeverExceedsTheBreadthFirstLength()
{
    // Random play from home, often back to a full triangle, where 0|0's trip
    // counts: the bound never claims more moves than the shortest win.
    std::mt19937 generator(13);
    int full = 0;
    for (int round = 0; round < 400; ++round) {
        TCells cells = HomeCells();
        const int steps = 2 + round % 9;
        for (int n = 0; n < steps + 6; ++n) {
            std::vector<TStep> moves = LegalMoves(cells);
            // Every other round ends with the reserve's tiles played back.
            if (n >= steps) {
                if (round % 2 == 0) break;
                std::erase_if(moves, [](const TStep& m) { return m.Source < FirstReserveCell; });
                if (moves.empty()) break;
            }
            const TStep m =
                moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(generator)];
            cells = Moved(cells, m.Source, m.Target);
        }
        const TBreadthFirst plain = BreadthFirst(cells, 20'000);
        if (!plain.Distance) continue;
        QVERIFY2(LowerBound(cells) <= *plain.Distance,
                 qPrintable(QString("round %1: bound %2, shortest %3")
                                .arg(round)
                                .arg(LowerBound(cells))
                                .arg(*plain.Distance)));
        full += cells[29] < 0 && cells[30] < 0 && cells[31] < 0 && !IsSolved(cells);
    }
    QVERIFY(full > 50);
}

void TestSolver::packedPositionsRoundTripAndFollowAMove()
{
    std::mt19937 generator(13);
    for (int round = 0; round < 500; ++round) {
        const TCells cells = RandomPosition(generator);
        const TPackedPosition packed = Pack(cells);
        // Nothing may be lost in packing, the places of the empty cells included.
        QCOMPARE(Unpack(packed), cells);
        for (int t = 1; t <= CellCount; ++t) {
            if (cells[t] >= 0) continue;
            // One cell is drawn for each empty cell, and the draw is skipped when it hits another
            // empty one. The move need not be legal, as packing knows nothing of the rule.
            const int s = std::uniform_int_distribution<int>(1, CellCount)(generator);
            if (cells[s] < 0) continue;
            QVERIFY(AfterMove(packed, s, t) == Pack(Moved(cells, s, t)));
        }
    }
    // Guards the comparisons above: an equality that held for any two positions would pass them
    // all.
    QVERIFY(!(Pack(SeededDeal(1)) == Pack(SeededDeal(2))));
}

void TestSolver::positionError_data()
{
    QTest::addColumn<std::vector<int>>("values");
    QTest::addColumn<QString>("message");
    const std::vector<int> home = ValuesFromCells(HomeCells());
    std::vector<int> shorter = home;
    shorter.pop_back();
    std::vector<int> longer = home;
    longer.push_back(EmptyCell);
    // Returns a copy of home with one value changed. Cells count from 1 and the vector from 0, so
    // with(9, 45) sets v[8].
    const auto with = [&](int Cell, int Value) {
        std::vector<int> v = home;
        v[Cell - 1] = Value;
        return v;
    };
    // An empty message means that no error is expected.
    QTest::newRow("home") << home << QString();
    QTest::newRow("30 values") << shorter << "expected 31 values (cells 1..31), got 30";
    QTest::newRow("32 values") << longer << "expected 31 values (cells 1..31), got 32";
    QTest::newRow("no values") << std::vector<int>{} << "got 0";
    QTest::newRow("4|5 is written 54") << with(9, 45) << "cell 9 holds 45, which is no tile";
    QTest::newRow("7 pips") << with(1, 67) << "cell 1 holds 67, which is no tile";
    QTest::newRow("-2") << with(30, -2) << "cell 30 holds -2, which is no tile";
    QTest::newRow("tile twice") << with(29, 64) << "tile 6|4 (64) appears twice, in cells 3 and 29";
    // Emptying cell 5 takes 6|2 off the board, so the message can name the missing tile as well as
    // the count.
    QTest::newRow("four empty cells")
        << with(5, EmptyCell) << "4 empty cells, expected exactly 3 (missing: 6|2 (62))";
}

void TestSolver::positionError()
{
    QFETCH(std::vector<int>, values);
    QFETCH(QString, message);
    const std::optional<std::string> error = PositionError(values);
    // The empty message needs its own branch, because every string contains the empty one and the
    // check below would pass for any error.
    if (message.isEmpty()) {
        QVERIFY(!error);
        QCOMPARE(CellsFromValues(values), HomeCells());
    } else {
        QVERIFY(error);
        QVERIFY2(QString::fromStdString(*error).contains(message), error->c_str());
    }
}

QTEST_APPLESS_MAIN(TestSolver)
#include "test_solver.moc"
