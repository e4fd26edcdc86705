#include "Hatch.h"
#include "TCanvas.h"
#include "TLabel.h"

#include <QTest>

namespace {

constexpr TColor Sentinel = 0x123456;

// How many pixels of the canvas have the colour.
int Count(const TCanvas& Canvas, TColor Colour)
{
    int n = 0;
    for (int y = 0; y < Canvas.Image().height(); ++y)
        for (int x = 0; x < Canvas.Image().width(); ++x)
            n += Canvas.Pixel(x, y) == ToRgb(Colour);
    return n;
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT
  private slots:
    void fillExcludesRightAndBottom();
    void aPartThatDrawsWithItsOwnPenLeavesTheCanvasAsItWas();
    void rectangleOutlinesTheOutermostPixels();
    void lineLeavesOutItsEndPointWhichBecomesCurrent();
    void closedOutlineHasNoGap();
    void hatchIsAnchoredAtTheCanvasOrigin();
    void hatchPaintsOnlyItsLines();
    void pipDiscIsSymmetricAndAlwaysTheSame();
    void maskedDrawPaintsOnlyThroughTheMask();
    void changesAreReported();
};

void TestCanvas::aPartThatDrawsWithItsOwnPenLeavesTheCanvasAsItWas()
{
    TCanvas canvas(QSize(60, 30), clWhite);
    canvas.Pen = {clRed, 3};
    canvas.Brush = {clNavy, TBrushStyle::Solid};
    canvas.Font.Height = 15;
    canvas.TextClip = QRect(1, 2, 3, 4);
    TLabel label;
    label.Caption = QStringLiteral("Step: ");
    label.Font.Color = clLime;
    label.Paint(canvas);
    {
        const TCanvasState kept(canvas);
        canvas.Pen = {clBlue, 5};
        canvas.Brush = {clYellow, TBrushStyle::Clear};
        canvas.Font.Name = QStringLiteral("Other");
        canvas.TextClip = QRect();
    }
    QCOMPARE(canvas.Pen.Color, clRed);
    QCOMPARE(canvas.Pen.Width, 3);
    QCOMPARE(canvas.Brush.Color, clNavy);
    QVERIFY(canvas.Brush.Style == TBrushStyle::Solid);
    QCOMPARE(canvas.Font.Height, 15);
    QCOMPARE(canvas.Font.Name, TFont().Name);
    QCOMPARE(canvas.Font.Color, TFont().Color);
    QCOMPARE(canvas.TextClip, QRect(1, 2, 3, 4));
    // The next fill is the solid navy the canvas was set to.
    canvas.FillRect(0, 0, 60, 30);
    QCOMPARE(Count(canvas, clNavy), 60 * 30);
}

void TestCanvas::fillExcludesRightAndBottom()
{
    TCanvas c(QSize(20, 20), Sentinel);
    c.Brush.Color = clRed;
    // The fill covers x 2 to 6 and y 3 to 8, which is 7 - 2 = 5 columns and 9 - 3 = 6 rows.
    c.FillRect(2, 3, 7, 9);
    QCOMPARE(Count(c, clRed), 5 * 6);
    QCOMPARE(c.Pixel(2, 3), ToRgb(clRed));
    QCOMPARE(c.Pixel(6, 8), ToRgb(clRed));
    QCOMPARE(c.Pixel(7, 8), ToRgb(Sentinel));
    QCOMPARE(c.Pixel(6, 9), ToRgb(Sentinel));
}

void TestCanvas::rectangleOutlinesTheOutermostPixels()
{
    TCanvas c(QSize(20, 20), Sentinel);
    c.Pen.Color = clBlack;
    c.Brush.Color = clWhite;
    // The outline lies inside the bounds, on columns 2 and 7 and rows 2 and 6. The brush fills
    // what is left, x 3 to 6 and y 3 to 5.
    c.Rectangle(2, 2, 8, 7);
    for (int x = 2; x <= 7; ++x) {
        QCOMPARE(c.Pixel(x, 2), ToRgb(clBlack));
        QCOMPARE(c.Pixel(x, 6), ToRgb(clBlack));
    }
    for (int y = 2; y <= 6; ++y) {
        QCOMPARE(c.Pixel(2, y), ToRgb(clBlack));
        QCOMPARE(c.Pixel(7, y), ToRgb(clBlack));
    }
    QCOMPARE(Count(c, clWhite), 4 * 3);
    QCOMPARE(c.Pixel(8, 4), ToRgb(Sentinel));
}

void TestCanvas::lineLeavesOutItsEndPointWhichBecomesCurrent()
{
    struct TCase {
        int X0, Y0, X1, Y1;
    };
    const TCase cases[] = {{1, 1, 9, 1}, {9, 1, 1, 1}, {3, 2, 3, 12}, {5, 5, 2, 8}, {2, 2, 7, 7}};
    for (const TCase& k : cases) {
        TCanvas c(QSize(16, 16), Sentinel);
        c.Pen.Color = clRed;
        c.MoveTo(k.X0, k.Y0);
        c.LineTo(k.X1, k.Y1);
        // A line has as many pixels as its longer side has steps. From (5, 5) to (2, 8) that is 3,
        // with the start painted and the end left out.
        const int length = std::max(std::abs(k.X1 - k.X0), std::abs(k.Y1 - k.Y0));
        QCOMPARE(Count(c, clRed), length);
        QCOMPARE(c.Pixel(k.X0, k.Y0), ToRgb(clRed));
        QCOMPARE(c.Pixel(k.X1, k.Y1), ToRgb(Sentinel));
        QCOMPARE(c.PenPos(), QPoint(k.X1, k.Y1));
    }
}

void TestCanvas::closedOutlineHasNoGap()
{
    TCanvas c(QSize(16, 16), Sentinel);
    c.Pen.Color = clRed;
    c.MoveTo(2, 2);
    c.LineTo(10, 2);
    c.LineTo(10, 8);
    c.LineTo(2, 8);
    c.LineTo(2, 2);
    // Two full rows of 9 and two columns of 5 between them make 28, the same as the line lengths 8
    // + 6 + 8 + 6. Each end that a line leaves out is painted as the start of the next, and the
    // last one ends on the very first pixel.
    QCOMPARE(Count(c, clRed), 2 * 9 + 2 * 5);
    QCOMPARE(c.Pixel(10, 8), ToRgb(clRed));
}

void TestCanvas::hatchIsAnchoredAtTheCanvasOrigin()
{
    // The same pixels, however the filled area is placed.
    for (const QPoint origin : {QPoint(0, 0), QPoint(3, 5), QPoint(13, 2)}) {
        TCanvas c(QSize(40, 40), clGreen);
        c.Brush.Color = clBlack;
        c.Brush.Style = TBrushStyle::DiagCross;
        // Because the pattern follows canvas coordinates and not the corner of the fill, a hatched
        // area repainted in pieces joins up without a seam.
        c.FillRect(origin.x(), origin.y(), origin.x() + 20, origin.y() + 20);
        for (int y = origin.y(); y < origin.y() + 20; ++y) {
            for (int x = origin.x(); x < origin.x() + 20; ++x) {
                QCOMPARE(c.Pixel(x, y), ToRgb(OnHatchTile(x, y) ? clBlack : clGreen));
            }
        }
    }
}

void TestCanvas::hatchPaintsOnlyItsLines()
{
    TCanvas c(QSize(16, 16), Sentinel);
    c.Brush.Color = clBlack;
    c.Brush.Style = TBrushStyle::DiagCross;
    c.FillRect(0, 0, 16, 16);
    // 64 of the 256 pixels are lines. The other 192 must keep the old colour, since a hatched
    // brush fills no background between them.
    QCOMPARE(Count(c, clBlack), 16 * 4);
    QCOMPARE(Count(c, Sentinel), 16 * 16 - 16 * 4);
}

void TestCanvas::pipDiscIsSymmetricAndAlwaysTheSame()
{
    const int rowWidths[10] = {4, 8, 8, 10, 10, 10, 10, 8, 8, 4};
    for (const QPoint centre : {QPoint(10, 10), QPoint(21, 17)}) {
        TCanvas c(QSize(40, 40), Sentinel);
        c.Pen.Color = clWhite;
        c.Brush.Color = clWhite;
        // The box is 10 pixels wide, so the centre falls between two pixels. About 10 it covers 5
        // to 14, and the mirror of 5 is 2 * 10 - 1 - 5 = 14.
        c.Ellipse(centre.x() - 5, centre.y() - 5, centre.x() + 5, centre.y() + 5);
        QCOMPARE(Count(c, clWhite), 80);
        for (int r = 0; r < 10; ++r) {
            const int y = centre.y() - 5 + r;
            int width = 0;
            for (int x = centre.x() - 5; x < centre.x() + 5; ++x) {
                const bool white = c.Pixel(x, y) == ToRgb(clWhite);
                width += white;
                // Mirror about the centre of the box.
                const int mirror = 2 * centre.x() - 1 - x;
                QCOMPARE(c.Pixel(mirror, y) == ToRgb(clWhite), white);
            }
            QCOMPARE(width, rowWidths[r]);
        }
    }
}

void TestCanvas::maskedDrawPaintsOnlyThroughTheMask()
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(ToRgb(clYellow));
    QImage mask(4, 2, QImage::Format_Grayscale8);
    // White in the mask holds the picture back and black lets it through, so the two black pixels
    // are the only ones to be drawn: (1, 0) lands on (6, 5) and (3, 1) on (8, 6).
    mask.fill(255);
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    mask.setPixel(3, 1, qRgb(0, 0, 0));
    TCanvas c(QSize(10, 10), Sentinel);
    c.DrawMasked(5, 5, picture, mask);
    QCOMPARE(Count(c, clYellow), 2);
    QCOMPARE(c.Pixel(6, 5), ToRgb(clYellow));
    QCOMPARE(c.Pixel(8, 6), ToRgb(clYellow));
    // Partly outside the canvas is clipped, not a crash.
    c.DrawMasked(8, 9, picture, mask);
    // Mask pixel (1, 0) falls on the last pixel of the canvas, while (3, 1) would fall on (11, 10)
    // and is dropped.
    QCOMPARE(c.Pixel(9, 9), ToRgb(clYellow));
}

void TestCanvas::changesAreReported()
{
    TCanvas c(QSize(50, 50), Sentinel);
    QRect reported;
    // Reports are united, so the test holds whether a fill is reported in one piece or in several.
    // The rectangle starts out null, and uniting with a null one gives the other unchanged.
    c.Changed = [&](const QRect& r) { reported = reported.united(r); };
    c.Brush.Color = clRed;
    c.FillRect(3, 4, 10, 12);
    QCOMPARE(reported, QRect(QPoint(3, 4), QPoint(9, 11)));
}

QTEST_MAIN(TestCanvas)
#include "test_canvas.moc"
