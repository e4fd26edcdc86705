#pragma once

#include "TCanvas.h"

#include <QRect>
#include <QString>

// A transparent text label sized to its text, painted by its form onto the
// form's canvas so that the background shows around the letters.
struct TLabel {
    int Left = 0;
    int Top = 0;
    int Height = 0;
    QString Caption;
    TFont Font;
    bool Visible = true;

    QRect BoundsRect() const;
    void Paint(TCanvas& Canvas) const;
};
