#pragma once

#include "PlayerInput.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>

// Clicks at each point, both as sent events and through the test's mouse, and
// the game's keys, all while the victory sequence runs. Returns what of the
// game they changed; nothing may change.
inline QString InputDuringVictoryChanges(TMainForm& Form, const TRecordingDesktop& Desktop,
                                         const QList<QPoint>& Clicks)
{
    const TCells before = Form.State().Board.Values();
    const int steps = Form.State().Steps;
    const int cursor = Form.State().CursorIndex;
    const qsizetype pointerMoves = Desktop.PointerMoves.size();
    for (const QPoint& at : Clicks)
        ClickAt(Form, Qt::LeftButton, at);
    for (const QPoint& at : Clicks)
        QTest::mouseClick(Form.View, Qt::LeftButton, {}, at);
    for (int key : {int(VK_F2), int(VK_BACK), int(VK_RIGHT), int(VK_RETURN), int('A')})
        PressKey(Form, key, {});
    if (Form.State().Board.Values() != before) return QStringLiteral("the board changed");
    if (Form.State().Steps != steps) return QStringLiteral("the step count changed");
    if (Form.State().CursorIndex != cursor) return QStringLiteral("the cursor moved");
    if (Desktop.PointerMoves.size() != pointerMoves) return QStringLiteral("the pointer moved");
    if (Form.State().Playing) return QStringLiteral("the game was playing");
    return {};
}
