#pragma once

#include <QImage>

// Each picture of the game, drawn the same way on every run, at Scale
// pixels for each pixel of its size: the same shapes at that resolution.

// 77 x 17: the records dialog's green Close bar on the dialog's navy.
QImage DrawClosePicture(int Scale = 1);
// 16 x 16: a white 6|6 tile standing on end, transparent around it.
QImage DrawWindowIcon(int Scale = 1);
// 56 x 38: three black tiles in perspective on silver, for the About box.
QImage DrawProgramIcon(int Scale = 1);

struct TBurstStrips {
    QImage Pictures; // the six burst pictures side by side, black where nothing is painted
    QImage Masks;    // 1 bit: black where the picture paints, white elsewhere
};
// The six 130 x 100 pictures of a cell bursting, index 0 at the left.
TBurstStrips DrawBurstPictures(int Scale = 1);
