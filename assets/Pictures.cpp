#include "Pictures.h"

#include "icon16.xpm"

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

QIcon WindowIcon()
{
    // icon16.png's pixels, compiled in: the first picture read from a file
    // loads the toolkit's image plugins, which start-up need not wait for.
    return QIcon(QPixmap::fromImage(QImage(WindowIconXpm)));
}

QPixmap ClosePicture()
{
    InitAssets();
    return QPixmap(QStringLiteral(":/assets/close.png"));
}

QPixmap ProgramIconPicture()
{
    InitAssets();
    return QPixmap(QStringLiteral(":/assets/program-icon.png"));
}
