#include "Pictures.h"

#include "icon16.xpm"
#include "icon32.xpm"
#include "icon48.xpm"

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
    QIcon icon(QPixmap::fromImage(QImage(WindowIconXpm)));
    icon.addPixmap(QPixmap::fromImage(QImage(WindowIcon32Xpm)));
    icon.addPixmap(QPixmap::fromImage(QImage(WindowIcon48Xpm)));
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
