#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr int PictureWidth = 130;
constexpr int PictureHeight = 100;
constexpr int PictureCount = 6;

// Each picture shows three blasts in a row, 21 pixels apart, on the axis
// y = 48.5. Fireballs and embers are centred on the middle of the pixel
// (46, 48); sparks and starbursts, whose white cores are 2 x 2 pixels, on that
// pixel's lower right corner.
constexpr int BlastCount = 3;
constexpr int BlastPitch = 21;
constexpr int FirstBlastColumn = 46;
constexpr int AxisRow = 48;

constexpr double Pi = std::numbers::pi;

// Hotter colours win where two blasts overlap.
enum class THeat { None, Maroon, Red, Yellow, White };

QRgb ColourOf(THeat Heat)
{
    switch (Heat) {
    case THeat::Maroon: return ToRgb(clMaroon);
    case THeat::Red: return ToRgb(clRed);
    case THeat::Yellow: return ToRgb(clYellow);
    case THeat::White: return ToRgb(clWhite);
    case THeat::None: break;
    }
    return Transparent;
}

// A pixel seen from the middle of its blast: the offset of its centre.
struct TOffset {
    double X;
    double Y;
    double Radius() const { return std::hypot(X, Y); }
    double Angle() const { return std::atan2(Y, X); }
};

// How one blast looks, given each pixel's offset from the blast's middle.
using TBlastArt = std::function<THeat(TOffset)>;

// One blast's middle (in pixel coordinates, 0.5 being the middle of pixel 0)
// and the box of the first blast's pixels outside which nothing is painted.
struct TBlastPlace {
    double MiddleX;
    double MiddleY;
    QRect Box;
};

// The pictures are drawn at Scale pixels for each pixel of their size: the
// shapes are measured in the pixels of that size, at the middles of the
// smaller ones.
int Scale = 1;

int Width()
{
    return PictureWidth * Scale;
}

int Height()
{
    return PictureHeight * Scale;
}

TOffset OffsetFrom(const TBlastPlace& Place, int Blast, int X, int Y)
{
    return {(X + 0.5) / Scale - (Place.MiddleX + Blast * BlastPitch),
            (Y + 0.5) / Scale - Place.MiddleY};
}

std::vector<THeat> DrawBlasts(const TBlastPlace& Place, const TBlastArt& Art)
{
    std::vector<THeat> heat(static_cast<std::size_t>(Width() * Height()), THeat::None);
    for (int blast = 0; blast < BlastCount; ++blast) {
        const QRect box = Place.Box.translated(blast * BlastPitch, 0);
        for (int y = box.top() * Scale; y < (box.bottom() + 1) * Scale; ++y)
            for (int x = box.left() * Scale; x < (box.right() + 1) * Scale; ++x) {
                THeat& pixel = heat[static_cast<std::size_t>(y * Width() + x)];
                pixel = std::max(pixel, Art(OffsetFrom(Place, blast, x, y)));
            }
    }
    return heat;
}

QImage Picture(const std::vector<THeat>& Heat)
{
    QImage picture(Width(), Height(), QImage::Format_ARGB32);
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            picture.setPixel(x, y, ColourOf(Heat[static_cast<std::size_t>(y * Width() + x)]));
    return picture;
}

QImage Unpainted()
{
    QImage picture(Width(), Height(), QImage::Format_ARGB32);
    picture.fill(Transparent);
    return picture;
}

bool IsPainted(const QImage& Picture, int X, int Y)
{
    return qAlpha(Picture.pixel(X, Y)) != 0;
}

// The distance of a point from the ray that leaves the middle at Angle, and how
// far along the ray it lies.
struct TAlongRay {
    double Along;
    double Aside;
};

TAlongRay AlongRay(TOffset Offset, double Angle)
{
    const double c = std::cos(Angle);
    const double s = std::sin(Angle);
    return {Offset.X * c + Offset.Y * s, std::abs(Offset.Y * c - Offset.X * s)};
}

// A flickering edge: up to about 1.5 pixels in or out, changing irregularly with the angle.
double Ragged(double Angle, double Phase)
{
    return 0.7 * std::sin(5 * Angle + Phase) + 0.5 * std::sin(9 * Angle + 2 * Phase) +
           0.3 * std::sin(13 * Angle + 1.0);
}

// Picture 0: a four-pointed spark round a white core of 2 x 2 pixels.
THeat Spark(TOffset Offset)
{
    const double thin = std::min(std::abs(Offset.X), std::abs(Offset.Y));
    const double thick = std::max(std::abs(Offset.X), std::abs(Offset.Y));
    if (thick <= 0.5) return THeat::White;
    if (thick <= 1.5) return THeat::Yellow;
    if ((thin <= 0.5 && thick <= 4.5) || (thin <= 1.5 && thick <= 2.5)) return THeat::Red;
    return THeat::None;
}

// Picture 1: a yellow starburst with the spark's core, twelve short red rays
// and a flickering maroon rim; neighbouring bursts touch.
THeat Starburst(TOffset Offset)
{
    constexpr double body = 7.0;
    const double r = Offset.Radius();
    if (std::max(std::abs(Offset.X), std::abs(Offset.Y)) <= 0.5) return THeat::White;
    if (r <= body) return THeat::Yellow;
    for (int ray = 0; ray < 12; ++ray) {
        const TAlongRay on = AlongRay(Offset, ray * Pi / 6);
        // The rays along the axes reach the edges of the burst's box.
        const double length = ray % 3 == 0 ? 12.0 : 10.5;
        if (on.Along > 0 && on.Along <= length && on.Aside <= 0.6) return THeat::Red;
    }
    if (r <= body + 2.8 + Ragged(Offset.Angle(), 1.0)) return THeat::Maroon;
    return THeat::None;
}

// Pictures 2 to 4 share the fireball's outline.
constexpr double FireballBody = 12.5;
constexpr double FireballHeart = 9.5;

bool InFireballBody(TOffset Offset)
{
    return Offset.Radius() <= FireballBody;
}

// Sixteen rays, yellow and red by turns; those along the axes are the longest
// and reach the edges of the fireball's box.
THeat FireballRay(TOffset Offset)
{
    for (int ray = 0; ray < 16; ++ray) {
        const TAlongRay on = AlongRay(Offset, ray * Pi / 8);
        const double length = ray % 4 == 0 ? 15.6 : ray % 2 == 0 ? 14.5 : 13.8;
        const double halfWidth = 1.3 - std::max(0.0, on.Along - 12.0) * 0.07;
        if (on.Along > FireballHeart && on.Along <= length && on.Aside <= halfWidth)
            return ray % 2 == 0 ? THeat::Yellow : THeat::Red;
    }
    return THeat::None;
}

// Picture 2 before its rim: white-hot heart about 6 pixels across, yellow body,
// red outer body, rays.
THeat Fireball(TOffset Offset)
{
    const double r = Offset.Radius();
    if (r <= 3.2) return THeat::White;
    if (r <= FireballHeart) return THeat::Yellow;
    return std::max(FireballRay(Offset), InFireballBody(Offset) ? THeat::Red : THeat::None);
}

// The starbursts' box is one row short of their rays at the foot.
const TBlastPlace SparkPlace{FirstBlastColumn + 1.0, AxisRow + 1.0, QRect(42, 44, 10, 10)};
const TBlastPlace StarburstPlace{FirstBlastColumn + 1.0, AxisRow + 1.0, QRect(35, 37, 24, 23)};
const TBlastPlace FireballPlace{FirstBlastColumn + 0.5, AxisRow + 0.5, QRect(31, 33, 31, 31)};

int BlastColumn(int Blast)
{
    return FirstBlastColumn + Blast * BlastPitch;
}

// How many fireball bodies cover the pixel: two where the balls meet.
int BodiesOver(int X, int Y)
{
    int bodies = 0;
    for (int blast = 0; blast < BlastCount; ++blast)
        if (InFireballBody(OffsetFrom(FireballPlace, blast, X, Y))) ++bodies;
    return bodies;
}

bool OnFireballRay(int X, int Y)
{
    for (int blast = 0; blast < BlastCount; ++blast)
        if (FireballRay(OffsetFrom(FireballPlace, blast, X, Y)) != THeat::None) return true;
    return false;
}

TRegion FireballArea()
{
    const std::vector<THeat> heat = DrawBlasts(FireballPlace, Fireball);
    return TRegion::Of(Width(), Height(), [&](int x, int y) {
        return heat[static_cast<std::size_t>(y * Width() + x)] != THeat::None;
    });
}

QImage DrawSparks()
{
    return Picture(DrawBlasts(SparkPlace, Spark));
}

QImage DrawStarbursts()
{
    return Picture(DrawBlasts(StarburstPlace, Starburst));
}

QImage DrawFireballs()
{
    QImage picture = Picture(DrawBlasts(FireballPlace, Fireball));
    // The white-hot hearts joined along the axis, two pixels high.
    for (int y = AxisRow * Scale; y < (AxisRow + 2) * Scale; ++y)
        for (int x = BlastColumn(0) * Scale; x < (BlastColumn(BlastCount - 1) + 1) * Scale; ++x)
            picture.setPixel(x, y, ToRgb(clWhite));
    Paint(picture, FireballArea().Edge(Scale), ToRgb(clMaroon));
    return picture;
}

// Picture 3: the same area cooling; where the rim was, the window shows again.
QImage DrawCooling()
{
    const TRegion area = FireballArea();
    const TRegion glowing = area.Interior(Scale);
    QImage picture = Unpainted();
    Paint(picture, glowing, ToRgb(clRed));
    // Rays and the seams where the balls meet cool first.
    Paint(
        picture,
        [&](int x, int y) {
            return glowing.Contains(x, y) && (BodiesOver(x, y) != 1 || OnFireballRay(x, y));
        },
        ToRgb(clMaroon));
    Paint(picture, area.Edge(Scale), ToRgb(clGreen));
    return picture;
}

// Three maroon diamonds on the axis and the thin bridges between them.
bool InEmbers(int X, int Y)
{
    // Where the middle of the pixel lies, counted in pixels of the picture's size.
    const double x = (X + 0.5) / Scale - 0.5;
    const double y = (Y + 0.5) / Scale - 0.5;
    const double reach = 8 + 0.5 - 0.5 / Scale;
    for (int blast = 0; blast < BlastCount; ++blast)
        if (std::abs(x - BlastColumn(blast)) + std::abs(y - AxisRow) <= reach) return true;
    return Y / Scale == AxisRow && X / Scale > BlastColumn(0) &&
           X / Scale < BlastColumn(BlastCount - 1);
}

// Picture 4: embers; all else that was still glowing turns to the window colour.
QImage DrawEmbers()
{
    QImage picture = Unpainted();
    Paint(picture, FireballArea().Interior(Scale), ToRgb(clGreen));
    Paint(picture, InEmbers, ToRgb(clMaroon));
    return picture;
}

// Picture 5: the embers go out.
QImage DrawAshes()
{
    QImage picture = Unpainted();
    Paint(picture, InEmbers, ToRgb(clGreen));
    return picture;
}

} // namespace

TBurstStrips DrawBurstPictures(int AScale)
{
    Scale = AScale;
    const std::array<QImage, PictureCount> pictures{
        DrawSparks(), DrawStarbursts(), DrawFireballs(), DrawCooling(), DrawEmbers(), DrawAshes()};
    TBurstStrips strips;
    strips.Pictures = QImage(Width() * PictureCount, Height(), QImage::Format_RGB32);
    strips.Masks = QImage(Width() * PictureCount, Height(), QImage::Format_Mono);
    strips.Masks.setColorTable({ToRgb(clBlack), ToRgb(clWhite)});
    for (int i = 0; i < PictureCount; ++i)
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                const bool painted = IsPainted(pictures[i], x, y);
                const int at = i * Width() + x;
                // Unpainted pixels stay black, as in an image list with masks.
                strips.Pictures.setPixel(at, y, painted ? pictures[i].pixel(x, y) : ToRgb(clBlack));
                strips.Masks.setPixel(at, y, painted ? 0 : 1);
            }
    return strips;
}
