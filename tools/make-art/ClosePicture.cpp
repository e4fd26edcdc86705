#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int Width = 77;
constexpr int Height = 17;

// A bar with round ends: every pixel centre within half the height of the
// bar's middle line, at Scale pixels for one. Doubled coordinates keep the
// test in integers.
TInside Bar(int Scale)
{
    const int w = Width * Scale;
    const int h = Height * Scale;
    return [w, h](int X, int Y) {
        const int x = 2 * X + 1;
        const int y = 2 * Y + 1;
        const int nearest = std::clamp(x, h, 2 * w - h);
        const int dx = x - nearest;
        const int dy = y - h;
        return dx * dx + dy * dy <= h * h;
    };
}

// A 16-pixel face gives letters of 11 pixels from the top of the l to the foot
// of the line; full hinting keeps the serifs crisp at that size.
QFont LabelFont(int Scale)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(16 * Scale);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    // Another face would give other pixels on every run on another machine.
    if (QFontInfo(font).family() != QLatin1String("Liberation Serif"))
        throw std::runtime_error("the font Liberation Serif is not installed");
    return font;
}

// The letters alone, black on white, cut to their ink.
QImage Lettering(const QString& Text, const QFont& Font, int Scale)
{
    QImage canvas(Width * Scale, Height * 2 * Scale, QImage::Format_RGB32);
    canvas.fill(ToRgb(clWhite));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(Font);
    painter.setPen(ToQColor(clBlack));
    painter.drawText(2 * Scale, Height * Scale, Text);
    painter.end();

    QRect ink;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != ToRgb(clWhite)) ink |= QRect(x, y, 1, 1);
    return canvas.copy(ink);
}

} // namespace

QImage DrawClosePicture(int Scale)
{
    QImage picture(Width * Scale, Height * Scale, QImage::Format_RGB32);
    picture.fill(ToRgb(clNavy));
    PaintOutlined(picture, Bar(Scale), ToRgb(clBlack), ToRgb(clLime), Scale);

    const QImage letters = Lettering(QStringLiteral("Close"), LabelFont(Scale), Scale);
    const int left = (picture.width() - letters.width()) / 2;
    const int top = (picture.height() - letters.height()) / 2;
    for (int y = 0; y < letters.height(); ++y)
        for (int x = 0; x < letters.width(); ++x)
            if (letters.pixel(x, y) == ToRgb(clBlack))
                picture.setPixel(left + x, top + y, ToRgb(clBlack));
    return picture;
}
