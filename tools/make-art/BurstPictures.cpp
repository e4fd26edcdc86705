#include "Art.h"
#include "PixelArt.h"

#include <Colors.h>

TBurstStrips DrawBurstPictures()
{
    TBurstStrips strips;
    strips.Pictures = QImage(780, 100, QImage::Format_RGB32);
    strips.Pictures.fill(ToRgb(clBlack));
    strips.Masks = QImage(780, 100, QImage::Format_Mono);
    strips.Masks.fill(1);
    return strips;
}
