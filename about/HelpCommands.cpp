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
    const QString local = QCoreApplication::translate("HelpFile", "pipstk.hlp");
    if (local == QLatin1String(HelpFileName)) return local;
    for (const QString& folder : HelpSearchFolders())
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(local)).isFile()) return local;
    return QString::fromLatin1(HelpFileName);
}

QString& HelpFile()
{
    static QString name;
    return name;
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
