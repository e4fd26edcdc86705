#include "TDomino.h"

#include "Layout.h"
#include "TCanvas.h"

#include <array>
#include <span>

namespace {

struct TOffset {
    int DX, DY;
};

// Pip centres per count, in painting order.
std::span<const TOffset> PipLayout(int Count)
{
    static constexpr TOffset one[] = {{20, 20}};
    static constexpr TOffset two[] = {{32, 32}, {8, 8}};
    static constexpr TOffset three[] = {{32, 32}, {20, 20}, {8, 8}};
    static constexpr TOffset four[] = {{8, 32}, {8, 8}, {32, 32}, {32, 8}};
    static constexpr TOffset five[] = {{8, 32}, {8, 8}, {20, 20}, {32, 32}, {32, 8}};
    static constexpr TOffset six[] = {{8, 32}, {8, 8}, {20, 32}, {32, 32}, {32, 8}, {20, 8}};
    switch (Count) {
    case 1: return one;
    case 2: return two;
    case 3: return three;
    case 4: return four;
    case 5: return five;
    case 6: return six;
    // Zero and any other count give an empty span, so that half stays blank.
    default: return {};
    }
}

} // namespace

int TDomino::PipSum() const
{
    return ::PipSum(Value);
}

bool TDomino::Contains(int PX, int PY) const
{
    return InRange(PX, X - 2, X + 82) && InRange(PY, Y - 2, Y + 42);
}

void TDomino::Draw()
{
    TCanvas& c = *Canvas;
    if (!Visible) {
        c.Brush.Color = clGreen;
        c.FillRect(X - 3, Y, X + 80, Y + 43);
        return;
    }
    if (Value <= -1) {
        const TCanvasState kept(c);
        c.Brush.Color = clGreen;
        c.FillRect(X - 3, Y, X + 80, Y + 43);
        c.Pen.Color = clBlack;
        c.Brush.Color = clBlack;
        c.Brush.Style = TBrushStyle::DiagCross;
        c.Rectangle(X - 3, Y + 3, X + 80, Y + 43);
        return;
    }
    c.Brush.Color = clGreen;
    c.FillRect(X - 3, Y + 3, X + 80, Y + 43);
    c.Brush.Color = clGray;
    c.FillRect(X - 3, Y + 3, X + 77, Y + 43);
    c.Brush.Color = clBlack;
    c.FillRect(X, Y, X + 80, Y + 40);
    c.Pen.Color = clBlack;
    c.MoveTo(X, Y);
    c.LineTo(X - 3, Y + 3);
    c.LineTo(X - 3, Y + 43);
    c.MoveTo(X, Y + 39);
    c.LineTo(X - 3, Y + 42);
    c.MoveTo(X + 79, Y + 40);
    c.LineTo(X + 76, Y + 43);
    c.MoveTo(X - 3, Y + 42);
    c.LineTo(X + 77, Y + 42);
    c.Pen.Color = clWhite;
    c.MoveTo(X + 40, Y + 1);
    c.LineTo(X + 40, Y + 39);
    c.Brush.Color = clWhite;
    DrawHalf(THalf::Left);
    DrawHalf(THalf::Right);
}

void TDomino::DrawHalf(THalf Half)
{
    // The two decimal digits are the two halves: 36 gives 3 on the left and 6 on the right.
    const int count = Half == THalf::Left ? Value / 10 : Value % 10;
    const int originX = Half == THalf::Left ? X : X + 40;
    for (const TOffset& pip : PipLayout(count))
        DrawPip(originX + pip.DX, Y + pip.DY);
}

void TDomino::DrawPip(int CX, int CY)
{
    Canvas->Ellipse(CX - 5, CY - 5, CX + 5, CY + 5);
}
