#pragma once

#include "Colors.h"
#include "TFigure.h"

// The red outline around the picked tile; hidden, it paints the same outline green.
class TSelectFrame final : public TFigure {
  public:
    void Draw() override;
    // Whether the frame is shown around the cell at X, Y.
    bool Covers(int AX, int AY) const { return Visible && X == AX && Y == AY; }
};

// The outline that marks the cell at X, Y: one pixel wide, clear of the cell
// itself and of every other cell's outline.
void DrawCellOutline(TCanvas& Canvas, int X, int Y, TColor Color);
