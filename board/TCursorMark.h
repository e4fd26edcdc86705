#pragma once

#include "TFigure.h"

class TSelectFrame;

// The keyboard cursor's own mark where the pointer cannot show it: the cell's
// outline in yellow. The red frame shown on the same cell covers it: the mark
// then neither paints nor wipes that outline, and the frame, hidden, gives it
// back. Hidden, the mark paints the outline green.
class TCursorMark final : public TFigure {
  public:
    void Init(TCanvas* ACanvas, const TSelectFrame* AFrame)
    {
        TLocation::Init(ACanvas);
        Frame = AFrame;
    }
    void Draw() override;

  private:
    const TSelectFrame* Frame = nullptr;
};
