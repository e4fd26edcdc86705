#include "TDesktop.h"

#include "Arranged.h"
#include "Colors.h"
#include "FullSet.h"
#include "Layout.h"
#include "OnTheDesktop.h"
#include "PlayerInput.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"
#include "TSolver.h"
#include "WonGame.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>

#include <xcb/xcb.h>

// A whole game as a player plays it: the real game in its own X server, a
// fresh deal read from the screen, the solver's moves made with real clicks
// and keys, the victory on screen, a name in the records and a new deal.

namespace {

TDesktop* Desktop = nullptr;

} // namespace

class E2eWholeGame : public QObject {
    Q_OBJECT
  private slots:
    void aDealIsWonThroughRealInputAndRecorded();
    void aWindowTakenAwayDuringTheVictoryEndsTheGameAfterTheRecords_data();
    void aWindowTakenAwayDuringTheVictoryEndsTheGameAfterTheRecords();

  private:
    // The step display as the game draws it for Steps, cut from its canvas.
    QImage ExpectedSteps(int Steps);
    QImage ShownSteps(const QImage& Screen) const;
    void PlayByMouse(const TMove& Move, std::array<int, 32>& Cells);
    void PlayByKeyboard(const TMove& Move, std::array<int, 32>& Cells);
    void WalkCursorTo(int Cell);

    TRecordingDesktop ModelDesktop;
    std::unique_ptr<TMainForm> Model;
    TGameWindow Window;
    int Cursor = 1;
};

QImage E2eWholeGame::ExpectedSteps(int Steps)
{
    // A window of its own that has made that many moves: 1|1 from home to
    // reserve cell 30 and back, with 0|0 waiting in reserve cell 29.
    if (!Model) Model = std::make_unique<TMainForm>(ModelDesktop);
    Model->PlayDeal(Arranged({{28, EmptyCell}, {29, 0}}));
    for (int n = 0; n < Steps; ++n) {
        for (const int cell : n % 2 == 0 ? std::array{26, 30} : std::array{30, 26})
            ClickAt(*Model, Qt::LeftButton, QPoint(HomePlace(cell).X, HomePlace(cell).Y));
    }
    return Model->State().Canvas.Image().copy(5, 290, 120, 30);
}

QImage E2eWholeGame::ShownSteps(const QImage& Screen) const
{
    return Screen.copy(Window.ClientOrigin.x() + 5, Window.ClientOrigin.y() + 290, 120, 30);
}

void E2eWholeGame::PlayByMouse(const TMove& Move, std::array<int, 32>& Cells)
{
    const TPlace from = HomePlace(Move.Source);
    const TPlace to = HomePlace(Move.Target);
    Desktop->Click(Window.ClientOrigin + QPoint(from.X + 10, from.Y + 10));
    QVERIFY(Desktop->WaitForScreen([&](const QImage& s) {
        return ClientPixel(s, Window, from.X - 5, from.Y + 20) == ToRgb(clRed);
    }));
    Desktop->Click(Window.ClientOrigin + QPoint(to.X + 10, to.Y + 10));
    std::swap(Cells[Move.Source], Cells[Move.Target]);
}

void E2eWholeGame::WalkCursorTo(int Cell)
{
    // The shorter way round, as a player would.
    const int forward = (Cell - Cursor + CellCount) % CellCount;
    const bool right = forward <= CellCount / 2;
    const int presses = right ? forward : CellCount - forward;
    for (int i = 0; i < presses; ++i)
        Desktop->Key(right ? QStringLiteral("Right") : QStringLiteral("Left"));
    Cursor = Cell;
}

void E2eWholeGame::PlayByKeyboard(const TMove& Move, std::array<int, 32>& Cells)
{
    WalkCursorTo(Move.Source);
    Desktop->Key(QStringLiteral("Return"));
    const TPlace from = HomePlace(Move.Source);
    QVERIFY(Desktop->WaitForScreen([&](const QImage& s) {
        return ClientPixel(s, Window, from.X - 5, from.Y + 20) == ToRgb(clRed);
    }));
    WalkCursorTo(Move.Target);
    Desktop->Key(QStringLiteral("Return"));
    std::swap(Cells[Move.Source], Cells[Move.Target]);
}

void E2eWholeGame::aDealIsWonThroughRealInputAndRecorded()
{
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    QVERIFY(StartAtHome(*Desktop, Window));
    QCOMPARE(ShownSteps(Grab()), ExpectedSteps(0));
    Desktop->Run({QStringLiteral("mousemove"), QString::number(Window.ClientOrigin.x() + 300),
                  QString::number(Window.ClientOrigin.y() + 385)});

    TCells cells{};
    const TSolution solution = DealASolvableGame(*Desktop, Window, cells);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(solution.Verdict == TVerdict::Solved, "no quickly solvable deal in 40");
    QVERIFY(!solution.Moves.empty());
    Cursor = 1;

    const int count = static_cast<int>(solution.Moves.size());
    // A stretch in the middle with the keyboard alone, the rest with the mouse;
    // the last move with a real click.
    const int keysFrom = count / 3;
    const int keysTo = std::min(count - 1, keysFrom + 4);
    for (int i = 0; i < count - 1; ++i) {
        const TMove& move = solution.Moves[i];
        if (i >= keysFrom && i < keysTo)
            PlayByKeyboard(move, cells);
        else
            PlayByMouse(move, cells);
        if (QTest::currentTestFailed()) return;
        const QImage expected = ExpectedSteps(i + 1);
        QVERIFY2(
            Desktop->WaitForScreen([&](const QImage& s) {
                return ReadCells(s, Window) == cells && ShownSteps(s) == expected;
            }),
            qPrintable(
                QStringLiteral("move %1: %2 to %3").arg(i + 1).arg(move.Source).arg(move.Target)));
    }

    // The winning move, and the flash and burst as they happen.
    PlayByMouse(solution.Moves.back(), cells);
    QVERIFY(!QTest::currentTestFailed());
    bool flashSeen = false;
    bool burstSeen = false;
    const QList<QRgb> flashColours = {ToRgb(clRed), ToRgb(clYellow), ToRgb(clLime),
                                      ToRgb(clFuchsia), ToRgb(clAqua)};
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < WaitLimitMs &&
           Desktop->FindWindows(QStringLiteral("^Records$")).isEmpty()) {
        const QImage s = Grab();
        // The outline's top side runs along the client area's first rows.
        flashSeen |= flashColours.contains(ClientPixel(s, Window, 300, 1));
        // Fire where the cells stood: yellow, red or maroon inside cell 1's burst area.
        for (int y = 33 - 22; y < 64 - 22 && !burstSeen; y += 2)
            for (int x = 31 - 22; x < 104 - 22; x += 2) {
                const QRgb p = ClientPixel(s, Window, HomePlace(10).X + x, HomePlace(10).Y + y);
                burstSeen |= p == ToRgb(clYellow) || p == ToRgb(clMaroon);
            }
    }
    QVERIFY2(flashSeen, "no flash colour seen on the outline");
    QVERIFY2(burstSeen, "no burst seen at the cells");

    const QList<TWindowId> records = Desktop->FindWindows(QStringLiteral("^Records$"));
    QCOMPARE(records.size(), 1);
    const QRect box = Desktop->WindowGeometry(records.first());
    // The name box stands at rank 1 with its prompt selected: typing replaces it.
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(records.first())});
    Desktop->Type(QStringLiteral("Grace"));
    Desktop->Key(QStringLiteral("Return"));
    const QByteArray expectedStart = "Grace\r\n" + QByteArray::number(count) + "\r\n";
    QVERIFY(WaitForRecords(*Desktop, expectedStart));
    // Close with the Close picture.
    Desktop->Click(box.topLeft() + QPoint(88 + 38, 283 + 8));
    QVERIFY(QTest::qWaitFor(
        [&] { return Desktop->FindWindows(QStringLiteral("^Records$")).isEmpty(); }, WaitLimitMs));
    // A new deal is on the board with the count back at 0.
    const QImage zero = ExpectedSteps(0);
    QVERIFY(Desktop->WaitForScreen([&](const QImage& s) {
        const std::array<int, 32> now = ReadCells(s, Window);
        return IsFullSet(now) && now != HomeCells() && ShownSteps(s) == zero;
    }));
    QFile f(RecordsFile(*Desktop));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith(expectedStart));
    QCOMPARE(bytes.count("\r\n"), 20);
}

void E2eWholeGame::aWindowTakenAwayDuringTheVictoryEndsTheGameAfterTheRecords_data()
{
    QTest::addColumn<bool>("Destroyed");
    QTest::newRow("unmapped by another program") << false;
    QTest::newRow("destroyed by another program") << true;
}

void E2eWholeGame::aWindowTakenAwayDuringTheVictoryEndsTheGameAfterTheRecords()
{
    QFETCH(bool, Destroyed);
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    Desktop->StopGame();
    QVERIFY(StartAtHome(*Desktop, Window));
    const QList<TWindowId> windows = Desktop->FindWindows(QStringLiteral("^Pipstack$"));
    QCOMPARE(windows.size(), 1);
    const TWindowId main = windows.first();
    TCells cells{};
    const TSolution solution = DealASolvableGame(*Desktop, Window, cells);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(solution.Verdict == TVerdict::Solved, "no quickly solvable deal in 40");
    for (std::size_t i = 0; i + 1 < solution.Moves.size(); ++i) {
        PlayByMouse(solution.Moves[i], cells);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(
            Desktop->WaitForScreen([&](const QImage& s) { return ReadCells(s, Window) == cells; }),
            qPrintable(QStringLiteral("move %1").arg(i + 1)));
    }

    // The winning move, and at once, while the flash and the burst run, the
    // window is taken away from under the game.
    PlayByMouse(solution.Moves.back(), cells);
    if (Destroyed) {
        xcb_connection_t* connection =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_destroy_window(connection, static_cast<xcb_window_t>(main));
        xcb_flush(connection);
    } else {
        QVERIFY(Desktop->Run({QStringLiteral("windowunmap"), QString::number(main)}));
    }
    QVERIFY2(QTest::qWaitFor(
                 [&] { return Desktop->FindWindows(QStringLiteral("^Pipstack$")).isEmpty(); },
                 WaitLimitMs),
             "the game's window is still shown");

    // The records dialog still comes, and takes the result.
    QList<TWindowId> records;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     records = Desktop->FindWindows(QStringLiteral("^Records$"));
                     return records.size() == 1;
                 },
                 WaitLimitMs),
             "no records dialog after the victory");
    const QRect box = Desktop->WindowGeometry(records.first());
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(records.first())});
    Desktop->Type(QStringLiteral("Ada"));
    Desktop->Key(QStringLiteral("Return"));
    QVERIFY2(WaitForRecords(*Desktop, "Ada\r\n"), "the result was not recorded");
    Desktop->Click(box.topLeft() + QPoint(88 + 38, 283 + 8));
    // With no window left to play in or to close, the game ends.
    QVERIFY2(QTest::qWaitFor([&] { return !Desktop->GameRunning(); }, WaitLimitMs),
             "the game runs on with no window after the records dialog closed");
}

int main(int argc, char* argv[])
{
    return RunOnTheDesktop<E2eWholeGame, QApplication>(argc, argv, Desktop);
}

#include "e2e_whole_game.moc"
