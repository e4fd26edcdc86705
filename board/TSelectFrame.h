#pragma once

#include "Colors.h"
#include "TFigure.h"

class TCursorMark;

// The red outline around the picked tile; hidden, it paints the same outline
// green, or yellow where the cursor mark beneath it is shown.
class TSelectFrame final : public TFigure {
  public:
    void Draw() override;
    void Over(const TCursorMark* AMark) { Mark = AMark; }

  private:
    const TCursorMark* Mark = nullptr;
};

// The outline that marks the cell at X, Y: one pixel wide, clear of the cell
// itself and of every other cell's outline.
void DrawCellOutline(TCanvas& Canvas, int X, int Y, TColor Color);
