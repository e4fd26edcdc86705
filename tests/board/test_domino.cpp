/*
 * Compares the painting of a single cell and of the selection frame with expected pixels, mostly
 * one by one. A tile is drawn on a canvas filled with a sentinel colour, so a pixel that still has
 * that colour was never painted. Positions are offsets from the cell's place: the painted area
 * spans -3 to 79 across and 0 to 42 down, with the edge at the left and bottom. The hit box and
 * the frame have bounds of their own and are checked separately.
 */
#include "Hatch.h"
#include "Layout.h"
#include "TCanvas.h"
#include "TDomino.h"
#include "TSelectFrame.h"

#include <QTest>

#include <set>
#include <utility>

namespace {

// Must differ from every colour that a tile, an empty cell or the frame paints, or untouched
// pixels could not be told from painted ones.
constexpr TColor Sentinel = 0x345678;
constexpr int X = 30;
constexpr int Y = 20;

using TPixels = std::set<std::pair<int, int>>;

// The 80 pixels of a pip about (CX, CY): rows 4, 8, 8, 10, 10, 10, 10, 8, 8, 4 wide.
TPixels PipPixels(int CX, int CY)
{
    // Half widths, one for each row. A row covers CX - half to CX + half - 1, so its width is even
    // and the disc reaches one pixel further left and up than right and down: about (8, 8) it
    // fills 3 to 12 both ways.
    static const int half[10] = {2, 4, 4, 5, 5, 5, 5, 4, 4, 2};
    TPixels pixels;
    for (int r = 0; r < 10; ++r)
        for (int x = CX - half[r]; x < CX + half[r]; ++x)
            pixels.insert({x, CY - 5 + r});
    return pixels;
}

struct TTile {
    TCanvas Canvas{QSize(160, 100), Sentinel};
    TDomino Cell;
    // The value is set before Show or Hide, so the pixels a test reads belong to that value. The
    // cell draws on the canvas inside this same object, so a TTile is built in place rather than
    // copied.
    explicit TTile(int Value, bool Shown = true)
    {
        Cell.Init(&Canvas);
        Cell.Place(X, Y);
        Cell.Value = Value;
        if (Shown)
            Cell.Show();
        else
            Cell.Hide();
    }
    // Negative offsets are valid and reach the edge left of the face.
    QRgb At(int DX, int DY) const { return Canvas.Pixel(X + DX, Y + DY); }
};

} // namespace

class TestDomino : public QObject {
    Q_OBJECT
  private slots:
    void tilePaintsFaceEdgeAndDivider();
    void tileLeavesTheTopLeftCornerAlone();
    void tilePaintsNothingOutsideItsArea();
    void pips_data();
    void pips();
    void emptyCellIsAHatchedBox();
    void hiddenCellIsClearedToTheBackground();
    void contains_data();
    void contains();
    void frameOutline();
    void frameMoveToFromHidden();
};

void TestDomino::tilePaintsFaceEdgeAndDivider()
{
    const TTile t(0);
    // Face black, divider white on Y+1..Y+38 only.
    QCOMPARE(t.At(0, 0), ToRgb(clBlack));
    QCOMPARE(t.At(79, 39), ToRgb(clBlack));
    QCOMPARE(t.At(40, 0), ToRgb(clBlack));
    QCOMPARE(t.At(40, 39), ToRgb(clBlack));
    for (int dy = 1; dy <= 38; ++dy)
        QCOMPARE(t.At(40, dy), ToRgb(clWhite));
    // Edge lines: corners, outer left side, outer bottom side.
    for (auto [dx, dy] :
         {std::pair{-1, 1}, {-2, 2}, {-3, 3}, {-1, 40}, {-2, 41}, {79, 40}, {78, 41}, {77, 42}}) {
        QCOMPARE(t.At(dx, dy), ToRgb(clBlack));
    }
    for (int dy = 3; dy <= 42; ++dy)
        QCOMPARE(t.At(-3, dy), ToRgb(clBlack));
    for (int dx = -3; dx <= 76; ++dx)
        QCOMPARE(t.At(dx, 42), ToRgb(clBlack));
    // Grey edge between the lines; the strip right of it back to green.
    QCOMPARE(t.At(-1, 20), ToRgb(clGray));
    QCOMPARE(t.At(-2, 3), ToRgb(clGray));
    QCOMPARE(t.At(10, 41), ToRgb(clGray));
    QCOMPARE(t.At(76, 41), ToRgb(clGray));
    QCOMPARE(t.At(78, 40), ToRgb(clGreen));
    QCOMPARE(t.At(79, 41), ToRgb(clGreen));
    QCOMPARE(t.At(79, 42), ToRgb(clGreen));
    QCOMPARE(t.At(78, 42), ToRgb(clGreen));
    QCOMPARE(t.At(-3, 43), ToRgb(Sentinel));
    // 0|0 has no pips: the only white is the divider.
    int white = 0;
    // Only the 80 by 40 face is counted, and the divider gives one white pixel in each of the rows
    // 1 to 38.
    for (int dy = 0; dy < 40; ++dy)
        for (int dx = 0; dx < 80; ++dx)
            white += t.At(dx, dy) == ToRgb(clWhite);
    QCOMPARE(white, 38);
}

void TestDomino::tileLeavesTheTopLeftCornerAlone()
{
    const TTile t(66);
    // The edge begins with a diagonal from (-1, 1) to (-3, 3). The pixels outside it stay
    // unpainted, and so does (-1, 2), which lies just inside. A tile shown over older pixels would
    // keep them here.
    for (auto [dx, dy] : {std::pair{-3, 0}, {-2, 0}, {-1, 0}, {-3, 1}, {-2, 1}, {-3, 2}, {-1, 2}})
        QCOMPARE(t.At(dx, dy), ToRgb(Sentinel));
}

void TestDomino::tilePaintsNothingOutsideItsArea()
{
    // Hide paints too, so the hidden state has to respect the same bounds as the shown one, for a
    // tile and for an empty cell.
    for (const int value : {66, EmptyCell}) {
        for (const bool shown : {true, false}) {
            const TTile t(value, shown);
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 160; ++x) {
                    const bool inside = x >= X - 3 && x <= X + 79 && y >= Y && y <= Y + 42;
                    if (!inside) QCOMPARE(t.Canvas.Pixel(x, y), ToRgb(Sentinel));
                }
            }
        }
    }
}

void TestDomino::pips_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPoint>>("centres");
    // Each half as a player sees it: a pip at every 'o' of a 3 x 3 grid whose
    // places lie 8, 20 and 32 pixels into the half, across and down.
    const char* const faces[7] = {"... ... ...", "... .o. ...", "o.. ... ..o", "o.. .o. ..o",
                                  "o.o ... o.o", "o.o .o. o.o", "ooo ... ooo"};
    // A row of the grid is three characters and a space, hence the index 4 * row + column. In the
    // face for 2, the 'o' at index 0 gives the centre (8, 8) and the one at index 10, row 2 and
    // column 2, gives (32, 32).
    for (int count = 0; count <= 6; ++count) {
        QList<QPoint> centres;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (faces[count][4 * row + column] == 'o')
                    centres << QPoint(8 + 12 * column, 8 + 12 * row);
        QTest::newRow(qPrintable(QString::number(count))) << count << centres;
    }
}

void TestDomino::pips()
{
    QFETCH(int, count);
    QFETCH(QList<QPoint>, centres);
    // The count on the left half with 0 on the right, and on the right half
    // beside 6 on the left: each half shows exactly its own pips.
    const int values[2] = {10 * count, 60 + count};
    // The tens digit is the left half and the units digit the right. For a count of 3 the tiles
    // are 30, read from X, and 63, read from X + 40.
    for (int side = 0; side < 2; ++side) {
        const TTile t(values[side]);
        const int originX = side == 0 ? X : X + 40;
        TPixels expected;
        for (const QPoint& c : centres)
            expected.merge(PipPixels(originX + c.x(), Y + c.y()));
        for (int y = Y; y < Y + 40; ++y) {
            for (int x = originX; x < originX + 40; ++x) {
                if (x == X + 40 && y >= Y + 1 && y <= Y + 38) continue; // divider
                const bool white = t.Canvas.Pixel(x, y) == ToRgb(clWhite);
                QVERIFY2(white == expected.count({x, y}),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x - originX).arg(y - Y)));
            }
        }
    }
}

void TestDomino::emptyCellIsAHatchedBox()
{
    const TTile t(EmptyCell);
    // The box starts three rows below the cell's place, so rows 0 to 2 must be plain green. The
    // hatch test takes canvas coordinates, not offsets, because the pattern does not move with the
    // cell.
    for (int y = Y; y <= Y + 42; ++y) {
        for (int x = X - 3; x <= X + 79; ++x) {
            QRgb expected = ToRgb(clGreen);
            const bool outline =
                y >= Y + 3 && (x == X - 3 || x == X + 79 || y == Y + 3 || y == Y + 42);
            const bool hatch = y > Y + 3 && OnHatchTile(x, y);
            if (outline || hatch) expected = ToRgb(clBlack);
            QCOMPARE(t.Canvas.Pixel(x, y), expected);
        }
    }
    // The hatch style must not stay behind on the canvas, or the next solid fill through the same
    // brush would come out hatched.
    QCOMPARE(t.Canvas.Brush.Style, TBrushStyle::Solid);
}

void TestDomino::hiddenCellIsClearedToTheBackground()
{
    TTile t(65);
    // Hiding clears the full rectangle, including the top-left corner pixels that showing a tile
    // leaves alone.
    t.Cell.Hide();
    for (int y = Y; y <= Y + 42; ++y)
        for (int x = X - 3; x <= X + 79; ++x)
            QCOMPARE(t.Canvas.Pixel(x, y), ToRgb(clGreen));
}

void TestDomino::contains_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("inside");
    // The hit box is not the painted area. It spans -2 to 82 across and -2 to 42 down, so the
    // outermost edge column at -3 misses, while two rows above the tile still hit.
    QTest::newRow("top-left of hit box") << -2 << -2 << true;
    QTest::newRow("bottom-right of hit box") << 82 << 42 << true;
    QTest::newRow("outer edge column") << -3 << 0 << false;
    QTest::newRow("past the right") << 83 << 0 << false;
    QTest::newRow("above") << 0 << -3 << false;
    QTest::newRow("below") << 0 << 43 << false;
}

void TestDomino::contains()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, inside);
    // No Init is needed here, since Contains works from the place alone.
    TDomino cell;
    cell.Place(X, Y);
    QCOMPARE(cell.Contains(X + dx, Y + dy), inside);
}

// Walks a one-pixel outline around the cell, 87 pixels wide and 46 high. A failed QCOMPARE returns
// from this helper only: the test is marked as failed, but its caller carries on.
static void CheckOutline(const TCanvas& Canvas, int FX, int FY, TColor Colour)
{
    for (int x = FX - 5; x <= FX + 81; ++x) {
        QCOMPARE(Canvas.Pixel(x, FY - 2), ToRgb(Colour));
        QCOMPARE(Canvas.Pixel(x, FY + 43), ToRgb(Colour));
    }
    for (int y = FY - 2; y <= FY + 43; ++y) {
        QCOMPARE(Canvas.Pixel(FX - 5, y), ToRgb(Colour));
        QCOMPARE(Canvas.Pixel(FX + 81, y), ToRgb(Colour));
    }
}

void TestDomino::frameOutline()
{
    TCanvas canvas(QSize(200, 120), Sentinel);
    TSelectFrame frame;
    frame.Init(&canvas);
    frame.Place(X, Y);
    // A frame that was never shown draws itself in the background green, which is also how Hide
    // erases it.
    frame.Draw();
    CheckOutline(canvas, X, Y, clGreen);
    QCOMPARE(canvas.Pixel(X, Y), ToRgb(Sentinel));
    frame.Show();
    CheckOutline(canvas, X, Y, clRed);
    QCOMPARE(canvas.Pixel(X - 4, Y - 1), ToRgb(Sentinel));
    QCOMPARE(canvas.Pixel(X + 82, Y), ToRgb(Sentinel));
    frame.Hide();
    CheckOutline(canvas, X, Y, clGreen);
}

void TestDomino::frameMoveToFromHidden()
{
    TCanvas canvas(QSize(260, 120), Sentinel);
    TSelectFrame frame;
    frame.Init(&canvas);
    frame.Place(X, Y);
    // MoveTo shows a hidden frame as well as moving it. The old outline ends at X + 81 and the new
    // one begins at X + 85, so the two do not overlap and both can be checked afterwards.
    frame.MoveTo(X + 90, Y);
    QVERIFY(frame.IsVisible());
    CheckOutline(canvas, X, Y, clGreen);
    CheckOutline(canvas, X + 90, Y, clRed);
}

QTEST_MAIN(TestDomino)
#include "test_domino.moc"
