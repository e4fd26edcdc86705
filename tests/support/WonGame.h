#pragma once

// What the end-to-end games played to the victory share: a deal the solver
// wins quickly, and the records file the win is saved in. Nothing in the
// game is seeded, so they deal until the solver wins one.
#include "FullSet.h"
#include "TDesktop.h"
#include "TSolver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>

// The solver's win within two seconds, of any length.
inline TSolution SolveQuickly(const TCells& Cells)
{
    TBudget budget;
    budget.Time = std::chrono::milliseconds(2000);
    budget.SeekShortest = false;
    return Solve(Cells, budget);
}

// Deals with F2 until SolveQuickly wins the deal on screen, 40 deals at most;
// Cells is the deal shown. A deal that does not show fails the test.
inline TSolution DealASolvableGame(const TDesktop& Desktop, const TGameWindow& Window,
                                   TCells& Cells)
{
    TSolution solution;
    for (int deal = 0; deal < 40 && solution.Verdict != TVerdict::Solved; ++deal) {
        const TCells before = ReadCells(Grab(), Window);
        Desktop.Key(QStringLiteral("F2"));
        const bool dealt = Desktop.WaitForScreen([&](const QImage& s) {
            Cells = ReadCells(s, Window);
            return Cells != before && IsFullSet(Cells);
        });
        if (!dealt) {
            QTest::qFail("F2 dealt no new game", __FILE__, __LINE__);
            return {};
        }
        solution = SolveQuickly(Cells);
    }
    return solution;
}

// The records file in the game's folder.
inline QString RecordsFile(const TDesktop& Desktop)
{
    return QDir(Desktop.WorkDir()).filePath(QStringLiteral("pipstk.rdt"));
}

// Waits until the records file starts with Start.
inline bool WaitForRecords(const TDesktop& Desktop, const QByteArray& Start,
                           int TimeoutMs = WaitLimitMs)
{
    const QString file = RecordsFile(Desktop);
    return QTest::qWaitFor(
        [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && f.readAll().startsWith(Start);
        },
        TimeoutMs);
}
