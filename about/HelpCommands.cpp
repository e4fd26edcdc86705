#include "HelpCommands.h"

#include "HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The help file in the player's language where one is there, else the English one.
QString LocalHelpFileName()
{
    //: The help file of this language, named without a folder (pipstk.de.hlp).
    const QString Local = QCoreApplication::translate("HelpFile", "pipstk.hlp");
    if (Local == QLatin1String(HelpFileName)) return Local;
    for (const QString& Folder : HelpSearchFolders())
        if (!Folder.isEmpty() && QFileInfo(QDir(Folder).filePath(Local)).isFile()) return Local;
    return QString::fromLatin1(HelpFileName);
}

QString& HelpFile()
{
    static QString Name;
    return Name;
}

void Ask(TDesktopServices& Desktop, QWidget* Owner, THelpCommand Command, int Data)
{
    HelpFile() = LocalHelpFileName();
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
