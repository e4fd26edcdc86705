#pragma once

#include "TLocation.h"

// A location that can be shown or hidden and paints itself through Draw.
class TFigure : public TLocation {
  public:
    virtual void Draw() = 0;

    void Show()
    {
        Visible = true;
        Draw();
    }
    void Hide()
    {
        Visible = false;
        Draw();
    }
    void MoveTo(int NewX, int NewY)
    {
        Hide();
        Place(NewX, NewY);
        Show();
    }
    bool IsVisible() const { return Visible; }
    // Whether it is shown at X, Y.
    bool ShownAt(int AX, int AY) const { return Visible && X == AX && Y == AY; }

  protected:
    TFigure() = default;
    TFigure(const TFigure&) = default;
    TFigure& operator=(const TFigure&) = default;
    ~TFigure() = default;

    bool Visible = false;
};
