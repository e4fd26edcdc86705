/*
 * Shows help files in one window that all calls share. WinHelp creates that window on demand,
 * reuses it while it is open and deletes it on Quit. Each request runs through Show, which loads
 * the file into the browser, brings the window to the front and scrolls to the anchor made from
 * the command. Find looks the name up in the search folders, so the folder setters must run before
 * the request they are meant for. A failed load puts a problem page in place of the text and
 * leaves Loaded false.
 */
#include "HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The pointer clears itself when the window is deleted, which closing it does by WA_DeleteOnClose,
// so the next WinHelp sees null and builds a new one.
QPointer<THelpViewer>& Viewer()
{
    static QPointer<THelpViewer> Instance;
    return Instance;
}

QStringList& ChosenFolders()
{
    static QStringList Folders;
    return Folders;
}

QStringList& InstalledFolders()
{
    static QStringList Folders;
    return Folders;
}

// Contents ignores Data; any other command with Data 12 gives "topic12", which the help file must
// carry as an anchor name.
QString AnchorOf(THelpCommand Command, int Data)
{
    return Command == THelpCommand::Contents ? QStringLiteral("contents")
                                             : QStringLiteral("topic%1").arg(Data);
}

// The text of the block that holds the anchor: the topic's heading.
QString HeadingOf(const QTextDocument& Document, const QString& Anchor)
{
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            if (It.fragment().charFormat().anchorNames().contains(Anchor))
                return Block.text().simplified();
    return {};
}

// A name with a slash is taken as a path and never searched for. A bare name yields the first
// match in folder order, and an empty result means not found.
QString Find(const QString& Name)
{
    if (QFileInfo(Name).isAbsolute() || Name.contains(QLatin1Char('/')))
        return QFileInfo::exists(Name) ? Name : QString();
    for (const QString& Folder : HelpSearchFolders()) {
        if (Folder.isEmpty()) continue;
        const QString Path = QDir(Folder).absoluteFilePath(Name);
        if (QFileInfo::exists(Path)) return Path;
    }
    return {};
}

} // namespace

void SetHelpSearchFolders(const QStringList& Folders)
{
    ChosenFolders() = Folders;
}

// The order is the order of search. Chosen folders replace the whole default list; otherwise the
// executable's folder comes first and the current directory last. Installed folders are resolved
// against the executable: from /opt/game/bin, "../share" becomes /opt/game/share.
QStringList HelpSearchFolders()
{
    if (!ChosenFolders().isEmpty()) return ChosenFolders();
    const QDir executable(QCoreApplication::applicationDirPath());
    QStringList Folders{executable.path()};
    for (const QString& Folder : InstalledFolders()) {
        const QString Path = QDir::cleanPath(executable.absoluteFilePath(Folder));
        if (!Folders.contains(Path)) Folders << Path;
    }
    Folders << QDir::currentPath();
    return Folders;
}

void SetInstalledHelpFolders(const QStringList& Folders)
{
    InstalledFolders() = Folders;
}

THelpViewer* THelpViewer::Current()
{
    return Viewer();
}

THelpViewer::THelpViewer() : Text(new QTextBrowser(this))
{
    // The viewer is no part of the game: it neither keeps the program alive
    // nor belongs to the window that asked for it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpViewer"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Text);
    resize(560, 460);
    // Following a link to an anchor brings the title in line with the new topic. The check of
    // Loaded keeps a problem page's title as it is.
    connect(Text, &QTextBrowser::sourceChanged, this, [this](const QUrl& Url) {
        if (Loaded && Url.hasFragment()) ShowAnchor(Url.fragment());
    });
}

void THelpViewer::Load(const QString& Name)
{
    // Cleared first, so that both early returns below leave it false.
    Loaded = false;
    DocumentTitle.clear();
    const QString Path = Find(Name);
    ShownFile = Path.isEmpty() ? Name : Path;
    if (Path.isEmpty()) {
        QString Places;
        for (const QString& Folder : HelpSearchFolders())
            if (!Folder.isEmpty())
                Places += QStringLiteral("<li>%1</li>").arg(Folder.toHtmlEscaped());
        // Both values go into one arg call, so a "%2" within the file name is not taken for a
        // placeholder.
        ShowProblem(QStringLiteral("<p>The help file <b>%1</b> was not found.</p>"
                                   "<p>It was looked for in:</p><ul>%2</ul>")
                        .arg(Name.toHtmlEscaped(), Places));
        return;
    }
    QFile File(Path);
    QByteArray Bytes;
    if (File.open(QIODevice::ReadOnly)) Bytes = File.readAll();
    // A read can fail after a successful open, so the error state is checked as well.
    if (!File.isOpen() || File.error() != QFileDevice::NoError) {
        ShowProblem(QStringLiteral("<p>The help file <b>%1</b> could not be read: %2.</p>")
                        .arg(Path.toHtmlEscaped(), File.errorString().toHtmlEscaped()));
        return;
    }
    Text->setHtml(QString::fromUtf8(Bytes));
    DocumentTitle = Text->document()->metaInformation(QTextDocument::DocumentTitle).simplified();
    Loaded = true;
}

void THelpViewer::ShowProblem(const QString& Html)
{
    Text->setHtml(QStringLiteral("<h2>Help is not available</h2>") + Html);
    setWindowTitle(tr("Help"));
}

void THelpViewer::ShowAnchor(const QString& Anchor)
{
    const QString Title = DocumentTitle.isEmpty() ? tr("Help") : DocumentTitle;
    const QString Heading = HeadingOf(*Text->document(), Anchor);
    if (Heading.isEmpty()) {
        // An unknown topic shows the file from its start.
        setWindowTitle(Title);
        Text->moveCursor(QTextCursor::Start);
        Text->ensureCursorVisible();
        return;
    }
    setWindowTitle(Title + QStringLiteral(" - ") + Heading);
    Text->scrollToAnchor(Anchor);
}

void THelpViewer::Show(const QString& Name, THelpCommand Command, int Data)
{
    // The file is read afresh each time, so an edited help file shows at once.
    Load(Name);
    ShownTopic = Command == THelpCommand::Contents ? 0 : Data;
    // show() alone would leave a minimised window minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (Loaded) ShowAnchor(AnchorOf(Command, Data));
}

void WinHelp(QWidget* Owner, const QString& FileName, THelpCommand Command, int Data)
{
    QPointer<THelpViewer>& Open = Viewer();
    if (Command == THelpCommand::Quit) {
        delete Open.data();
        return;
    }
    if (!Open) {
        Open = new THelpViewer;
        // Only a new window is placed, so later requests leave it where the player moved it. An
        // owner at (100, 80) puts it at (140, 120).
        if (Owner) Open->move(Owner->window()->frameGeometry().topLeft() + QPoint(40, 40));
    }
    Open->Show(FileName, Command, Data);
}
