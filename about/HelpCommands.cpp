#include "HelpCommands.h"

#include "HelpViewer.h"

namespace {

QString& HelpFile()
{
    static QString Name;
    return Name;
}

void Ask(QWidget* Owner, THelpCommand Command, int Data)
{
    HelpFile() = QString::fromLatin1(HelpFileName);
    WinHelp(Owner, HelpFile(), Command, Data);
}

} // namespace

void UseInstalledHelpFolders()
{
    SetInstalledHelpFolders(
        {QStringLiteral(PIPSTACK_HELP_RELATIVE_DIR), QStringLiteral(PIPSTACK_HELP_DIR)});
}

void HelpContents(QWidget* Owner)
{
    Ask(Owner, THelpCommand::Contents, 1);
}

void HelpTopic(QWidget* Owner, int Context)
{
    Ask(Owner, THelpCommand::Context, Context);
}

void HelpQuitIfUsed()
{
    if (!HelpFile().isEmpty()) WinHelp(nullptr, HelpFile(), THelpCommand::Quit, 0);
}
