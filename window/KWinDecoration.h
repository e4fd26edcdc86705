#pragma once

#include <QMargins>

#include <optional>

class QFontMetrics;

// How Breeze, KWin's own decoration, is set: its button size (Tiny, Small,
// Default, Large, VeryLarge) and KWin's border size (None, NoSides, Tiny,
// Normal, Large, VeryLarge, Huge, VeryHuge, Oversized), each by its place.
struct TBreezeLook {
    int ButtonSize = 2;
    int BorderSize = 0;
};

// The decoration Breeze puts around a window in the normal state, by the
// metrics of its title font at KWin's resolution.
QMargins BreezeDecoration(const QFontMetrics& TitleFont, const TBreezeLook& Look);

// KWin 5 tells a window's decoration only once it has mapped the window, and
// answers no request for it. Where it decorates with Breeze, the decoration
// follows from the settings KWin reads (kwinrc, breezerc, kdeglobals), the
// title font and the resolution KWin renders it at: none where another
// decoration is set, or Breeze's is not the usual one.
std::optional<QMargins> KWinDecoration();
