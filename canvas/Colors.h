/*
 * Defines the palette with red in the low byte and converts it to Qt's colours, which keep blue
 * there.
 */
#pragma once

#include <QColor>
#include <cstdint>

// Colours in the classic Windows order, $00BBGGRR.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr QRgb ToRgb(TColor C)
{
    // Swaps red and blue, keeps green and makes alpha opaque: clRed, 0x0000FF, becomes 0xFFFF0000.
    return 0xFF000000u | ((C & 0xFFu) << 16) | (C & 0xFF00u) | ((C >> 16) & 0xFFu);
}

inline QColor ToQColor(TColor C)
{
    return QColor::fromRgb(ToRgb(C));
}
