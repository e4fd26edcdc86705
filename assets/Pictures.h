#pragma once

#include <QIcon>
#include <QPixmap>

// Registers the pictures under ":/assets/" (close.png, icon16.png,
// program-icon.png, burst.png, burst-mask.png). The loaders call it themselves;
// it is needed only before opening those paths directly. Safe to call often.
void InitAssets();

// The main window's icon: a white 6|6 tile standing on end.
QIcon WindowIcon();
// The records dialog's green Close bar, 77 x 17, navy around its round ends.
QPixmap ClosePicture();
// The About box's three tiles on silver, 56 x 38.
QPixmap ProgramIconPicture();
