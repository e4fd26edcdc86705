#pragma once

#include "TFigure.h"

// The red outline around the picked tile; hidden, it paints the same outline green.
class TSelectFrame final : public TFigure {
  public:
    void Draw() override;
};
