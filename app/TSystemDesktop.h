#pragma once

#include "TDesktopServices.h"

// The desktop the game runs on: the real pointer, shell, error box, window
// system and help viewer.
class TSystemDesktop : public TDesktopServices {
  public:
    void MovePointer(QPoint Position) override;
    void ShellOpen(const QString& Address) override;
    void ShowErrorBox(const QString& Text, QWidget* Parent) override;
    TWindowSystem WindowSystem() override;
    void WinHelp(QWidget* Owner, const QString& FileName, THelpCommand Command, int Data) override;
    // Only the start-up benchmark listens.
    void StartupPhase(const char* Phase) override;
};
