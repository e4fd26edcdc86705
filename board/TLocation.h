#pragma once

class TCanvas;

// A place on a canvas. The canvas is lent by the window, which outlives it.
class TLocation {
  public:
    void Init(TCanvas* ACanvas) { Canvas = ACanvas; }
    void Place(int NewX, int NewY)
    {
        X = NewX;
        Y = NewY;
    }
    int GetX() const { return X; }
    int GetY() const { return Y; }

  protected:
    TCanvas* Canvas = nullptr;
    int X = 0;
    int Y = 0;
};
