#pragma once

#include "ErrorBox.h"
#include "TDesktopServices.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Desktop services that record what the game asks of them and do nothing on
// the screen. A test that wants the help viewer itself gives Help.
class TRecordingDesktop : public TDesktopServices {
  public:
    struct THelpRequest {
        QString FileName;
        THelpCommand Command;
        int Data;
    };

    QList<QPoint> PointerMoves;
    QStringList Opened;
    // The error boxes' texts, as the box would show them.
    QStringList Errors;
    QList<THelpRequest> HelpRequests;
    QStringList Phases;
    // The window system the game is told it runs on; the real one when unset.
    std::optional<TWindowSystem> System;
    std::function<void(QWidget* Owner, const QString& FileName, THelpCommand Command, int Data)>
        Help;
    std::function<void(const QString& Text)> OnErrorBox;
    // Shows the real error box too, for tests of what stays usable beside it.
    bool RealErrorBox = false;

    void MovePointer(QPoint Position) override { PointerMoves << Position; }
    void ShellOpen(const QString& Address) override { Opened << Address; }
    void ShowErrorBox(const QString& Text, QWidget* Parent) override
    {
        Errors << ErrorBoxText(Text);
        if (OnErrorBox) OnErrorBox(Errors.back());
        if (RealErrorBox) ::ShowErrorBox(Text, Parent);
    }
    TWindowSystem WindowSystem() override { return System ? *System : CurrentWindowSystem(); }
    void WinHelp(QWidget* Owner, const QString& FileName, THelpCommand Command, int Data) override
    {
        HelpRequests << THelpRequest{FileName, Command, Data};
        if (Help) Help(Owner, FileName, Command, Data);
    }
    void StartupPhase(const char* Phase) override { Phases << QString::fromLatin1(Phase); }
};
