#include "Arranged.h"
#include "GameResult.h"
#include "Pictures.h"
#include "PlayerInput.h"
#include "Pointer.h"
#include "TFormView.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"
#include "TTopTenBox.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <map>
#include <memory>
#include <set>

// The main window at the screen scale the test runs with (QT_SCALE_FACTOR),
// read from what the view shows. The expected pictures come from the
// geometry of the 100 % picture: where each shape stands and how large it is
// there, times the scale.

namespace {

constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Gray = 0xff808080;
constexpr QRgb Green = 0xff008000;
constexpr QRgb Red = 0xffff0000;

QRgb At(const QImage& Image, int X, int Y)
{
    return Image.pixel(X, Y) | 0xff000000;
}

QString Hex(QRgb Colour)
{
    return QColor(Colour).name();
}

// The tile cells of the home layout: X, Y and value.
struct TCell {
    int X, Y, Value;
};
std::vector<TCell> HomeTiles()
{
    std::vector<TCell> cells;
    for (int n = 6; n >= 0; --n)
        for (int k = n; k >= 0; --k)
            cells.push_back({550 - 90 * k, 320 - 50 * n, 10 * n + k});
    return cells;
}

// A white shape as the set of its pixels relative to its top-left pixel.
using TShape = std::set<std::pair<int, int>>;

// The white pixels connected to (X, Y), four ways, marked in Seen.
TShape WhiteRegion(const QImage& Image, int X, int Y, std::vector<bool>& Seen, QRect& Box)
{
    TShape shape;
    std::vector<QPoint> todo{{X, Y}};
    Box = QRect(X, Y, 1, 1);
    std::vector<QPoint> found;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= Image.width() || p.y() >= Image.height()) continue;
        const std::size_t i = static_cast<std::size_t>(p.y() * Image.width() + p.x());
        if (Seen[i] || At(Image, p.x(), p.y()) != White) continue;
        Seen[i] = true;
        found.push_back(p);
        Box = Box.united(QRect(p, QSize(1, 1)));
        todo.insert(todo.end(),
                    {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    for (const QPoint& p : found)
        shape.insert({p.x() - Box.left(), p.y() - Box.top()});
    return shape;
}

} // namespace

class TestScaleFactor : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void theViewShowsTheCanvasPixelForPixel();
    void linesAndEdgesAreAsWideAsTheScale();
    void pipsAreTrueDiscsOfTheScaledSize();
    void theHatchRepeatsAtTheScaledSpacing();
    void theStepTextIsDrawnByTheFontNotEnlarged();
    void everyPipIsOneShapeAndTheGapsAreEqual();
    void thePointerLandsInTheCursorCell();
    void theBurstIsDrawnFromPicturesOfTheScale();
    void aClickHitsTheCellDrawnUnderIt();
    void aPartialRepaintGivesThePictureOfAFullOne();
    void theFlashAndTheBurstsLeaveNothingBehind();
    void theRecordsTableIsDrawnAtTheScreensPixels();
    void theRecordsTableDrawnAgainIsTheSamePicture();

  private:
    void Start(bool Pick = false);
    QImage Shown() const;
    // Whole scales only; the fractional ones are read as they are.
    int WholeScale() const;

    QTemporaryDir Dir;
    QString OldDir;
    double Scale = 1;
    TRecordingDesktop Desktop;
    std::unique_ptr<TMainForm> Form;
};

void TestScaleFactor::initTestCase()
{
    // The main window never writes records itself, but keep any file away from the source tree.
    OldDir = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    Scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QVERIFY2(Scale > 1, "the test runs with QT_SCALE_FACTOR above 1");
}

void TestScaleFactor::cleanupTestCase()
{
    Form.reset();
    QDir::setCurrent(OldDir);
}

void TestScaleFactor::Start(bool Pick)
{
    Form = std::make_unique<TMainForm>(Desktop);
    Form->ShowMaximisedAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QCOMPARE(Form->View->devicePixelRatioF(), Scale);
    if (Pick) {
        CommandOf(*Form, QStringLiteral("&New"))->trigger();
        const TDomino& cell = Form->State().Board.Cells[5];
        ClickAt(*Form, Qt::LeftButton, QPoint(cell.GetX() + 10, cell.GetY() + 10));
        QVERIFY(Form->State().Frame.IsVisible());
    }
}

QImage TestScaleFactor::Shown() const
{
    const QPixmap grabbed = Form->View->grab();
    return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
}

int TestScaleFactor::WholeScale() const
{
    return Scale == std::floor(Scale) ? static_cast<int>(Scale) : 0;
}

void TestScaleFactor::theViewShowsTheCanvasPixelForPixel()
{
    Start(true);
    const QImage shown = Shown();
    QCOMPARE(shown.size(), Form->View->size() * Scale);
    const QImage& canvas = Form->State().Canvas.Image();
    QVERIFY(canvas.width() >= shown.width() && canvas.height() >= shown.height());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (At(shown, x, y) != At(canvas, x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): shown %3, canvas %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(Hex(At(shown, x, y)), Hex(At(canvas, x, y)))));
}

void TestScaleFactor::linesAndEdgesAreAsWideAsTheScale()
{
    const int n = WholeScale();
    if (!n) QSKIP("a whole scale only");
    Start(true);
    const QImage shown = Shown();
    for (const TCell& c : HomeTiles()) {
        // The picked cell's frame runs below its edge.
        if (c.X == 370 && c.Y == 20) continue;
        const int mid = n * (c.Y + 20);
        // Across the left of the edge at mid-height: green, n black (the outer
        // side), 2n gray (the edge), then the black face.
        for (int x = n * (c.X - 4); x < n * (c.X + 1); ++x) {
            const int canvasX = x / n; // which 100 % column the device pixel belongs to
            const QRgb expected = canvasX < c.X - 3    ? Green
                                  : canvasX == c.X - 3 ? Black
                                  : canvasX < c.X      ? Gray
                                                       : Black;
            QVERIFY2(At(shown, x, mid) == expected,
                     qPrintable(QStringLiteral("cell at %1,%2: device x %3 is %4, not %5")
                                    .arg(c.X)
                                    .arg(c.Y)
                                    .arg(x)
                                    .arg(Hex(At(shown, x, mid)), Hex(expected))));
        }
        // Down the middle of the left half: face, then the outer bottom side n
        // rows of black under 2n gray rows of the edge.
        const int x = n * (c.X + 2);
        for (int y = n * (c.Y + 38); y < n * (c.Y + 44); ++y) {
            const int canvasY = y / n;
            const QRgb expected = canvasY < c.Y + 40    ? Black
                                  : canvasY < c.Y + 42  ? Gray
                                  : canvasY == c.Y + 42 ? Black
                                                        : Green;
            QVERIFY2(At(shown, x, y) == expected,
                     qPrintable(QStringLiteral("cell at %1,%2: device y %3 is %4, not %5")
                                    .arg(c.X)
                                    .arg(c.Y)
                                    .arg(y)
                                    .arg(Hex(At(shown, x, y)), Hex(expected))));
        }
        // The divider: n white columns from Y+1 to Y+38.
        for (int dx = -1; dx <= n; ++dx) {
            const QRgb expected = dx >= 0 && dx < n ? White : Black;
            QCOMPARE(Hex(At(shown, n * (c.X + 40) + dx, n * (c.Y + 20))), Hex(expected));
        }
        QCOMPARE(Hex(At(shown, n * (c.X + 40), n * (c.Y + 1) - 1)), Hex(Black));
        QCOMPARE(Hex(At(shown, n * (c.X + 40), n * (c.Y + 1))), Hex(White));
        QCOMPARE(Hex(At(shown, n * (c.X + 40), n * (c.Y + 39) - 1)), Hex(White));
        QCOMPARE(Hex(At(shown, n * (c.X + 40), n * (c.Y + 39))), Hex(Black));
    }
    // The red frame around the picked cell: n pixels on each side.
    const TDomino& picked = Form->State().Board.Cells[5];
    const int fx = n * (picked.GetX() + 20);
    for (int y = n * (picked.GetY() - 3); y < n * (picked.GetY() - 1) + 1; ++y) {
        const bool inFrame = y >= n * (picked.GetY() - 2) && y < n * (picked.GetY() - 1);
        QCOMPARE(Hex(At(shown, fx, y)), Hex(inFrame ? Red : Green));
    }
}

void TestScaleFactor::pipsAreTrueDiscsOfTheScaledSize()
{
    const int n = WholeScale();
    if (!n) QSKIP("a whole scale only");
    Start();
    const QImage shown = Shown();
    // 6|6 at cell 1 (10, 20): the pip centred at (X + 8, Y + 8) is a disc of
    // radius 5 n about the device point n (CX, CY); a pixel is white exactly
    // when its middle lies within it.
    for (const QPoint centre : {QPoint(18, 28), QPoint(30, 52), QPoint(82, 28)}) {
        const double cx = n * centre.x();
        const double cy = n * centre.y();
        const double r = 5.0 * n;
        int white = 0;
        for (int y = int(cy - r) - 2; y < int(cy + r) + 2; ++y)
            for (int x = int(cx - r) - 2; x < int(cx + r) + 2; ++x) {
                const double d2 = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
                const QRgb expected = d2 <= r * r ? White : Black;
                white += expected == White;
                QVERIFY2(At(shown, x, y) == expected,
                         qPrintable(QStringLiteral("pip at %1,%2: (%3, %4) is %5, not %6")
                                        .arg(centre.x())
                                        .arg(centre.y())
                                        .arg(x)
                                        .arg(y)
                                        .arg(Hex(At(shown, x, y)), Hex(expected))));
            }
        // Near pi r squared, far from the enlarged 10-pixel disc's blocks.
        QVERIFY(std::abs(white - 3.14159 * r * r) < 4 * r);
    }
}

void TestScaleFactor::theHatchRepeatsAtTheScaledSpacing()
{
    const int n = WholeScale();
    if (!n) QSKIP("a whole scale only");
    Start();
    const QImage shown = Shown();
    // Reserve cell 29 at (10, 320): its box (7, 323)..(89, 362) has an n-wide
    // black outline, and inside it both diagonals every 8 n device pixels,
    // n wide, anchored at the origin; green between them.
    const QRect box(QPoint(n * 7, n * 323), QPoint(n * 90 - 1, n * 363 - 1));
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool outline = x < box.left() + n || x > box.right() - n || y < box.top() + n ||
                                 y > box.bottom() - n;
            const int period = 8 * n;
            const auto mod = [period](int v) { return ((v % period) + period) % period; };
            const bool hatch = mod(x - y) < n || mod(x + y + n) < n;
            const QRgb expected = outline || hatch ? Black : Green;
            QVERIFY2(At(shown, x, y) == expected,
                     qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(Hex(At(shown, x, y)), Hex(expected))));
        }
}

void TestScaleFactor::theStepTextIsDrawnByTheFontNotEnlarged()
{
    Start();
    const QImage shown = Shown();
    // "Step: 0" in lime over its black shadow on green, at (10, 294) and 20
    // pixels high: at this resolution its edges are the font's own smoothing.
    const QRect text = QRectF(QPointF(5, 290) * Scale, QSizeF(110, 30) * Scale).toAlignedRect();
    int lime = 0;
    int between = 0;
    int unevenBlocks = 0;
    const std::set<QRgb> pure{Black, Green, 0xff00ff00};
    for (int y = text.top(); y < text.bottom(); y += 2)
        for (int x = text.left(); x < text.right(); x += 2) {
            std::set<QRgb> block;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb p = At(shown, x + dx, y + dy);
                    block.insert(p);
                    lime += p == 0xff00ff00;
                    between += !pure.count(p);
                }
            unevenBlocks += block.size() > 1;
        }
    QVERIFY2(lime > 100 * Scale * Scale, qPrintable(QString::number(lime)));
    // An enlarged aliased text has three colours only, in whole blocks.
    QVERIFY2(between > 50, qPrintable(QString::number(between)));
    QVERIFY2(unevenBlocks > 50, qPrintable(QString::number(unevenBlocks)));
    // The glyphs are the font's at the scaled size: the lime reaches about
    // as high as the 20-pixel font's capital S, times the scale.
    int top = text.bottom();
    int bottom = text.top();
    for (int y = text.top(); y < text.bottom(); ++y)
        for (int x = text.left(); x < text.left() + int(12 * Scale); ++x)
            if (At(shown, x, y) == 0xff00ff00) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    QVERIFY2(bottom - top + 1 >= 11 * Scale && bottom - top + 1 <= 17 * Scale,
             qPrintable(QStringLiteral("S from %1 to %2").arg(top).arg(bottom)));
}

void TestScaleFactor::everyPipIsOneShapeAndTheGapsAreEqual()
{
    Start();
    const QImage shown = Shown();
    // Every white region on the board: 168 pips and 28 dividers.
    std::vector<bool> seen(static_cast<std::size_t>(shown.width() * shown.height()));
    std::map<TShape, int> pips;
    int dividers = 0;
    for (const TCell& c : HomeTiles()) {
        const QRect face = Form->View->FromCanvas(QPointF(c.X, c.Y)).toPoint().x() >= 0
                               ? QRectF(Form->View->FromCanvas(QPointF(c.X, c.Y)) * Scale,
                                        Form->View->FromCanvas(QPointF(c.X + 80, c.Y + 40)) * Scale)
                                     .toAlignedRect()
                               : QRect();
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x) {
                if (seen[static_cast<std::size_t>(y * shown.width() + x)] ||
                    At(shown, x, y) != White)
                    continue;
                QRect box;
                const TShape shape = WhiteRegion(shown, x, y, seen, box);
                if (box.height() > 20 * Scale)
                    ++dividers;
                else
                    ++pips[shape];
            }
    }
    QCOMPARE(dividers, 28);
    QCOMPARE(pips.size(), std::size_t(1));
    QCOMPARE(pips.begin()->second, 168);
    // Pips a tenth of a tile's length across, at most one pixel's rounding off.
    int width = 0;
    for (const auto& [x, y] : pips.begin()->first)
        width = std::max(width, x + 1);
    QVERIFY2(std::abs(width - 10 * Scale) <= 1, qPrintable(QString::number(width)));

    // Along a row of cells, one device row through the faces (above the
    // pips and the edge): the faces alike and the gaps between them equal.
    for (const int canvasY : {21, 71, 271}) {
        const int y = int(std::lround(Form->View->FromCanvas(QPointF(0, canvasY)).y() * Scale));
        std::vector<std::pair<int, int>> faces; // first x, length
        for (int x = 0; x < shown.width();) {
            if (At(shown, x, y) == Green) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < shown.width() && At(shown, x, y) != Green)
                ++x;
            faces.push_back({first, x - first});
        }
        QVERIFY2(faces.size() >= 2, qPrintable(QString::number(faces.size())));
        std::set<int> lengths;
        std::set<int> gaps;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            lengths.insert(faces[i].second);
            if (i > 0) gaps.insert(faces[i].first - faces[i - 1].first - faces[i - 1].second);
        }
        QVERIFY2(lengths.size() == 1 && gaps.size() == 1,
                 qPrintable(QStringLiteral("row %1: %2 lengths, %3 gaps")
                                .arg(canvasY)
                                .arg(lengths.size())
                                .arg(gaps.size())));
    }
    // Each kind of line one width in every cell: the outer sides of the
    // raised edge, below and at the left, and the divider.
    std::set<std::vector<int>> widths;
    for (const TCell& c : HomeTiles()) {
        const QPoint face = (Form->View->FromCanvas(QPointF(c.X, c.Y)) * Scale).toPoint();
        const QPoint far = (Form->View->FromCanvas(QPointF(c.X + 80, c.Y + 40)) * Scale).toPoint();
        // The length of the first run of the colour from a point on; -1 when
        // none starts within a few pixels.
        auto run = [&](QPoint From, QPoint Step, QRgb Colour) {
            for (int i = 0; i < 8 && At(shown, From.x(), From.y()) != Colour; ++i)
                From += Step;
            int n = 0;
            for (; n < 20 && At(shown, From.x(), From.y()) == Colour; From += Step)
                ++n;
            return n == 0 ? -1 : n;
        };
        const int column = face.x() + 3;
        const int below = run(QPoint(column, far.y()), QPoint(0, 1), Gray);
        const int bottom = run(QPoint(column, far.y() + below), QPoint(0, 1), Black);
        const int row = (face.y() + far.y()) / 2;
        const int left = run(QPoint(face.x() - 1, row), QPoint(-1, 0), Gray);
        const int outer = run(QPoint(face.x() - 1 - left, row), QPoint(-1, 0), Black);
        const int divider =
            run(QPoint((face.x() + far.x()) / 2 - 3,
                       int(Form->View->FromCanvas(QPointF(0, c.Y + 2.5)).y() * Scale)),
                QPoint(1, 0), White);
        widths.insert({below, bottom, left, outer, divider});
    }
    QString measured;
    for (const std::vector<int>& w : widths)
        measured +=
            QStringLiteral(" [%1 %2 %3 %4 %5]").arg(w[0]).arg(w[1]).arg(w[2]).arg(w[3]).arg(w[4]);
    QVERIFY2(widths.size() == 1, qPrintable(QStringLiteral("widths:") + measured));
    for (const int w : *widths.begin())
        QVERIFY2(w >= 1, qPrintable(QStringLiteral("widths:") + measured));

    // Down the right column (cells 7, 13, ... 28): the faces' tops at one pitch.
    const int x = int(std::lround(Form->View->FromCanvas(QPointF(552, 0)).x() * Scale));
    std::vector<int> tops;
    for (int y = 1; y < shown.height(); ++y)
        if (At(shown, x, y) == Black && At(shown, x, y - 1) != Black && At(shown, x, y - 1) != Gray)
            tops.push_back(y);
    QCOMPARE(tops.size(), std::size_t(7));
    std::set<int> pitches;
    for (std::size_t i = 1; i < tops.size(); ++i)
        pitches.insert(tops[i] - tops[i - 1]);
    QCOMPARE(pitches.size(), std::size_t(1));
}

void TestScaleFactor::thePointerLandsInTheCursorCell()
{
    Start();
    Desktop.PointerMoves.clear();
    for (int i = 0; i < 12; ++i)
        PressKey(*Form, VK_RIGHT, {});
    const QList<QPoint>& requests = Desktop.PointerMoves;
    QCOMPARE(requests.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const QPointF onCanvas =
            Form->View->ToCanvas(Form->View->mapFromGlobal(QPointF(requests[i])));
        QCOMPARE(Form->State().Board.CellAt(int(onCanvas.x()), int(onCanvas.y())), i + 2);
    }
}

void TestScaleFactor::theBurstIsDrawnFromPicturesOfTheScale()
{
    Start();
    const TImageList& burst = Form->BurstImage();
    const int scale = PictureScaleFor(Scale);
    QCOMPARE(burst.Scale(), int(std::ceil(Scale)));
    const QImage& picture = burst.Picture(2);
    const QImage& mask = burst.Mask(2);
    QCOMPARE(picture.size(), QSize(130, 100) * scale);
    // Drawn at that resolution: the fireballs' round edges are not blocks of
    // the picture at one pixel for one.
    int uneven = 0;
    for (int y = 0; y + 1 < picture.height(); y += scale)
        for (int x = 0; x + 1 < picture.width(); x += scale)
            uneven += picture.pixel(x, y) != picture.pixel(x + 1, y + 1) ||
                      picture.pixel(x, y) != picture.pixel(x + 1, y);
    QVERIFY2(uneven > 20, qPrintable(QString::number(uneven)));
    // The canvas at the screen's scale copies it pixel for pixel where its mask lets it through.
    const TCanvas& shown = Form->State().Canvas;
    TCanvas canvas(QSize(200, 150), clGreen);
    canvas.SetScale(shown.ScaleX(), shown.ScaleY());
    canvas.DrawMasked(10, 10, picture, mask);
    if (!WholeScale()) return;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb expected = qGray(mask.pixel(x, y)) < 128 ? picture.pixel(x, y) : Green;
            QCOMPARE(Hex(At(canvas.Image(), 10 * scale + x, 10 * scale + y)),
                     Hex(expected | 0xff000000));
        }
}

void TestScaleFactor::theRecordsTableIsDrawnAtTheScreensPixels()
{
    TTopTenBox box(Desktop, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTRY_COMPARE(box.State().Canvas.ScaleX(), Scale);
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), box.size() * Scale);
    // The white line under the title: one canvas row, as many device rows.
    const QRect line = box.State().Canvas.ToDevice(QRect(100, 50, 1, 1));
    QVERIFY(line.height() >= 1);
    if (WholeScale()) QCOMPARE(line.height(), WholeScale());
    for (int y = line.top() - 1; y <= line.bottom() + 1; ++y)
        QCOMPARE(Hex(At(shown, line.left(), y)),
                 Hex(y >= line.top() && y <= line.bottom() ? White : 0xff000080));
    // The rows' numbers in the font's own smoothing at this resolution.
    int between = 0;
    const QRect rows = box.State().Canvas.ToDevice(QRect(10, 60, 30, 200));
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        for (int x = rows.left(); x <= rows.right(); ++x)
            between += At(shown, x, y) != White && At(shown, x, y) != 0xff000080;
    QVERIFY2(between > 50, qPrintable(QString::number(between)));
    // The Close picture is the one drawn for the scale.
    const QLabel* close = &box.State().CloseButton;
    QVERIFY(close);
    QCOMPARE(close->pixmap().devicePixelRatio(), double(PictureScaleFor(Scale)));
    QCOMPARE(close->size(), QSize(77, 17));
}

void TestScaleFactor::aClickHitsTheCellDrawnUnderIt()
{
    Start();
    CommandOf(*Form, QStringLiteral("&New"))->trigger();
    // Near the far corner of each hit box, where the canvas and the window's
    // coordinates drift furthest apart at a fractional scale.
    for (const int cell : {7, 28, 1}) {
        const TDomino& domino = Form->State().Board.Cells[cell];
        const QPointF at =
            Form->View->FromCanvas(QPointF(domino.GetX() + 81.5, domino.GetY() + 41.5));
        ClickAt(*Form, Qt::LeftButton, at.toPoint());
        QVERIFY2(Form->State().Frame.IsVisible() && Form->State().Source == cell,
                 qPrintable(QStringLiteral("cell %1 at %2,%3: source %4")
                                .arg(cell)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(Form->State().Source)));
        ClickAt(*Form, Qt::LeftButton, at.toPoint());
        QVERIFY(!Form->State().Frame.IsVisible());
    }
}

void TestScaleFactor::aPartialRepaintGivesThePictureOfAFullOne()
{
    Start();
    CommandOf(*Form, QStringLiteral("&New"))->trigger();
    Form->PlayDeal(Arranged({{28, EmptyCell}, {29, 0}}));
    QTest::qWait(20);
    // A move repaints two cells, the frame and the step display: "Step: 1".
    for (const int cell : {26, 30}) {
        const TDomino& domino = Form->State().Board.Cells[cell];
        ClickAt(*Form, Qt::LeftButton,
                Form->View->FromCanvas(QPointF(domino.GetX() + 10, domino.GetY() + 10)).toPoint());
    }
    QCOMPARE(Form->State().Steps, 1);
    QTest::qWait(20);
    const QImage partial = Form->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Form->View->Invalidate();
    QTest::qWait(20);
    const QImage full = Form->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(partial.size(), full.size());
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (At(partial, x, y) != At(full, x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 after the move, %4 repainted")
                                     .arg(x)
                                     .arg(y)
                                     .arg(Hex(At(partial, x, y)), Hex(At(full, x, y)))));
}

void TestScaleFactor::theRecordsTableDrawnAgainIsTheSamePicture()
{
    // A winner's name entered draws the table again over itself.
    GameWon = true;
    LastScore = 5;
    TTopTenBox box(Desktop, nullptr);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QTRY_COMPARE(box.State().Canvas.ScaleX(), Scale);
    const QImage first = box.State().Canvas.Image().copy();
    QTest::keyClick(const_cast<QLineEdit*>(&box.State().Name), Qt::Key_Return);
    QTRY_VERIFY(box.State().Name.isHidden());
    GameWon = false;
    const QImage again = box.State().Canvas.Image();
    // The title and the lines, above the rows that the name changed.
    const QRect title = box.State().Canvas.ToDevice(QRect(0, 0, 257, 52));
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            if (At(first, x, y) != At(again, x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, then %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(Hex(At(first, x, y)), Hex(At(again, x, y)))));
}

void TestScaleFactor::theFlashAndTheBurstsLeaveNothingBehind()
{
    // When the records dialog comes up, the flash has wiped its outlines and
    // the bursts have ended over every cell: the picture is what a repaint
    // draws then, the bare green.
    Start();
    CommandOf(*Form, QStringLiteral("&New"))->trigger();
    Form->PlayDeal(Arranged({{28, EmptyCell}, {29, 0}}));
    QImage atDialog;
    QImage repainted;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        atDialog = Form->State().Canvas.Image().copy();
        Form->View->Invalidate();
        Form->View->repaint();
        repainted = Form->State().Canvas.Image().copy();
        box->close();
    };
    QTimer::singleShot(10, answer);
    for (const int cell : {29, 28}) {
        const TDomino& domino = Form->State().Board.Cells[cell];
        ClickAt(*Form, Qt::LeftButton,
                Form->View->FromCanvas(QPointF(domino.GetX() + 10, domino.GetY() + 10)).toPoint());
    }
    QVERIFY(!atDialog.isNull());
    QCOMPARE(atDialog.size(), repainted.size());
    for (int y = 0; y < atDialog.height(); ++y)
        for (int x = 0; x < atDialog.width(); ++x)
            if (At(atDialog, x, y) != At(repainted, x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 after the bursts, %4 repainted")
                                     .arg(x)
                                     .arg(y)
                                     .arg(Hex(At(atDialog, x, y)), Hex(At(repainted, x, y)))));
}

QTEST_MAIN(TestScaleFactor)
#include "test_scale_factor.moc"
