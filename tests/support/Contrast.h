#pragma once

#include <QRgb>

#include <algorithm>
#include <cmath>

// The relative luminance of a colour on the sRGB screen, from 0 to 1.
inline double Luminance(QRgb Colour)
{
    auto channel = [](int Value) {
        const double c = Value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(Colour)) + 0.7152 * channel(qGreen(Colour)) +
           0.0722 * channel(qBlue(Colour));
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
inline double Contrast(QRgb A, QRgb B)
{
    const double lighter = std::max(Luminance(A), Luminance(B));
    const double darker = std::min(Luminance(A), Luminance(B));
    return (lighter + 0.05) / (darker + 0.05);
}
