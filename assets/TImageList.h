#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// A list of equally sized pictures, each with its own mask, drawn through the
// mask with TCanvas::DrawMasked. Pictures are kept in Format_RGB32 and masks in
// Format_Grayscale8 (0 where the picture paints, 255 where it leaves the
// canvas alone), the formats DrawMasked takes without converting.
class TImageList {
  public:
    // Cuts two strips of pictures side by side, index 0 at the left; the mask
    // strip is black where a picture paints.
    TImageList(QSize Size, const QImage& Strip, const QImage& MaskStrip, int Scale = 1);

    // The main window's six burst pictures, 130 x 100 each, drawn at Scale
    // device pixels to the pixel (1 to 3): each picture's own ratio says so.
    static TImageList BurstImage(int Scale = 1);

    int Count() const { return static_cast<int>(Pictures.size()); }
    QSize Size() const { return ItemSize; }
    int Scale() const { return ItemScale; }
    // Index from 0 to Count() - 1; another index throws std::out_of_range.
    const QImage& Picture(int Index) const;
    const QImage& Mask(int Index) const;

  private:
    QSize ItemSize;
    int ItemScale = 1;
    std::vector<QImage> Pictures;
    std::vector<QImage> Masks;
};
