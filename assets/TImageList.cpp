/*
 * Cuts a picture strip and its mask strip into equal cells, kept in two parallel vectors so that
 * one index finds both. BurstImage loads its strips from the resources and hands them to the
 * constructor, which checks the sizes before cutting. Unreadable or ill-fitting strips end in an
 * exception.
 */
#include "TImageList.h"

#include "Pictures.h"

#include <stdexcept>

namespace {

// Whatever the strip's own format, the mask holds only 0 and 255.
QImage Threshold(const QImage& Mask)
{
    // A grey of 127 becomes 0 and 128 becomes 255.
    QImage grey = Mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = line[x] < 128 ? 0 : 255;
    }
    return grey;
}

QImage Load(const QString& Path)
{
    const QImage image(Path);
    if (image.isNull()) throw std::runtime_error(("missing picture " + Path).toStdString());
    return image;
}

} // namespace

TImageList::TImageList(QSize Size, const QImage& Strip, const QImage& MaskStrip, int Scale)
    : ItemSize(Size), ItemScale(Scale)
{
    const QSize device = Size * Scale;
    // The size and scale tests come first, so the remainder never divides by zero. At scale 2 a
    // 130 x 100 picture needs strips 200 high and a multiple of 260 wide.
    if (Size.isEmpty() || Scale < 1 || Strip.size() != MaskStrip.size() ||
        Strip.height() != device.height() || Strip.width() % device.width() != 0)
        throw std::invalid_argument("the picture and mask strips do not fit the picture size");
    const QImage pictures = Strip.convertToFormat(QImage::Format_RGB32);
    const QImage masks = Threshold(MaskStrip);
    for (int left = 0; left < Strip.width(); left += device.width()) {
        Pictures.push_back(pictures.copy(QRect(QPoint(left, 0), device)));
        Masks.push_back(masks.copy(QRect(QPoint(left, 0), device)));
        Pictures.back().setDevicePixelRatio(Scale);
        Masks.back().setDevicePixelRatio(Scale);
    }
}

TImageList TImageList::BurstImage(int Scale)
{
    InitAssets();
    const QString at = Scale == 1 ? QString() : QStringLiteral("@%1x").arg(Scale);
    return TImageList(QSize(130, 100), Load(QStringLiteral(":/assets/burst%1.png").arg(at)),
                      Load(QStringLiteral(":/assets/burst-mask%1.png").arg(at)), Scale);
}

const QImage& TImageList::Picture(int Index) const
{
    // A negative index turns into a huge unsigned one, so at() throws for it too.
    return Pictures.at(static_cast<std::size_t>(Index));
}

const QImage& TImageList::Mask(int Index) const
{
    return Masks.at(static_cast<std::size_t>(Index));
}
