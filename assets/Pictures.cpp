#include "Pictures.h"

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
    InitAssets();
    return QIcon(QStringLiteral(":/assets/icon16.png"));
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
