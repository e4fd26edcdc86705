/*
 * Checks the rules of the domino board through plain functions: where cells lie, which moves are
 * allowed, what an empty cell takes and which board a seed deals. A tile is a number, ten times
 * its higher end plus its lower, so 6|4 is 64. Cells count from 1: the first 28 form rows that
 * shorten from seven cells to one, and 29 to 31 are the reserve. The data slots pair boards with
 * expected answers, and the slots they are named after fetch and compare one row at a time. Most
 * boards are the home arrangement with a few cells overwritten through Arranged.
 */
#include "Arranged.h"
#include "Deal.h"
#include "FullSet.h"
#include "Layout.h"
#include "MoveRule.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first, to
// fill the table for the test of that name. A failed check returns from the slot at once, so later
// checks in the same row or loop do not run.
class TestMoveRule : public QObject {
    Q_OBJECT
  private slots:
    void homeLayoutMatchesTheTable();
    void pipSum_data();
    void pipSum();
    void placement_data();
    void placement();
    void everyTopRowCellTakesOnlyItsOwnTile();
    void whatACellTakes_data();
    void whatACellTakes();
    void shuffleKeepsTheSetAndTheReserveCells();
    void dealDrawCoversOneToTwentyEightEvenly();
    void seedsNameTheirArrangements_data();
    void seedsNameTheirArrangements();
};

void TestMoveRule::homeLayoutMatchesTheTable()
{
    struct TRow {
        int Cell, X, Y, Value;
    };
    // Columns lie 90 apart and rows 50 apart, each row starting one column further right. Cell 28,
    // in column 7 of row 7, is thus at 10 + 6 * 90 = 550 and 20 + 6 * 50 = 320. The reserve cells
    // share that bottom row and have no home tile, hence -1.
    const TRow rows[] = {{1, 10, 20, 66},    {2, 100, 20, 65},   {7, 550, 20, 60},
                         {8, 100, 70, 55},   {13, 550, 70, 50},  {14, 190, 120, 44},
                         {19, 280, 170, 33}, {23, 370, 220, 22}, {26, 460, 270, 11},
                         {27, 550, 270, 10}, {28, 550, 320, 0},  {29, 10, 320, -1},
                         {30, 100, 320, -1}, {31, 190, 320, -1}};
    for (const TRow& r : rows) {
        QCOMPARE(HomePlace(r.Cell).X, r.X);
        QCOMPARE(HomePlace(r.Cell).Y, r.Y);
        QCOMPARE(HomeValue(r.Cell), r.Value);
    }
    for (int c = 1; c <= 7; ++c)
        QCOMPARE(CellAbove(c), -1);
    // The distance to the cell above is not constant, because the rows shorten: it is 6 from cell
    // 8 and only 1 from cell 28.
    QCOMPARE(CellAbove(8), 2);
    QCOMPARE(CellAbove(28), 27);
}

void TestMoveRule::pipSum_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("sum");
    QTest::newRow("0|0") << 0 << 0;
    QTest::newRow("6|6") << 66 << 12;
    QTest::newRow("5|4") << 54 << 9;
    QTest::newRow("empty") << EmptyCell << -1;
}

void TestMoveRule::pipSum()
{
    QFETCH(int, value);
    QFETCH(int, sum);
    QCOMPARE(PipSum(value), sum);
}

void TestMoveRule::placement_data()
{
    QTest::addColumn<TCells>("cells");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("allowed");

    // Cell 28 holds 0|0 at home, 26 holds 1|1 and 23 holds 2|2.
    const TCells zeroOut = Arranged({{28, EmptyCell}, {29, 0}});
    QTest::newRow("29 takes 0|0") << HomeCells() << 28 << 29 << true;
    QTest::newRow("29 refuses 1|1") << HomeCells() << 26 << 29 << false;
    QTest::newRow("30 refuses 0|0") << HomeCells() << 28 << 30 << false;
    QTest::newRow("30 refuses 1|1 while 29 is empty") << HomeCells() << 26 << 30 << false;
    // A filled cell 29 is not enough; it has to hold 0|0 itself.
    QTest::newRow("30 refuses 1|1 while 29 holds 2|2")
        << Arranged({{23, EmptyCell}, {29, 22}}) << 26 << 30 << false;
    QTest::newRow("30 takes 1|1 after 0|0") << zeroOut << 26 << 30 << true;
    QTest::newRow("31 refuses 2|2 while 30 is empty") << zeroOut << 23 << 31 << false;
    // Cell 29 is empty here and 0|0 is still in cell 28, so the row shows that cell 31 depends on
    // cell 30 alone.
    QTest::newRow("31 takes 2|2 after 1|1 whatever 29 holds")
        << Arranged({{26, EmptyCell}, {30, 11}}) << 23 << 31 << true;
    // Cell 30 already holds 1|1, so the refusal can only come from the tile offered. That takes a
    // second 1|1, in cell 23, and this board is therefore no full set.
    QTest::newRow("31 refuses 1|1")
        << Arranged({{26, EmptyCell}, {30, 11}, {23, 11}}) << 23 << 31 << false;
    QTest::newRow("cell 3 takes 6|4") << Arranged({{3, EmptyCell}, {29, 64}}) << 29 << 3 << true;
    QTest::newRow("cell 3 refuses 6|5")
        << Arranged({{3, EmptyCell}, {2, EmptyCell}, {29, 65}}) << 29 << 3 << false;
    QTest::newRow("cell 7 refuses 6|6")
        << Arranged({{7, EmptyCell}, {1, EmptyCell}, {29, 66}}) << 29 << 7 << false;
    // Under 6|5 (sum 11) any tile of sum 10 goes: 5|5 at home, or 6|4.
    QTest::newRow("6|4 below 6|5") << Arranged({{8, EmptyCell}, {29, 55}}) << 3 << 8 << true;
    QTest::newRow("5|5 below 6|5") << Arranged({{8, EmptyCell}, {29, 55}}) << 29 << 8 << true;
    // Cell 9 holds 5|4 at home. Its sum of 9 is below 11 but not exactly one less, which is what
    // the rule asks.
    QTest::newRow("5|4 refused below 6|5")
        << Arranged({{8, EmptyCell}, {29, 55}}) << 9 << 8 << false;
    // 5|5 is the home tile of cell 8, yet it is refused, since an empty cell above gives no sum to
    // follow.
    QTest::newRow("nothing below an empty cell")
        << Arranged({{2, EmptyCell}, {8, EmptyCell}, {29, 55}}) << 29 << 8 << false;
    QTest::newRow("0|0 below 1|0") << Arranged({{28, EmptyCell}, {29, 0}}) << 29 << 28 << true;
    QTest::newRow("1|0 refused below 1|0")
        << Arranged({{28, EmptyCell}, {29, 0}}) << 27 << 28 << false;
}

void TestMoveRule::placement()
{
    QFETCH(TCells, cells);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(bool, allowed);
    QCOMPARE(PlacementAllowed(cells, source, target), allowed);
}

void TestMoveRule::everyTopRowCellTakesOnlyItsOwnTile()
{
    // The top row at home reads 6|6 to 6|0 from the left.
    const int ownTile[] = {0, 66, 65, 64, 63, 62, 61, 60};
    for (int t = 1; t <= 7; ++t) {
        for (int a = 0; a <= 6; ++a) {
            // Keeping b at or below a yields each of the 28 tiles once, with its higher end first
            // as the encoding needs.
            for (int b = 0; b <= a; ++b) {
                TCells cells = HomeCells();
                cells[t] = EmptyCell;
                // The tile also stays in its home cell unless that is cell t, so most of these
                // boards hold it twice. The answer must depend only on the tile offered and the
                // target.
                cells[29] = 10 * a + b;
                QCOMPARE(PlacementAllowed(cells, 29, t), cells[29] == ownTile[t]);
            }
        }
    }
}

void TestMoveRule::whatACellTakes_data()
{
    QTest::addColumn<TCells>("cells");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("sum");
    QTest::addColumn<int>("waitsFor");
    const TCells home = HomeCells();
    // A cell that takes one particular tile reports it in Tile and has a Sum of -1. WaitsFor is 0
    // when nothing has to come first, otherwise the number of the cell that must be filled before.
    QTest::newRow("reserve 1 takes 0|0") << home << 29 << 0 << -1 << 0;
    QTest::newRow("reserve 2 waits for 0|0 in reserve 1") << home << 30 << 11 << -1 << 29;
    QTest::newRow("reserve 2 takes 1|1 once 0|0 stands in reserve 1")
        << Arranged({{28, EmptyCell}, {29, 0}}) << 30 << 11 << -1 << 0;
    QTest::newRow("reserve 3 waits for 1|1 in reserve 2")
        << Arranged({{28, EmptyCell}, {29, 0}}) << 31 << 22 << -1 << 30;
    QTest::newRow("cell 3 takes 6|4") << Arranged({{3, EmptyCell}, {29, 64}}) << 3 << 64 << -1 << 0;
    // Where any tile of the right sum fits, Tile is EmptyCell and Sum carries the answer: 6|5
    // makes 11, less one is 10.
    QTest::newRow("below 6|5 a sum of 10")
        << Arranged({{8, EmptyCell}, {29, 55}}) << 8 << EmptyCell << 10 << 0;
    QTest::newRow("below 1|0 a sum of 0")
        << Arranged({{28, EmptyCell}, {29, 0}}) << 28 << EmptyCell << 0 << 0;
    // The sum of an empty cell is -1, and one less is -2. No tile has that sum, and it stays
    // distinct from the -1 of cells that take a particular tile.
    QTest::newRow("below an empty cell no sum")
        << Arranged({{2, EmptyCell}, {8, EmptyCell}, {29, 55}}) << 8 << EmptyCell << -2 << 0;
}

void TestMoveRule::whatACellTakes()
{
    QFETCH(TCells, cells);
    QFETCH(int, target);
    QFETCH(int, tile);
    QFETCH(int, sum);
    QFETCH(int, waitsFor);
    const TTakes takes = Takes(cells, target);
    QCOMPARE(takes.Tile, tile);
    QCOMPARE(takes.Sum, sum);
    QCOMPARE(takes.WaitsFor, waitsFor);
}

void TestMoveRule::shuffleKeepsTheSetAndTheReserveCells()
{
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        const TCells cells = SeededDeal(seed);
        QCOMPARE(cells[29], EmptyCell);
        QCOMPARE(cells[30], EmptyCell);
        QCOMPARE(cells[31], EmptyCell);
        QVERIFY(IsFullSet(cells));
    }
}

void TestMoveRule::dealDrawCoversOneToTwentyEightEvenly()
{
    TDealDraw draw(3);
    std::array<int, TileCount + 2> seen{};
    // Each cell expects 1000 hits with a standard deviation of about 31, so the band of 850 to
    // 1150 lies nearly five deviations either way.
    for (int n = 0; n < 28 * 1000; ++n) {
        const int j = draw();
        // This has to come before the count, because a failure returns here and so keeps a bad
        // draw from indexing outside the array.
        QVERIFY2(InRange(j, 1, TileCount), qPrintable(QString::number(j)));
        ++seen[j];
    }
    // About 1000 each; a skewed reduction puts some cells far off.
    for (int j = 1; j <= TileCount; ++j)
        QVERIFY2(InRange(seen[j], 850, 1150), qPrintable(QString("%1: %2").arg(j).arg(seen[j])));
}

void TestMoveRule::seedsNameTheirArrangements_data()
{
    // QFETCH needs the exact column type, so the rows spell out quint64; a plain 0 would be an int
    // and be rejected.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<std::vector<int>>("cells");
    // Worked out from SplitMix64 by a program apart from this code.
    QTest::newRow("seed 0") << quint64{0}
                            << std::vector<int>{50, 62, 51, 30, 11, 65, 31, 64, 61, 10,
                                                60, 40, 44, 42, 55, 41, 0,  54, 20, 53,
                                                66, 32, 43, 33, 52, 21, 22, 63};
    QTest::newRow("seed 1") << quint64{1}
                            << std::vector<int>{50, 20, 61, 60, 42, 54, 44, 65, 66, 21,
                                                63, 40, 53, 0,  51, 30, 62, 41, 43, 52,
                                                31, 11, 64, 10, 32, 22, 33, 55};
    QTest::newRow("seed 42") << quint64{42}
                             << std::vector<int>{42, 32, 65, 66, 10, 60, 64, 52, 44, 62,
                                                 41, 61, 30, 11, 63, 22, 33, 55, 53, 0,
                                                 20, 50, 31, 54, 51, 21, 43, 40};
    QTest::newRow("seed 4294967295")
        << quint64{4294967295u}
        << std::vector<int>{55, 52, 62, 32, 33, 60, 21, 50, 30, 31, 44, 53, 41, 54,
                            40, 0,  64, 63, 43, 51, 42, 66, 10, 11, 65, 61, 20, 22};
}

void TestMoveRule::seedsNameTheirArrangements()
{
    QFETCH(quint64, seed);
    QFETCH(std::vector<int>, cells);
    const TCells deal = SeededDeal(seed);
    // Index 0 is no cell and is skipped; the end is exclusive, so the slice stops just before the
    // reserve cells, which are checked on their own below.
    QCOMPARE(std::vector<int>(deal.begin() + 1, deal.begin() + FirstReserveCell), cells);
    QCOMPARE(deal[29], EmptyCell);
    QCOMPARE(deal[30], EmptyCell);
    QCOMPARE(deal[31], EmptyCell);
}

QTEST_APPLESS_MAIN(TestMoveRule)
#include "test_move_rule.moc"
