#pragma once

#include "Arranged.h"
#include "GameResult.h"
#include "Layout.h"
#include "PlayerInput.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"
#include "VirtualKeys.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// A main window in a temporary current folder, so no test touches a real
// records file, on a recording desktop of the window system given.
struct TGameFixture {
    QTemporaryDir Dir;
    QString OldDir = QDir::currentPath();
    TRecordingDesktop Desktop;
    std::unique_ptr<TMainForm> Form;

    explicit TGameFixture(std::optional<TWindowSystem> System = std::nullopt)
    {
        QDir::setCurrent(Dir.path());
        // The player's statistics and settings stay in the folder too.
        qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
        Desktop.System = System;
        Form = std::make_unique<TMainForm>(Desktop);
    }
    ~TGameFixture()
    {
        Form.reset();
        QDir::setCurrent(OldDir);
    }

    // Starts a game from a given arrangement, as Again does with a recorded
    // deal, after a first New as a player makes it.
    void Play(const TCells& Cells)
    {
        if (!CommandOf(*Form, QStringLiteral("&Again"))->isEnabled())
            CommandOf(*Form, QStringLiteral("&New"))->trigger();
        Form->PlayDeal(Cells);
    }

    // Walks the keyboard cursor to Cell with the Right arrow, as a player does.
    void WalkCursorTo(int Cell)
    {
        while (Form->State().CursorIndex != Cell)
            PressKey(*Form, VK_RIGHT, {});
    }

    // Sets the window's outer size, frame included.
    void ResizeOuter(QSize Outer)
    {
        Form->resize(Outer - (Form->frameGeometry().size() - Form->geometry().size()));
    }

    TCells Values() const { return Form->State().Board.Values(); }

    void Click(int Cell)
    {
        ClickAt(*Form, Qt::LeftButton,
                QPoint(Form->State().Board.Cells[Cell].GetX() + 10,
                       Form->State().Board.Cells[Cell].GetY() + 10));
    }

    void Move(int From, int To)
    {
        Click(From);
        Click(To);
    }

    // Counts Moves steps as a player does: a tile moved from From to To and
    // back again, in turns.
    void MoveBackAndForth(int From, int To, int Moves)
    {
        for (int n = 0; n < Moves; ++n)
            n % 2 == 0 ? Move(From, To) : Move(To, From);
    }
};

// The solved board as the board itself draws it on green, for comparison
// with the window's picture.
inline QImage HomePicture()
{
    TCanvas canvas(QSize(650, 440), clGreen);
    TBoard board;
    board.Init(&canvas);
    board.Reset();
    board.ShowAll();
    return canvas.Image();
}

// One move from solved: 0|0 waits in reserve cell 29 for its home, cell 28.
inline TCells OneMoveFromSolved()
{
    return Arranged({{28, EmptyCell}, {29, 0}});
}
