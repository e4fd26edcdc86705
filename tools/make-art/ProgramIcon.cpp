#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

QImage DrawProgramIcon()
{
    QImage icon(56, 38, QImage::Format_RGB32);
    icon.fill(ToRgb(clSilver));
    return icon;
}
