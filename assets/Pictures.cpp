#include "Pictures.h"

#include "icon16.xpm"
#include "icon32.xpm"
#include "icon48.xpm"

#include <cstring>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void RegisterArt()
{
    Q_INIT_RESOURCE(pipstack_art);
}

void InitAssets()
{
    static const bool registered = (RegisterArt(), true);
    (void)registered;
}

namespace {

QPixmap Scaled(const QString& Name, double Ratio)
{
    InitAssets();
    const int scale = PictureScaleFor(Ratio);
    QPixmap picture(scale == 1 ? QStringLiteral(":/assets/%1.png").arg(Name)
                               : QStringLiteral(":/assets/%1@%2x.png").arg(Name).arg(scale));
    picture.setDevicePixelRatio(scale);
    return picture;
}

// The XPM text make-art writes (one character a pixel, each colour "None"
// or "#rrggbb"), read here rather than by the toolkit's XPM reader, which
// scans every line with the C library's sscanf: start-up would map that code
// for three small pictures. Any other XPM goes to the toolkit's reader.
QImage FromXpm(const char* const* Xpm)
{
    auto number = [](const char*& Text) {
        while (*Text == ' ')
            ++Text;
        int value = 0;
        while (*Text >= '0' && *Text <= '9')
            value = value * 10 + (*Text++ - '0');
        return value;
    };
    auto hex = [](char Digit) {
        return Digit >= '0' && Digit <= '9'   ? Digit - '0'
               : Digit >= 'a' && Digit <= 'f' ? Digit - 'a' + 10
               : Digit >= 'A' && Digit <= 'F' ? Digit - 'A' + 10
                                              : -1;
    };
    const char* header = Xpm[0];
    const int width = number(header);
    const int height = number(header);
    const int colours = number(header);
    const int perPixel = number(header);
    if (width <= 0 || height <= 0 || colours <= 0 || colours > 256 || perPixel != 1)
        return QImage(Xpm);
    QRgb table[256] = {};
    bool known[256] = {};
    for (int i = 1; i <= colours; ++i) {
        const char* line = Xpm[i];
        const auto key = static_cast<unsigned char>(line[0]);
        if (key == 0 || line[1] != ' ' || line[2] != 'c' || line[3] != ' ') return QImage(Xpm);
        const char* colour = line + 4;
        known[key] = true;
        if (std::strcmp(colour, "None") == 0) continue;
        if (colour[0] != '#' || std::strlen(colour) != 7) return QImage(Xpm);
        QRgb rgb = 0;
        for (int d = 1; d <= 6; ++d) {
            const int digit = hex(colour[d]);
            if (digit < 0) return QImage(Xpm);
            rgb = rgb << 4 | static_cast<QRgb>(digit);
        }
        table[key] = 0xff000000u | rgb;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const char* row = Xpm[1 + colours + y];
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto key = static_cast<unsigned char>(row[x]);
            if (!known[key]) return QImage(Xpm);
            line[x] = table[key];
        }
    }
    return image;
}

} // namespace

int PictureScaleFor(double Ratio)
{
    return Ratio <= 1 ? 1 : Ratio <= 2 ? 2 : 3;
}

QIcon WindowIcon()
{
    // icon16.png's pixels and those of the larger ones, compiled in: the
    // first picture read from a file loads the toolkit's image plugins,
    // which start-up need not wait for.
    QIcon icon(QPixmap::fromImage(FromXpm(WindowIconXpm)));
    icon.addPixmap(QPixmap::fromImage(FromXpm(WindowIcon32Xpm)));
    icon.addPixmap(QPixmap::fromImage(FromXpm(WindowIcon48Xpm)));
    return icon;
}

QPixmap ClosePicture(double Ratio)
{
    return Scaled(QStringLiteral("close"), Ratio);
}

QPixmap ProgramIconPicture(double Ratio)
{
    return Scaled(QStringLiteral("program-icon"), Ratio);
}
