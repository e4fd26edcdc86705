/*
 * Checks, pixel by pixel over a cell of 130 by 100, which pixels the burst pictures paint and in
 * which colours. The tests read one shared image list through two helpers, one for the mask and
 * one for the colour. Slots ending in _data fill the rows for the slot of the same name, which
 * QtTest then runs once per row. Pictures are checked singly and against their neighbours in the
 * sequence, because they are drawn over one another without clearing; the last test plays the
 * sequence on a canvas and looks for colour left behind.
 */
#include "TImageList.h"

#include <Colors.h>
#include <TCanvas.h>

#include <QtTest>

namespace {

// The list is built on the first call, so inside a test and after QTEST_MAIN has made the
// application object, then shared unchanged by the later tests.
const TImageList& Burst()
{
    static const TImageList burst = TImageList::BurstImage();
    return burst;
}

// A mask byte below 128 means painted, so 0 is drawn and 255 leaves what is underneath. X and Y
// must lie inside the picture, since the scan line is indexed without a check.
bool Painted(int Index, int X, int Y)
{
    return Burst().Mask(Index).constScanLine(Y)[X] < 128;
}

// This ignores the mask and gives a colour even where nothing is painted, so most callers ask
// Painted first.
QRgb ColourAt(int Index, int X, int Y)
{
    return Burst().Picture(Index).pixel(X, Y);
}

// Both ends are inclusive: Box(42, 93, 44, 53) is 52 pixels wide and 10 high. The order is left,
// right, top, bottom, unlike QRect's own.
QRect Box(int Left, int Right, int Top, int Bottom)
{
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

// The smallest box round the painted pixels, grown one pixel at a time from a null rectangle,
// which is also the result if nothing matches. Only = 0 accepts any colour; it cannot be mistaken
// for a wanted one, since those are opaque and 0 has no alpha. Gaps inside the box do not show.
QRect PaintedArea(int Index, QRgb Only = 0)
{
    QRect area;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x)
            if (Painted(Index, x, y) && (Only == 0 || ColourAt(Index, x, y) == Only))
                area |= QRect(x, y, 1, 1);
    return area;
}

QString Where(int Index, int X, int Y)
{
    return QStringLiteral("picture %1 at (%2, %3)").arg(Index).arg(X).arg(Y);
}

} // namespace

class TestBurst : public QObject {
    Q_OBJECT

  private slots:
    void eachPicturePaintsExactlyItsArea_data();
    void eachPicturePaintsExactlyItsArea();
    void nothingIsPaintedOutsideTheBurstArea();
    void eachPicturePaintsInsideTheNext_data();
    void eachPicturePaintsInsideTheNext();
    void coolingFireballsKeepTheFireballsMask();
    void colourLeftBehindTurnsToTheWindowColour_data();
    void colourLeftBehindTurnsToTheWindowColour();
    void eachPictureShowsItsStageOfTheBlast_data();
    void eachPictureShowsItsStageOfTheBlast();
    void embersStayWithinTheirArea();
    void lastPictureCoversExactlyTheEmbers();
    void sparksAndStarburstsShareTheirWhiteCores_data();
    void sparksAndStarburstsShareTheirWhiteCores();
    void fireballHeartsAreJoinedByAWhiteBar();
    void burstDrawnOverAGreenFieldLeavesOnlyGreen();
};

void TestBurst::eachPicturePaintsExactlyItsArea_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("area");
    QTest::newRow("0: sparks") << 0 << Box(42, 93, 44, 53);
    QTest::newRow("1: starbursts") << 1 << Box(35, 100, 37, 59);
    QTest::newRow("2: fireballs") << 2 << Box(31, 103, 33, 63);
    QTest::newRow("3: cooling") << 3 << Box(31, 103, 33, 63);
    QTest::newRow("4: embers") << 4 << Box(32, 102, 34, 62);
    QTest::newRow("5: embers out") << 5 << Box(38, 96, 40, 56);
}

void TestBurst::eachPicturePaintsExactlyItsArea()
{
    QFETCH(int, index);
    QFETCH(QRect, area);
    QCOMPARE(PaintedArea(index), area);
}

// The box is the largest of the areas above, that of pictures 2 and 3. Looping to Count() covers
// any picture added later, and a failure names the pixel.
void TestBurst::nothingIsPaintedOutsideTheBurstArea()
{
    const QRect allowed = Box(31, 103, 33, 63);
    for (int i = 0; i < Burst().Count(); ++i)
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 130; ++x)
                if (!allowed.contains(x, y))
                    QVERIFY2(!Painted(i, x, y), qPrintable(Where(i, x, y)));
}

// The rows stop at picture 2 because the blast shrinks after picture 3: its area starts at column
// 31, that of picture 4 at column 32.
void TestBurst::eachPicturePaintsInsideTheNext_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("sparks inside starbursts") << 0;
    QTest::newRow("starbursts inside fireballs") << 1;
    QTest::newRow("fireballs inside cooling") << 2;
}

void TestBurst::eachPicturePaintsInsideTheNext()
{
    QFETCH(int, index);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x)
            if (Painted(index, x, y))
                QVERIFY2(Painted(index + 1, x, y), qPrintable(Where(index, x, y)));
}

// Equality is stricter than the containment tested above: cooling may not paint a single pixel
// more than the fireballs.
void TestBurst::coolingFireballsKeepTheFireballsMask()
{
    QCOMPARE(Burst().Mask(3), Burst().Mask(2));
}

void TestBurst::colourLeftBehindTurnsToTheWindowColour_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("cooling after fireballs") << 3;
    QTest::newRow("embers after cooling") << 4;
    QTest::newRow("embers out after embers") << 5;
}

// A pixel that the picture before painted in another colour than the window's must be painted
// again, or that colour would stay on the screen. Column 31 shows the rule: picture 3 paints there
// and picture 4 does not, so picture 3 must already have made it green.
void TestBurst::colourLeftBehindTurnsToTheWindowColour()
{
    QFETCH(int, index);
    const QRgb window = ToRgb(clGreen);
    int turned = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x) {
            if (!Painted(index - 1, x, y) || ColourAt(index - 1, x, y) == window) continue;
            QVERIFY2(Painted(index, x, y), qPrintable(Where(index, x, y) + " is left alone"));
            if (ColourAt(index, x, y) == window) ++turned;
        }
    // At least one pixel must really turn green, or the test could pass without having seen the
    // change.
    QVERIFY(turned > 0);
}

void TestBurst::eachPictureShowsItsStageOfTheBlast_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QRgb>>("colours");
    const QRgb white = ToRgb(clWhite);
    const QRgb yellow = ToRgb(clYellow);
    const QRgb red = ToRgb(clRed);
    const QRgb maroon = ToRgb(clMaroon);
    const QRgb green = ToRgb(clGreen);
    QTest::newRow("0: white cores, yellow rings, red points")
        << 0 << QList<QRgb>{white, yellow, red};
    QTest::newRow("1: white cores, yellow bodies, red rays, maroon rims")
        << 1 << QList<QRgb>{white, yellow, red, maroon};
    QTest::newRow("2: white hearts, yellow bodies and rays, red rays, maroon rims")
        << 2 << QList<QRgb>{white, yellow, red, maroon};
    QTest::newRow("3: red bodies, maroon rays, the window where the rim was")
        << 3 << QList<QRgb>{red, maroon, green};
    QTest::newRow("4: maroon embers, the window elsewhere") << 4 << QList<QRgb>{maroon, green};
    QTest::newRow("5: the window only") << 5 << QList<QRgb>{green};
}

// The sets must be equal, so a missing colour fails as much as an extra one, such as a blended
// shade at an edge.
void TestBurst::eachPictureShowsItsStageOfTheBlast()
{
    QFETCH(int, index);
    QFETCH(QList<QRgb>, colours);
    QSet<QRgb> used;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x)
            if (Painted(index, x, y)) used.insert(ColourAt(index, x, y));
    QCOMPARE(used, QSet<QRgb>(colours.begin(), colours.end()));
}

// Limiting the box to maroon leaves out the green that picture 4 also paints, which reaches from
// column 32 to 102. The result is the area of picture 5.
void TestBurst::embersStayWithinTheirArea()
{
    QCOMPARE(PaintedArea(4, ToRgb(clMaroon)), Box(38, 96, 40, 56));
}

// Compares in both directions: picture 5 must cover every maroon pixel of picture 4 and touch
// nothing else, not even the green ones.
void TestBurst::lastPictureCoversExactlyTheEmbers()
{
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x) {
            const bool ember = Painted(4, x, y) && ColourAt(4, x, y) == ToRgb(clMaroon);
            QCOMPARE(Painted(5, x, y), ember);
        }
}

void TestBurst::sparksAndStarburstsShareTheirWhiteCores_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("sparks") << 0;
    QTest::newRow("starbursts") << 1;
}

void TestBurst::sparksAndStarburstsShareTheirWhiteCores()
{
    QFETCH(int, index);
    // A core of 2 x 2 pixels round each blast's middle (46.5 + 21 n, 48.5), and no other white.
    QSet<QPoint> cores;
    // The cores start at x = 46, 67 and 88, which makes 12 white pixels in all.
    for (int blast = 0; blast < 3; ++blast)
        for (const QPoint p : {QPoint(46, 48), QPoint(47, 48), QPoint(46, 49), QPoint(47, 49)})
            cores.insert(p + QPoint(21 * blast, 0));
    QSet<QPoint> white;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x)
            if (Painted(index, x, y) && ColourAt(index, x, y) == ToRgb(clWhite))
                white.insert({x, y});
    QCOMPARE(white, cores);
}

// The bar runs along rows 48 and 49 from the first heart to the last. The columns tried for its
// height, 56 and 57, 77 and 78, lie about halfway between two hearts, where the hearts themselves
// do not widen the white.
void TestBurst::fireballHeartsAreJoinedByAWhiteBar()
{
    for (int x = 46; x <= 88; ++x)
        for (int y : {48, 49}) {
            QVERIFY2(Painted(2, x, y) && ColourAt(2, x, y) == ToRgb(clWhite),
                     qPrintable(Where(2, x, y)));
        }
    // Between the hearts the bar is two pixels high and no more.
    for (int x : {56, 57, 77, 78}) {
        QVERIFY(ColourAt(2, x, 47) != ToRgb(clWhite));
        QVERIFY(ColourAt(2, x, 50) != ToRgb(clWhite));
    }
}

void TestBurst::burstDrawnOverAGreenFieldLeavesOnlyGreen()
{
    // The burst draws pictures 1 to 5 and picture 5 again over a cell already painted green.
    TCanvas canvas(QSize(130, 100), clGreen);
    // The canvas is kept from one picture to the next, so a pixel that a later mask misses keeps
    // its old colour and is found by the check of the whole cell after the loop.
    for (int index : {1, 2, 3, 4, 5, 5}) {
        canvas.DrawMasked(0, 0, Burst().Picture(index), Burst().Mask(index));
        // Every tick shows exactly the current picture.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 130; ++x)
                if (Painted(index, x, y)) QCOMPARE(canvas.Pixel(x, y), ColourAt(index, x, y));
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 130; ++x)
            QVERIFY2(canvas.Pixel(x, y) == ToRgb(clGreen), qPrintable(Where(5, x, y)));
}

QTEST_MAIN(TestBurst)
#include "test_burst.moc"
