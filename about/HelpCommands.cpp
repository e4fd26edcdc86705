/*
 * Each help request passes through Ask, which records the help file's name before it calls the
 * desktop; HelpQuitIfUsed reads that record to decide whether to send Quit.
 */
#include "HelpCommands.h"

#include "HelpViewer.h"

namespace {

// Empty until the first Ask, which is how HelpQuitIfUsed knows that no help was requested.
QString& HelpFile()
{
    static QString Name;
    return Name;
}

void Ask(TDesktopServices& Desktop, QWidget* Owner, THelpCommand Command, int Data)
{
    HelpFile() = QString::fromLatin1(HelpFileName);
    Desktop.WinHelp(Owner, HelpFile(), Command, Data);
}

} // namespace

void UseInstalledHelpFolders()
{
    SetInstalledHelpFolders(
        {QStringLiteral(PIPSTACK_HELP_RELATIVE_DIR), QStringLiteral(PIPSTACK_HELP_DIR)});
}

void HelpContents(TDesktopServices& Desktop, QWidget* Owner)
{
    Ask(Desktop, Owner, THelpCommand::Contents, 1);
}

void HelpTopic(TDesktopServices& Desktop, QWidget* Owner, int Context)
{
    Ask(Desktop, Owner, THelpCommand::Context, Context);
}

void HelpQuitIfUsed(TDesktopServices& Desktop)
{
    if (!HelpFile().isEmpty()) Desktop.WinHelp(nullptr, HelpFile(), THelpCommand::Quit, 0);
}
