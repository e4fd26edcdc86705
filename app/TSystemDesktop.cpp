#include "TSystemDesktop.h"

#include "ErrorBox.h"
#include "HelpViewer.h"
#include "Pointer.h"

#include <QDesktopServices>
#include <QUrl>

void TSystemDesktop::MovePointer(QPoint Position)
{
    ::SetCursorPos(Position.x(), Position.y());
}

void TSystemDesktop::ShellOpen(const QString& Address)
{
    // On Linux this runs xdg-open; a missing browser or mail program is the desktop's to report.
    QDesktopServices::openUrl(QUrl(Address));
}

void TSystemDesktop::ShowErrorBox(const QString& Text, QWidget* Parent)
{
    ::ShowErrorBox(Text, Parent);
}

TWindowSystem TSystemDesktop::WindowSystem()
{
    return CurrentWindowSystem();
}

void TSystemDesktop::WinHelp(QWidget* Owner, const QString& FileName, THelpCommand Command,
                             int Data)
{
    ::WinHelp(*this, Owner, FileName, Command, Data);
}

void TSystemDesktop::StartupPhase(const char*) {}
