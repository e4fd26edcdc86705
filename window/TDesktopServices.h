#pragma once

#include "WindowSystem.h"

#include <QPoint>
#include <QString>

class QWidget;

enum class THelpCommand { Contents, Context, Quit };

// What the game asks of the desktop around it. The program hands its main
// window the real one; tests hand it a recording fake, so that no service is
// replaced behind the game's back.
class TDesktopServices {
  public:
    virtual ~TDesktopServices() = default;

    // Puts the mouse pointer at a screen position.
    virtual void MovePointer(QPoint Position) = 0;
    // The shell's "open": a web address to the browser, a "mailto:" address to
    // the mail program. Nothing is reported back.
    virtual void ShellOpen(const QString& Address) = 0;
    // The application's error box, modal to Parent.
    virtual void ShowErrorBox(const QString& Text, QWidget* Parent) = 0;
    virtual TWindowSystem WindowSystem() = 0;
    // Windows Help on a help file (see about/HelpViewer.h).
    virtual void WinHelp(QWidget* Owner, const QString& FileName, THelpCommand Command,
                         int Data) = 0;
    // The end of a start-up phase, for the start-up benchmark.
    virtual void StartupPhase(const char* Phase) = 0;
};
