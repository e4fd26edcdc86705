#include "Pictures.h"
#include "TImageList.h"

#include <Colors.h>

#include <QGuiApplication>
#include <QtTest>

namespace {

// InitAssets is called before the resource path is opened. A name that is not found gives a null
// image of size 0 by 0 rather than an error.
QImage Resource(const QString& Name)
{
    InitAssets();
    return QImage(QStringLiteral(":/assets/") + Name).convertToFormat(QImage::Format_ARGB32);
}

// Without a ratio this is the picture for a 100 % screen. RGB32 makes each pixel opaque, as the
// colours from ToRgb are.
QImage Close()
{
    return ClosePicture().toImage().convertToFormat(QImage::Format_RGB32);
}

// Ink gets a position instead of a colour, so that a caller can limit the place as well as the
// colour. If nothing matches, the box is null.
QRect InkOf(const QImage& Image, const std::function<bool(int, int)>& Ink)
{
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Ink(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

// Pieces of the pixels that Ink selects, diagonal neighbours joined.
int Pieces(const QImage& Image, const std::function<bool(int, int)>& Ink)
{
    // One flag per pixel, row after row, so (x, y) is at y * width + x. Each ink pixel not yet
    // flagged starts a new piece, and the fill then flags all that is joined to it. The list of
    // pixels to visit is kept in a vector, so a large piece does not use up the call stack.
    std::vector<bool> seen(static_cast<std::size_t>(Image.width() * Image.height()), false);
    int pieces = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            if (!Ink(x, y) || seen[static_cast<std::size_t>(y * Image.width() + x)]) continue;
            ++pieces;
            std::vector<QPoint> todo{{x, y}};
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                // Neighbours are pushed without a check, so some lie outside the image. The bounds
                // test must come first, because Ink may read the pixel.
                if (!Image.rect().contains(p) || !Ink(p.x(), p.y())) continue;
                // A vector of bool hands out a proxy object instead of a bool reference; auto&&
                // binds to it, and setting mark changes the vector.
                auto&& mark = seen[static_cast<std::size_t>(p.y() * Image.width() + p.x())];
                if (mark) continue;
                mark = true;
                // The nine positions include p itself, which is dropped when it comes up again
                // because it is already marked.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        todo.push_back(p + QPoint(dx, dy));
            }
        }
    return pieces;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

  private slots:
    void closePictureIs77By17();
    void closePictureUsesOnlyNavyLimeAndBlack();
    void closeCornersAreDialogNavy_data();
    void closeCornersAreDialogNavy();
    void closeBarIsLimeInsideItsBlackOutline_data();
    void closeBarIsLimeInsideItsBlackOutline();
    void closeOutlineKeepsLimeAndNavyApart();
    void closeLetteringIs11PixelsHighAndCentred();

    void windowIconIs16By16();
    void windowIconHasIcon16PngsPixels();
    void windowIconIsOpaqueOrFullyTransparent();
    void windowIconIsTransparentAroundAnUprightTile();
    void windowIconTileShowsSixAboveSix();

    void programIconIs56By38OnSilver();
    void programIconUsesBlackTilesWithGreyDetail();

    void burstImageHoldsSixPicturesInDrawingFormats();

    void picturesForDenserScreensKeepTheirSizeAndColours_data();
    void picturesForDenserScreensKeepTheirSizeAndColours();
};

void TestPictures::closePictureIs77By17()
{
    QCOMPARE(Close().size(), QSize(77, 17));
}

void TestPictures::closePictureUsesOnlyNavyLimeAndBlack()
{
    const QImage close = Close();
    for (int y = 0; y < close.height(); ++y)
        for (int x = 0; x < close.width(); ++x) {
            const QRgb c = close.pixel(x, y);
            QVERIFY2(c == ToRgb(clNavy) || c == ToRgb(clLime) || c == ToRgb(clBlack),
                     qPrintable(QStringLiteral("(%1, %2) is #%3").arg(x).arg(y).arg(c, 0, 16)));
        }
}

// The pixels three steps from a corner must be navy too, so the ends have to be visibly rounded
// and not merely lack their corner pixel. The last pixel of the bar is (76, 16).
void TestPictures::closeCornersAreDialogNavy_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("top left, along the top") << QPoint(3, 0);
    QTest::newRow("top left, down the side") << QPoint(0, 3);
    QTest::newRow("top right") << QPoint(76, 0);
    QTest::newRow("top right, along the top") << QPoint(73, 0);
    QTest::newRow("bottom left") << QPoint(0, 16);
    QTest::newRow("bottom left, down the side") << QPoint(0, 13);
    QTest::newRow("bottom right") << QPoint(76, 16);
    QTest::newRow("bottom right, along the bottom") << QPoint(73, 16);
}

void TestPictures::closeCornersAreDialogNavy()
{
    QFETCH(QPoint, pixel);
    QCOMPARE(Close().pixel(pixel), ToRgb(clNavy));
}

// In the middle the outline is one pixel thick: row 0 is black and row 1 already lime. At the
// ends, lime is expected only from four pixels in.
void TestPictures::closeBarIsLimeInsideItsBlackOutline_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("left end of the middle row") << QPoint(0, 8) << ToRgb(clBlack);
    QTest::newRow("right end of the middle row") << QPoint(76, 8) << ToRgb(clBlack);
    QTest::newRow("top edge in the middle") << QPoint(38, 0) << ToRgb(clBlack);
    QTest::newRow("bottom edge in the middle") << QPoint(38, 16) << ToRgb(clBlack);
    QTest::newRow("inside the left end") << QPoint(4, 8) << ToRgb(clLime);
    QTest::newRow("inside the right end") << QPoint(72, 8) << ToRgb(clLime);
    QTest::newRow("under the top edge") << QPoint(38, 1) << ToRgb(clLime);
    QTest::newRow("over the bottom edge") << QPoint(38, 15) << ToRgb(clLime);
}

void TestPictures::closeBarIsLimeInsideItsBlackOutline()
{
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);
    QCOMPARE(Close().pixel(pixel), colour);
}

// Only the four direct neighbours count, so lime and navy may meet at a corner. The bounds test
// comes before the pixel is read, as navy lies on the picture's edge.
void TestPictures::closeOutlineKeepsLimeAndNavyApart()
{
    const QImage close = Close();
    for (int y = 0; y < close.height(); ++y)
        for (int x = 0; x < close.width(); ++x) {
            if (close.pixel(x, y) != ToRgb(clNavy)) continue;
            for (const QPoint n :
                 {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
                QVERIFY2(!close.rect().contains(n) || close.pixel(n) != ToRgb(clLime),
                         qPrintable(QStringLiteral("navy (%1, %2) touches lime").arg(x).arg(y)));
        }
    // The lime bar is one piece and so is the navy round it at each end.
    QCOMPARE(Pieces(close,
                    [&](int x, int y) {
                        // The black inside columns 2 to 74 and rows 1 to 15 counts as ink along
                        // with the lime. Without it, lime enclosed by a letter would be a piece of
                        // its own.
                        return close.pixel(x, y) == ToRgb(clLime) ||
                               (x > 1 && x < 75 && y > 0 && y < 16 &&
                                close.pixel(x, y) == ToRgb(clBlack));
                    }),
             1);
}

void TestPictures::closeLetteringIs11PixelsHighAndCentred()
{
    const QImage close = Close();
    // Black inside the bar, away from the outline rows and the round ends.
    const QRect ink = InkOf(close, [&](int x, int y) {
        // This leaves columns 9 to 67 and rows 1 to 15 to look for letters in.
        return x > 8 && x < 68 && y > 0 && y < 16 && close.pixel(x, y) == ToRgb(clBlack);
    });
    QCOMPARE(ink.height(), 11);
    QVERIFY2(ink.width() >= 25 && ink.width() <= 45, qPrintable(QString::number(ink.width())));
    // Centred ink has left + right = 76, and a difference of 1 allows for a width that cannot be
    // centred exactly. Vertically the sum must be near 16; at 11 pixels high it is 2 * top + 10,
    // so only top = 3 passes, with bottom = 13.
    QVERIFY(std::abs((ink.left() + ink.right()) - (close.width() - 1)) <= 1);
    QVERIFY(std::abs((ink.top() + ink.bottom()) - (close.height() - 1)) <= 1);
}

void TestPictures::windowIconIs16By16()
{
    QCOMPARE(Resource(QStringLiteral("icon16.png")).size(), QSize(16, 16));
    QVERIFY(WindowIcon().availableSizes().contains(QSize(16, 16)));
}

void TestPictures::windowIconHasIcon16PngsPixels()
{
    const QImage icon =
        WindowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage committed = Resource(QStringLiteral("icon16.png"));
    QCOMPARE(icon.size(), committed.size());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QVERIFY2(icon.pixel(x, y) == committed.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
}

// A clear pixel may hold any colour, since it is not seen. Others must equal opaque white or black
// exactly, so a half-transparent edge fails as well.
void TestPictures::windowIconIsOpaqueOrFullyTransparent()
{
    const QImage icon = Resource(QStringLiteral("icon16.png"));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb c = icon.pixel(x, y);
            QVERIFY2(qAlpha(c) == 0 || c == ToRgb(clWhite) || c == ToRgb(clBlack),
                     qPrintable(QStringLiteral("(%1, %2) is #%3").arg(x).arg(y).arg(c, 0, 16)));
        }
}

void TestPictures::windowIconIsTransparentAroundAnUprightTile()
{
    const QImage icon = Resource(QStringLiteral("icon16.png"));
    const QRect tile = InkOf(icon, [&](int x, int y) { return qAlpha(icon.pixel(x, y)) != 0; });
    QVERIFY(tile.height() >= 14);
    // The tile may be at most two thirds as wide as it is high: with 14 rows, 9 columns pass (27
    // against 28) and 10 do not.
    QVERIFY(tile.width() >= 6 && tile.width() * 3 <= tile.height() * 2);
    // Clear columns at both sides, centred.
    QVERIFY(tile.left() >= 2);
    // The clear columns on both sides must be equal in number, for example left = 3 with right =
    // 12.
    QCOMPARE(tile.left(), 15 - tile.right());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!tile.contains(x, y)) QCOMPARE(qAlpha(icon.pixel(x, y)), 0);
    // Rounded: the tile's own corner pixels are clear.
    for (const QPoint corner :
         {tile.topLeft(), tile.topRight(), tile.bottomLeft(), tile.bottomRight()})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
}

void TestPictures::windowIconTileShowsSixAboveSix()
{
    const QImage icon = Resource(QStringLiteral("icon16.png"));
    const QRect tile = InkOf(icon, [&](int x, int y) { return qAlpha(icon.pixel(x, y)) != 0; });
    int middle = -1;
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        bool line = true;
        for (int x = tile.left(); x <= tile.right(); ++x)
            line &= icon.pixel(x, y) == ToRgb(clBlack);
        if (line) {
            QCOMPARE(middle, -1);
            middle = y;
        }
    }
    QVERIFY2(middle >= 0, "no black middle line across the tile");
    QCOMPARE(middle - tile.top(), tile.bottom() - middle);
    auto pipIn = [&](int Top, int Bottom) {
        return [&, Top, Bottom](int x, int y) {
            return y >= Top && y <= Bottom && icon.pixel(x, y) == ToRgb(clBlack);
        };
    };
    QCOMPARE(Pieces(icon, pipIn(tile.top(), middle - 1)), 6);
    QCOMPARE(Pieces(icon, pipIn(middle + 1, tile.bottom())), 6);
}

void TestPictures::programIconIs56By38OnSilver()
{
    const QImage about = ProgramIconPicture().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(about.size(), QSize(56, 38));
    for (const QPoint corner : {QPoint(0, 0), QPoint(55, 0), QPoint(0, 37), QPoint(55, 37)})
        QCOMPARE(about.pixel(corner), ToRgb(clSilver));
}

void TestPictures::programIconUsesBlackTilesWithGreyDetail()
{
    const QImage about = ProgramIconPicture().toImage().convertToFormat(QImage::Format_RGB32);
    QMap<QRgb, int> counts;
    for (int y = 0; y < about.height(); ++y)
        for (int x = 0; x < about.width(); ++x)
            ++counts[about.pixel(x, y)];
    // The set of counted colours must match exactly, so a blended shade fails. The brackets round
    // the second set keep its commas from splitting the macro's arguments.
    QCOMPARE(QSet<QRgb>(counts.keyBegin(), counts.keyEnd()),
             (QSet<QRgb>{ToRgb(clSilver), ToRgb(clBlack), ToRgb(clGray)}));
    // Three tiles: black faces in three pieces, with black the main colour of them.
    QVERIFY(counts[ToRgb(clBlack)] > counts[ToRgb(clGray)]);
    // Black and grey count together here, so grey detail cannot split a tile, and silver must
    // separate the three tiles completely.
    QCOMPARE(Pieces(about, [&](int x, int y) { return about.pixel(x, y) != ToRgb(clSilver); }), 3);
}

void TestPictures::burstImageHoldsSixPicturesInDrawingFormats()
{
    const TImageList burst = TImageList::BurstImage();
    QCOMPARE(burst.Count(), 6);
    QCOMPARE(burst.Size(), QSize(130, 100));
    for (int i = 0; i < burst.Count(); ++i) {
        QCOMPARE(burst.Picture(i).format(), QImage::Format_RGB32);
        QCOMPARE(burst.Picture(i).size(), QSize(130, 100));
        QCOMPARE(burst.Mask(i).format(), QImage::Format_Grayscale8);
        QCOMPARE(burst.Mask(i).size(), QSize(130, 100));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 130; ++x) {
                // Grayscale8 has one byte per pixel, so the scan line can be indexed by x. Masks
                // hold just the two extremes, with no soft edges.
                const int m = burst.Mask(i).constScanLine(y)[x];
                QVERIFY(m == 0 || m == 255);
            }
    }
    // 6 is the first index past the end and -1 the last before the start; both must throw instead
    // of giving some picture.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, burst.Picture(6));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, burst.Mask(-1));
}

// A ratio between two scales takes the larger one, so 1.5 gives 2.
void TestPictures::picturesForDenserScreensKeepTheirSizeAndColours_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("scale");
    QTest::newRow("200 %") << 2.0 << 2;
    QTest::newRow("150 % takes the 200 % pictures") << 1.5 << 2;
    QTest::newRow("300 %") << 3.0 << 3;
}

void TestPictures::picturesForDenserScreensKeepTheirSizeAndColours()
{
    QFETCH(double, ratio);
    QFETCH(int, scale);
    QCOMPARE(PictureScaleFor(ratio), scale);
    // The Close bar: its size on the screen as at 100 %, its pixels that many
    // times as many, the outline as wide as the scale, the same three colours.
    const QPixmap close = ClosePicture(ratio);
    QCOMPARE(close.devicePixelRatio(), double(scale));
    // The size on the screen is the pixel size divided by the ratio: 154 by 34 at scale 2 and 231
    // by 51 at scale 3 both give 77 by 17.
    QCOMPARE(close.deviceIndependentSize().toSize(), QSize(77, 17));
    const QImage bar = close.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(bar.size(), QSize(77, 17) * scale);
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            QVERIFY(bar.pixel(x, y) == ToRgb(clNavy) || bar.pixel(x, y) == ToRgb(clLime) ||
                    bar.pixel(x, y) == ToRgb(clBlack));
    // Walks in from the left end along the middle row: past any navy, then across the black, whose
    // length is the outline's width, until lime begins.
    const int middle = bar.height() / 2;
    int x = 0;
    while (bar.pixel(x, middle) == ToRgb(clNavy))
        ++x;
    int black = 0;
    while (bar.pixel(x + black, middle) == ToRgb(clBlack))
        ++black;
    QCOMPARE(black, scale);
    QCOMPARE(bar.pixel(x + black, middle), ToRgb(clLime));
    // The About box's tiles on silver.
    const QPixmap about = ProgramIconPicture(ratio);
    QCOMPARE(about.deviceIndependentSize().toSize(), QSize(56, 38));
    QCOMPARE(about.toImage().size(), QSize(56, 38) * scale);
    // The alpha bits are set by hand, so that this compares the colour alone, whatever format the
    // pixmap's image has.
    QCOMPARE(about.toImage().pixel(0, 0) | 0xff000000, ToRgb(clSilver));
    // The window icon offers the picture drawn at that size, not the small one enlarged.
    const QImage icon =
        WindowIcon().pixmap(QSize(16, 16) * scale).toImage().convertToFormat(QImage::Format_ARGB32);
    // Scale 2 must give icon32.png and scale 3 icon48.png, pixel for pixel; an enlarged icon16.png
    // would differ.
    QCOMPARE(icon, Resource(QStringLiteral("icon%1.png").arg(16 * scale)));
    // The burst pictures at that resolution, their ratio set to match.
    const TImageList burst = TImageList::BurstImage(scale);
    QCOMPARE(burst.Count(), 6);
    // One picture and one mask stand for the rest: 260 by 200 pixels at scale 2, 390 by 300 at
    // scale 3.
    QCOMPARE(burst.Picture(3).size(), QSize(130, 100) * scale);
    QCOMPARE(burst.Mask(3).devicePixelRatio(), double(scale));
}

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
