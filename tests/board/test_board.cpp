/*
 * Drives a board whose cells 1 to 28 form a triangle and whose cells 29 to 31 are a reserve that
 * starts empty. A test builds a fresh fixture, acts on its board and reads back values, visibility
 * or canvas pixels. A tile is a two-digit number, 64 for 6|4, and the expected places, deals and
 * moves come from the free layout, deal and rule functions, so the board and those functions are
 * held to one another.
 */
#include "Deal.h"
#include "MoveRule.h"
#include "TBoard.h"
#include "TCanvas.h"

#include <QTest>

#include <algorithm>
#include <vector>

namespace {

struct TFixture {
    TCanvas Canvas{QSize(650, 440), clGreen};
    TBoard Board;
    TFixture()
    {
        // The board needs its canvas before anything can be shown; Reset then fills in the solved
        // home and leaves the cells hidden.
        Board.Init(&Canvas);
        Board.Reset();
    }
};

} // namespace

class TestBoard : public QObject {
    Q_OBJECT
  private slots:
    void resetLaysOutTheHomeAndIsSolved();
    void cellAt_data();
    void cellAt();
    void findCell_data();
    void findCell();
    void placementRuleAgreesWithFindCellAndPipSum();
    void shuffleShowsTheSeededDealAndRecordsIt();
    void shuffleUsesTheInjectedDraw();
    void restoreDealGivesBackTheDeal();
    void solvedIsFalseWithATileInReserve();
    void exchangeTwiceRestoresAndShowsBoth();
    void paintsWithinTheBoardArea();
};

void TestBoard::resetLaysOutTheHomeAndIsSolved()
{
    TFixture f;
    QVERIFY(f.Board.Solved());
    for (int i = 1; i <= CellCount; ++i) {
        QCOMPARE(f.Board.Cells[i].GetX(), HomePlace(i).X);
        QCOMPARE(f.Board.Cells[i].GetY(), HomePlace(i).Y);
        QCOMPARE(f.Board.Cells[i].Value, HomeValue(i));
        QVERIFY(!f.Board.Cells[i].IsVisible());
    }
    for (int i = 29; i <= 31; ++i)
        QCOMPARE(f.Board.Cells[i].Value, EmptyCell);
    // Reset paints nothing.
    QCOMPARE(f.Canvas.Pixel(15, 30), ToRgb(clGreen));
}

void TestBoard::cellAt_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("cell");
    // A hit box runs from 2 pixels before a cell's place to 82 across and 42 down from it. Cell 1
    // at (10, 20) therefore takes x 8 to 92 and y 18 to 62, while the next column begins at 98 and
    // the next row at 68, so 95 and 65 fall in the gaps.
    QTest::newRow("gap across") << 95 << 40 << -1;
    QTest::newRow("gap between rows") << 150 << 65 << -1;
    QTest::newRow("cell 1 top-left") << 8 << 18 << 1;
    QTest::newRow("cell 1 bottom-right") << 92 << 62 << 1;
    QTest::newRow("reserve 29") << 8 << 318 << 29;
    QTest::newRow("cell 28 far corner") << 632 << 362 << 28;
    QTest::newRow("reserve 31") << 200 << 330 << 31;
    QTest::newRow("outside") << 5 << 5 << -1;
}

void TestBoard::cellAt()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, cell);
    TFixture f;
    QCOMPARE(f.Board.CellAt(x, y), cell);
}

void TestBoard::findCell_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("cell");
    QTest::newRow("28") << 550 << 320 << 28;
    QTest::newRow("27") << 550 << 270 << 27;
    QTest::newRow("none at 10,270") << 10 << 270 << -1;
    QTest::newRow("29") << 10 << 320 << 29;
    for (int i = 1; i <= 7; ++i)
        QTest::addRow("above cell %d", i) << HomePlace(i).X << HomePlace(i).Y - 50 << -1;
}

void TestBoard::findCell()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, cell);
    TFixture f;
    QCOMPARE(f.Board.FindCell(x, y), cell);
}

void TestBoard::placementRuleAgreesWithFindCellAndPipSum()
{
    TFixture f;
    int asked = 0;
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        // A deal with three tiles of the triangle moved to the reserve.
        TCells cells = SeededDeal(seed);
        // The offsets 0, 9 and 18 stay different modulo 28, so three separate tiles leave the
        // triangle. Seed 0 empties cells 1, 10 and 19.
        for (int r = 29; r <= 31; ++r)
            std::swap(cells[r], cells[1 + static_cast<int>((seed * 5 + 9 * (r - 29)) % 28)]);
        for (int i = 1; i <= CellCount; ++i)
            f.Board.Cells[i].Value = cells[i];
        // Cells 1 to 7 have nothing above them, so FindCell would give -1 there, which is no index
        // into Cells.
        for (int t = 8; t < FirstReserveCell; ++t) {
            if (cells[t] >= 0) continue;
            const TDomino& above =
                f.Board.Cells[f.Board.FindCell(HomePlace(t).X, HomePlace(t).Y - RowPitch)];
            for (int s = 1; s <= CellCount; ++s) {
                if (cells[s] < 0) continue;
                QCOMPARE(PlacementAllowed(cells, s, t),
                         above.PipSum() == f.Board.Cells[s].PipSum() + 1);
                ++asked;
            }
        }
    }
    // Keeps the test from passing by skipping everything. A seed asks at most 3 gaps times 28
    // tiles, 84 questions, and a gap in the top row asks none.
    QVERIFY(asked > 1000);
}

void TestBoard::shuffleShowsTheSeededDealAndRecordsIt()
{
    // That a deal is a whole set is the rules' test; here the board takes it and keeps it.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        TFixture f;
        f.Board.Shuffle(TDealDraw(seed));
        QCOMPARE(f.Board.Values(), SeededDeal(seed));
        for (int i = 1; i <= CellCount; ++i)
            QCOMPARE(f.Board.Deal[i], f.Board.Cells[i].Value);
    }
}

void TestBoard::shuffleUsesTheInjectedDraw()
{
    TFixture f;
    // 1000 exchanges of cell 1 with cells 2, 3, 2, 3, ...: an even number with each.
    int n = 0;
    // Cells 1 to 3 start as 66, 65, 64. The draws 2 and 3 make them 64, 66, 65, the next two make
    // them 65, 64, 66, and a third pair would bring back the start. 500 pairs leave a remainder of
    // 2.
    f.Board.Shuffle([&] { return 2 + (n++ % 2); });
    QCOMPARE(n, 1000);
    // (1 2)(1 3) applied 500 times is a 3-cycle to the power 500, i.e. to the power 2.
    QCOMPARE(f.Board.Cells[1].Value, 65);
    QCOMPARE(f.Board.Cells[2].Value, 64);
    QCOMPARE(f.Board.Cells[3].Value, 66);
    QCOMPARE(f.Board.Deal[1], 65);
}

void TestBoard::restoreDealGivesBackTheDeal()
{
    TFixture f;
    f.Board.Shuffle();
    // A copy from before the exchanges, so a record altered by Exchange or Reset would show as a
    // difference.
    const auto deal = f.Board.Deal;
    f.Board.Exchange(1, 29);
    f.Board.Exchange(5, 30);
    f.Board.Reset();
    f.Board.RestoreDeal();
    for (int i = 1; i <= CellCount; ++i)
        QCOMPARE(f.Board.Cells[i].Value, deal[i]);
}

void TestBoard::solvedIsFalseWithATileInReserve()
{
    TFixture f;
    f.Board.Exchange(28, 29);
    QVERIFY(!f.Board.Solved());
    f.Board.Exchange(29, 28);
    QVERIFY(f.Board.Solved());
}

void TestBoard::exchangeTwiceRestoresAndShowsBoth()
{
    TFixture f;
    f.Board.Exchange(3, 30);
    QCOMPARE(f.Board.Cells[3].Value, EmptyCell);
    QCOMPARE(f.Board.Cells[30].Value, 64);
    f.Board.Exchange(30, 3);
    QCOMPARE(f.Board.Cells[3].Value, 64);
    QCOMPARE(f.Board.Cells[30].Value, EmptyCell);
    QVERIFY(f.Board.Cells[3].IsVisible());
    QVERIFY(f.Board.Cells[30].IsVisible());
    QVERIFY(!f.Board.Cells[1].IsVisible());
}

void TestBoard::paintsWithinTheBoardArea()
{
    TFixture f;
    TCanvas sentinel(QSize(650, 440), 0x010203);
    f.Board.Init(&sentinel);
    f.Board.ShowAll();
    for (int y = 0; y < 440; ++y) {
        for (int x = 0; x < 650; ++x) {
            // The bounds come from the outermost cells: 10 - 3 = 7 at the left of cell 1, and 550
            // + 79 = 629 and 320 + 42 = 362 at the far corner of cell 28.
            if (x >= 7 && x <= 629 && y >= 20 && y <= 362) continue;
            QCOMPARE(sentinel.Pixel(x, y), ToRgb(0x010203));
        }
    }
    QCOMPARE(sentinel.Pixel(7, 23), ToRgb(clBlack));
    QCOMPARE(sentinel.Pixel(629, 361), ToRgb(clGreen));
}

QTEST_MAIN(TestBoard)
#include "test_board.moc"
