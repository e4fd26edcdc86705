#pragma once

#include <QIcon>
#include <QPixmap>

// Registers the pictures under ":/assets/" (close.png, icon16.png,
// program-icon.png, burst.png, burst-mask.png, and each of them drawn at two
// and three device pixels to the pixel, named NAME@2x.png and NAME@3x.png, the
// icon icon32.png and icon48.png).
// The loaders call it themselves; it is needed only before opening those
// paths directly. Safe to call often.
void InitAssets();

// Which of the drawn resolutions serves a screen's device pixel ratio: the
// next at or above it, 1 to 3.
int PictureScaleFor(double Ratio);

// The main window's icon: a white 6|6 tile standing on end, at 16, 32 and 48 pixels.
QIcon WindowIcon();
// The records dialog's green Close bar, 77 x 17, navy around its round ends;
// drawn for the ratio, the pixmap's own ratio set to match.
QPixmap ClosePicture(double Ratio = 1);
// The About box's three tiles on silver, 56 x 38, in the same way.
QPixmap ProgramIconPicture(double Ratio = 1);
