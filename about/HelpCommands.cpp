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
    SetInstalledHelpFolders(
        {QStringLiteral(PIPSTACK_HELP_RELATIVE_DIR), QStringLiteral(PIPSTACK_HELP_DIR)});
    WinHelp(Owner, HelpFile(), Command, Data);
}

} // namespace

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

QString ApplicationHelpFile()
{
    return HelpFile();
}
