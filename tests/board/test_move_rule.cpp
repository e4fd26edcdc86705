/*
 * Checks the rules of the game on plain cell arrays, with no board or canvas. The home layout is
 * compared with a written table, then single moves are judged by PlacementAllowed from an
 * arrangement, a source cell and a target cell. The arrangement is the one before the move, so the
 * source still holds its tile. Three kinds of target have their own rule: the top row, the cells
 * below it and the reserve.
 */
#include "Arranged.h"
#include "Deal.h"
#include "Layout.h"
#include "MoveRule.h"

#include <QTest>

#include <algorithm>
#include <random>

class TestMoveRule : public QObject {
    Q_OBJECT
  private slots:
    void homeLayoutMatchesTheTable();
    void pipSum_data();
    void pipSum();
    void placement_data();
    void placement();
    void everyTopRowCellTakesOnlyItsOwnTile();
    void shuffleKeepsTheSetAndTheReserveCells();
};

void TestMoveRule::homeLayoutMatchesTheTable()
{
    struct TRow {
        int Cell, X, Y, Value;
    };
    // These rows include the first cell of each line of the triangle. Each line starts one column,
    // 90 pixels, further right and 50 lower, so cell 8 at (100, 70) lies under cell 2 and not
    // under cell 1.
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
    QCOMPARE(FindPlace(550, 320), 28);
    QCOMPARE(FindPlace(550, 270), 27);
    QCOMPARE(FindPlace(10, 270), -1);
    for (int c = 1; c <= 7; ++c)
        QCOMPARE(CellAbove(c), -1);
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
    // The reserve fills from the left with 0|0, 1|1 and 2|2. Cell 29 takes 0|0 from the start; the
    // other two also need the right double in the cell before them.
    QTest::newRow("29 takes 0|0") << HomeCells() << 28 << 29 << true;
    QTest::newRow("29 refuses 1|1") << HomeCells() << 26 << 29 << false;
    QTest::newRow("30 refuses 0|0") << HomeCells() << 28 << 30 << false;
    QTest::newRow("30 refuses 1|1 while 29 is empty") << HomeCells() << 26 << 30 << false;
    QTest::newRow("30 refuses 1|1 while 29 holds 2|2")
        << Arranged({{23, EmptyCell}, {29, 22}}) << 26 << 30 << false;
    QTest::newRow("30 takes 1|1 after 0|0") << zeroOut << 26 << 30 << true;
    QTest::newRow("31 refuses 2|2 while 30 is empty") << zeroOut << 23 << 31 << false;
    // Cell 29 is empty here, which shows that cell 31 looks at cell 30 and no further back.
    QTest::newRow("31 takes 2|2 after 1|1 whatever 29 holds")
        << Arranged({{26, EmptyCell}, {30, 11}}) << 23 << 31 << true;
    QTest::newRow("31 refuses 1|1")
        << Arranged({{26, EmptyCell}, {30, 11}, {23, 11}}) << 23 << 31 << false;
    QTest::newRow("cell 3 takes 6|4") << Arranged({{3, EmptyCell}, {29, 64}}) << 29 << 3 << true;
    // Cell 2 is emptied because its 6|5 is the tile now waiting in 29, so the set holds no tile
    // twice.
    QTest::newRow("cell 3 refuses 6|5")
        << Arranged({{3, EmptyCell}, {2, EmptyCell}, {29, 65}}) << 29 << 3 << false;
    QTest::newRow("cell 7 refuses 6|6")
        << Arranged({{7, EmptyCell}, {1, EmptyCell}, {29, 66}}) << 29 << 7 << false;
    // Under 6|5 (sum 11) any tile of sum 10 goes: 5|5 at home, or 6|4.
    QTest::newRow("6|4 below 6|5") << Arranged({{8, EmptyCell}, {29, 55}}) << 3 << 8 << true;
    QTest::newRow("5|5 below 6|5") << Arranged({{8, EmptyCell}, {29, 55}}) << 29 << 8 << true;
    QTest::newRow("5|4 refused below 6|5")
        << Arranged({{8, EmptyCell}, {29, 55}}) << 9 << 8 << false;
    // An empty cell has the sum -1, so a tile below it would need -2, which no tile has.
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
    for (int t = 1; t <= 7; ++t) {
        for (int a = 0; a <= 6; ++a) {
            // With b up to a, the loops give each of the 28 tiles once. Cell t accepts 6|(7 - t)
            // alone: for cell 3 that is a = 6 and b = 4, the tile 64.
            for (int b = 0; b <= a; ++b) {
                TCells cells = HomeCells();
                cells[t] = EmptyCell;
                cells[29] = 10 * a + b;
                QCOMPARE(PlacementAllowed(cells, 29, t), a == 6 && b == 7 - t);
            }
        }
    }
}

void TestMoveRule::shuffleKeepsTheSetAndTheReserveCells()
{
    // The fixed seed makes a failure repeatable. The generator lives outside the loop, so the
    // rounds continue one sequence instead of repeating the same shuffle.
    std::mt19937 generator(7);
    for (int round = 0; round < 50; ++round) {
        TCells cells = HomeCells();
        ShuffleCells(cells, generator);
        QCOMPARE(cells[29], EmptyCell);
        QCOMPARE(cells[30], EmptyCell);
        QCOMPARE(cells[31], EmptyCell);
        // Index 0 is no cell, so the tiles of the triangle are the elements 1 to 28. Sorting
        // removes the order and leaves a comparison of the sets.
        std::vector<int> tiles(cells.begin() + 1, cells.begin() + 29);
        std::sort(tiles.begin(), tiles.end());
        // Kept in a variable because two calls of HomeCells would give iterators into two
        // different temporaries.
        const TCells homeCells = HomeCells();
        std::vector<int> home(homeCells.begin() + 1, homeCells.begin() + 29);
        std::sort(home.begin(), home.end());
        QCOMPARE(tiles, home);
    }
}

// No application object is created, as nothing here draws or needs an event loop.
QTEST_APPLESS_MAIN(TestMoveRule)
#include "test_move_rule.moc"
