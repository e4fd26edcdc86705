#pragma once

#include "TFigure.h"

// One cell of the board: a tile, an empty (hatched) cell, or cleared when hidden.
class TDomino final : public TFigure {
  public:
    int Value = 0;

    void Draw() override;
    int PipSum() const;
    // Hit box: 85 x 45 pixels around the face.
    bool Contains(int PX, int PY) const;

  private:
    enum class THalf { Left, Right };
    void DrawHalf(THalf Half);
    void DrawPip(int CX, int CY);
};
