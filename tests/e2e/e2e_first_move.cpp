/*
 * Plays one move in the running game by mouse and keyboard, and judges it solely by the pixels on
 * the screen. F2 replaces the home layout with a deal, a first click selects the cell holding 0,
 * and a second sends it to the empty place 29. Each step waits for its result to be drawn before
 * the next input goes out.
 */
#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QTest>

namespace {

// Offsets count from the client area's origin, so captures compare equal wherever the window
// stands.
QImage StepArea(const QImage& Screen, const TGameWindow& Window)
{
    return Screen.copy(Window.ClientOrigin.x() + 5, Window.ClientOrigin.y() + 290, 120, 30);
}

} // namespace

class E2eFirstMove : public QObject {
    Q_OBJECT
  private slots:
    void f2DealsAndAClickedMoveIsDrawnAndCounted();
};

void E2eFirstMove::f2DealsAndAClickedMoveIsDrawnAndCounted()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TGameWindow window;
    QVERIFY(StartAtHome(desktop, window));
    const QImage before = StepArea(desktop.Screenshot(), window);
    const QPoint origin = window.ClientOrigin;
    desktop.Run({QStringLiteral("mousemove"), QString::number(origin.x() + 300),
                 QString::number(origin.y() + 380)});
    desktop.Key(QStringLiteral("F2"));
    // Refilled at every poll, so it ends up holding the very screenshot that ended the wait.
    std::array<int, 32> deal{};
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        deal = ReadCells(s, window);
        return deal != HomeCells();
    }));
    // Stays -1 when no cell reads 0, which must be caught before it serves as an index below.
    int zero = -1;
    for (int i = 1; i <= 28; ++i)
        if (deal[i] == 0) zero = i;
    QVERIFY(zero > 0);
    for (int i = 29; i <= 31; ++i)
        QCOMPARE(deal[i], EmptyCell);

    const TPlace from = HomePlace(zero);
    desktop.Click(origin + QPoint(from.X + 10, from.Y + 10));
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        return ClientPixel(s, window, from.X - 5, from.Y + 20) == ToRgb(clRed);
    }));
    const TPlace to = HomePlace(29);
    desktop.Click(origin + QPoint(to.X + 10, to.Y + 10));
    // Both ends are read from one screenshot: with the 0 dealt to cell 7, cell 29 must read 0
    // while cell 7 is already empty.
    QVERIFY(desktop.WaitFor([&](const QImage& s) {
        const std::array<int, 32> cells = ReadCells(s, window);
        return cells[29] == 0 && cells[zero] == EmptyCell;
    }));
    const QImage after = desktop.Screenshot();
    QCOMPARE(ClientPixel(after, window, from.X - 5, from.Y + 20), ToRgb(clGreen));
    QVERIFY(StepArea(after, window) != before);
}

QTEST_GUILESS_MAIN(E2eFirstMove)
#include "e2e_first_move.moc"
