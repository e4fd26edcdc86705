#pragma once

#include "Colors.h"

#include <QWidget>

// A panel with a lowered outer and a raised inner bevel, one pixel each, in
// the pixels of the classic Windows panel; the inside is the panel's colour.
class TBevelPanel : public QWidget {
  public:
    explicit TBevelPanel(QWidget* Parent = nullptr, TColor Color = clSilver);

    TColor Color;

  protected:
    void paintEvent(QPaintEvent* Event) override;
};
