#pragma once

#include "Colors.h"
#include "TCanvas.h"

#include <QWidget>

// A panel with a lowered outer and a raised inner bevel, one pixel each, in
// the pixels of the classic Windows panel; the inside is the panel's colour.
// Drawn on a canvas, as everything else the game draws, and shown from it.
class TBevelPanel : public QWidget {
  public:
    explicit TBevelPanel(QWidget* Parent = nullptr, TColor Color = clSilver);

    TColor Color;

  protected:
    void paintEvent(QPaintEvent* Event) override;

  private:
    TCanvas Canvas;
};
