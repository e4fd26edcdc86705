#include "HelpViewer.h"

#include "DialogPlace.h"
#include "FileSystem.h"
#include "HelpFileCheck.h"
#include "THelpAccessible.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The viewer's text asks only this for what it shows, so that it never
// reads a file itself.
class THelpBrowser : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int Type, const QUrl& Name) override;

  protected:
    bool focusNextPrevChild(bool Next) override;
};

// A help file as parsed: it answers every resource the file names, only
// regular files of the help file's own folder, each within ResourceLimit,
// its pictures within one budget of pixels.
class THelpDocument : public QTextDocument {
  public:
    THelpDocument(const QString& AFolder, QObject* Parent) : QTextDocument(Parent), Folder(AFolder)
    {
    }
    // The canonical folder of the help file; empty for the viewer's own pages.
    const QString Folder;

  protected:
    QVariant loadResource(int Type, const QUrl& Name) override;

  private:
    QByteArray ReadResource(const QUrl& Name) const;
    TPictureBudget Pixels;
};

namespace {

// The shipped help file is some 10 kB: a help file or picture beyond this is
// no help file, and is not read into memory.
constexpr qint64 HelpFileLimit = 4 << 20;
constexpr qint64 ResourceLimit = 4 << 20;

QPointer<THelpViewer>& Viewer()
{
    static QPointer<THelpViewer> instance;
    return instance;
}

QStringList& ChosenFolders()
{
    static QStringList folders;
    return folders;
}

QStringList& InstalledFolders()
{
    static QStringList folders;
    return folders;
}

QString AnchorOf(THelpCommand Command, int Data)
{
    return Command == THelpCommand::Contents ? QStringLiteral("contents")
                                             : QStringLiteral("topic%1").arg(Data);
}

// The block that holds the anchor: the topic's heading; invalid when there is none.
QTextBlock HeadingOf(const QTextDocument& Document, const QString& Anchor)
{
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(Anchor)) return block;
    return {};
}

// A heading's words, without the placeholder characters of its pictures.
QString WordsOf(const QTextBlock& Block)
{
    return Block.text().remove(QChar::ObjectReplacementCharacter).simplified();
}

// A regular file (or a link to one) on a file system that stores files.
bool IsStoredFile(const QString& Path)
{
    const QByteArray name = QFile::encodeName(Path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // A path handle opens nothing, so asking cannot block or wake a device.
    const int handle = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (handle < 0) return false;
    const bool stored = !OnKernelFileSystem(handle);
    ::close(handle);
    return stored;
}

// Only a stored regular file (or a link to one) counts: a pipe would block
// the game as it opens, a folder of that name hides the file further on, and
// a kernel file (/proc/self/environ) would show what the game keeps to itself.
QString Find(const QString& Name)
{
    if (QFileInfo(Name).isAbsolute() || Name.contains(QLatin1Char('/')))
        return IsStoredFile(Name) ? Name : QString();
    for (const QString& folder : HelpSearchFolders()) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).absoluteFilePath(Name);
        if (IsStoredFile(path)) return path;
    }
    return {};
}

// The bytes of a regular file of at most Limit bytes; otherwise why not.
// Opened without blocking, so that a pipe put in the file's place since it was
// found cannot hang the game.
QString ReadRegularFile(const QString& Path, qint64 Limit, QByteArray& Bytes)
{
    Bytes.clear();
    const int handle =
        ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0) return QString::fromLocal8Bit(std::strerror(errno));
    QString problem;
    struct stat status {};
    if (::fstat(handle, &status) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(status.st_mode) || OnKernelFileSystem(handle))
        problem = QCoreApplication::translate("THelpViewer", "it is not a regular file");
    else if (status.st_size > Limit)
        problem =
            QCoreApplication::translate("THelpViewer", "it is larger than %1 MB").arg(Limit >> 20);
    while (problem.isEmpty()) {
        // One byte more than allowed tells a file that grew since its size was taken.
        char buffer[65536];
        const ssize_t count = ::read(handle, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) problem = QString::fromLocal8Bit(std::strerror(errno));
        if (count <= 0) break;
        Bytes.append(buffer, count);
        if (Bytes.size() > Limit)
            problem = QCoreApplication::translate("THelpViewer", "it is larger than %1 MB")
                          .arg(Limit >> 20);
    }
    ::close(handle);
    if (!problem.isEmpty()) Bytes.clear();
    return problem;
}

// A link to a topic of the help file itself: an anchor alone.
bool IsTopicLink(const QUrl& Url)
{
    return Url.isRelative() && Url.path().isEmpty() && Url.hasFragment();
}

bool IsDesktopLink(const QUrl& Url)
{
    const QString scheme = Url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

} // namespace

QVariant THelpBrowser::loadResource(int, const QUrl&)
{
    return QByteArray();
}

bool THelpBrowser::focusNextPrevChild(bool Next)
{
    if (!QTextBrowser::focusNextPrevChild(Next)) return false;
    // Qt selects the link that Tab reached, but tells the bus only that the
    // caret moved: say that the link is selected, so that a screen reader
    // reads it out.
    const QTextCursor cursor = textCursor();
    if (QAccessible::isActive() && cursor.hasSelection() && hasFocus()) {
        QAccessibleTextSelectionEvent event(this, cursor.selectionStart(), cursor.selectionEnd());
        event.setCursorPosition(cursor.position());
        QAccessible::updateAccessibility(&event);
    }
    return true;
}

QByteArray THelpDocument::ReadResource(const QUrl& Name) const
{
    if (Folder.isEmpty() || (!Name.scheme().isEmpty() && !Name.isLocalFile())) return {};
    const QString local = Name.isLocalFile() ? Name.toLocalFile()
                                             : QDir(Folder).filePath(Name.path(QUrl::FullyDecoded));
    const QFileInfo info(QFileInfo(local).canonicalFilePath());
    if (!IsStoredFile(info.filePath()) || info.absolutePath() != Folder) return {};
    QByteArray bytes;
    if (!ReadRegularFile(info.filePath(), ResourceLimit, bytes).isEmpty()) return {};
    return bytes;
}

QVariant THelpDocument::loadResource(int Type, const QUrl& Name)
{
    QVariant answer;
    const QByteArray bytes = ReadResource(Name);
    if (Type == ImageResource) {
        // A picture refused is a blank one: given nothing it can draw, Qt
        // loads the file by its name itself, pipes and other folders alike.
        QImage picture = Pixels.Take(bytes);
        if (picture.isNull()) {
            picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
        }
        answer = QPixmap::fromImage(std::move(picture));
    } else if (Type == StyleSheetResource &&
               !HelpTextProblem(QStringLiteral("<style>%1</style>").arg(QString::fromUtf8(bytes)))
                    .isEmpty()) {
        // A style sheet of the help file's folder is held to the bounds of the file's own.
        answer = QByteArray();
    } else {
        // An empty answer is still an answer: the document then reads nothing itself.
        answer = bytes;
    }
    // Kept, so that each picture is read and paid for once.
    addResource(Type, Name, answer);
    return answer;
}

void SetHelpSearchFolders(const QStringList& Folders)
{
    ChosenFolders() = Folders;
}

QStringList HelpSearchFolders()
{
    if (!ChosenFolders().isEmpty()) return ChosenFolders();
    const QDir executable(QCoreApplication::applicationDirPath());
    QStringList folders{executable.path()};
    for (const QString& folder : InstalledFolders()) {
        const QString path = QDir::cleanPath(executable.absoluteFilePath(folder));
        if (!folders.contains(path)) folders << path;
    }
    folders << QDir::currentPath();
    return folders;
}

void SetInstalledHelpFolders(const QStringList& Folders)
{
    InstalledFolders() = Folders;
}

THelpViewer* THelpViewer::Current()
{
    return Viewer();
}

THelpViewer::THelpViewer() : Text(new THelpBrowser(this))
{
    InstallHelpAccessible();
    // The viewer is no part of the game: it neither keeps the program alive
    // nor belongs to the window that asked for it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text);
    Text->setAccessibleName(tr("Help text"));
    // A way out of its own, for a desktop that gives the window no frame
    // (no window manager) and so no close box.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->addStretch();
    auto* closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setAutoDefault(false);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(560, 460);
    WalkByKeyboard(QAccessible::isActive());
    QAccessible::installActivationObserver(this);
    connect(Text, &QTextBrowser::sourceChanged, this, [this](const QUrl& Url) {
        if (Loaded && Url.hasFragment()) ShowAnchor(Url.fragment());
    });
    // Links are followed here, not by the browser, which would open any
    // address it is given: a topic moves the view, a web or mail address goes
    // to the desktop, and anything else does nothing.
    Text->setOpenLinks(false);
    connect(Text, &QTextBrowser::anchorClicked, this, [this](const QUrl& Url) {
        if (IsTopicLink(Url)) {
            Text->setSource(QUrl(QLatin1Char('#') + Url.fragment()));
            // A screen reader tells no new view, nor a window's new title.
            SayInHelp(*this, ShownHeading);
        } else if (IsDesktopLink(Url))
            Desktop->ShellOpen(Url.toString());
    });
}

THelpViewer::~THelpViewer()
{
    QAccessible::removeActivationObserver(this);
}

void THelpViewer::accessibilityActiveChanged(bool Active)
{
    WalkByKeyboard(Active);
}

void THelpViewer::WalkByKeyboard(bool Walk)
{
    // A caret a screen reader can follow line by line, and Tab from link to
    // link, each selected as it is reached and followed with Enter. Without
    // one, the keys scroll the text as they always did.
    Text->setTextInteractionFlags(Walk ? Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard
                                       : Qt::TextBrowserInteraction);
}

QTextBrowser* THelpViewer::Browser() const
{
    return Text;
}

void THelpViewer::Load(const QString& Name)
{
    Loaded = false;
    DocumentTitle.clear();
    const QString path = Find(Name);
    ShownFile = path.isEmpty() ? Name : path;
    if (path.isEmpty()) {
        QString places;
        for (const QString& folder : HelpSearchFolders())
            if (!folder.isEmpty())
                places += QStringLiteral("<li>%1</li>").arg(folder.toHtmlEscaped());
        ShowProblem(QStringLiteral("<p>%1</p><p>%2</p><ul>%3</ul>")
                        .arg(tr("The help file %1 was not found.")
                                 .arg(QStringLiteral("<b>%1</b>").arg(Name.toHtmlEscaped())),
                             tr("It was looked for in:"), places));
        return;
    }
    QByteArray bytes;
    const QString problem = ReadRegularFile(path, HelpFileLimit, bytes);
    if (!problem.isEmpty()) {
        ShowProblem(QStringLiteral("<p>%1</p>")
                        .arg(tr("The help file %1 could not be read: %2.")
                                 .arg(QStringLiteral("<b>%1</b>").arg(path.toHtmlEscaped()),
                                      problem.toHtmlEscaped())));
        return;
    }
    const QString html = QString::fromUtf8(bytes);
    bytes.clear();
    // Checked before the toolkit parses it: its parser and layout can take
    // minutes over a few kilobytes, or run out of stack.
    if (const QString why = HelpTextProblem(html); !why.isEmpty()) {
        ShowTooComplex(path, why);
        return;
    }
    // Parsed apart from the viewer, which would lay it out at once.
    auto* document =
        new THelpDocument(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath(), Text);
    document->setHtml(html);
    const THelpFileBounds bounds;
    if (TallestLayout(*document) > bounds.Height) {
        delete document;
        ShowTooComplex(path, tr("more text than can be laid out"));
        return;
    }
    // Timed as it is shown: laid out at the viewer's own width.
    QElapsedTimer clock;
    clock.start();
    SetDocument(document);
    if (!LaysOutWithin(*document, bounds.LayoutMs - clock.elapsed())) {
        ShowTooComplex(path, tr("a layout that takes too long"));
        return;
    }
    DocumentTitle = document->metaInformation(QTextDocument::DocumentTitle).simplified();
    Loaded = true;
}

void THelpViewer::SetDocument(QTextDocument* Document)
{
    // The browser deletes its own first document itself; those shown since are the viewer's.
    QTextDocument* old = Text->document();
    const bool own = old->parent() == Text;
    Text->setDocument(Document);
    if (own) delete old;
}

void THelpViewer::ShowProblem(const QString& Html)
{
    auto* document = new THelpDocument(QString(), Text);
    document->setHtml(QStringLiteral("<h2>%1</h2>").arg(tr("Help is not available")) + Html);
    SetDocument(document);
    setWindowTitle(tr("Help"));
}

void THelpViewer::ShowTooComplex(const QString& Path, const QString& Why)
{
    ShowProblem(QStringLiteral("<p>%1</p><p>%2</p>")
                    .arg(tr("The help file is too complex to show."),
                         tr("%1 has %2.").arg(Path.toHtmlEscaped(), Why.toHtmlEscaped())));
}

void THelpViewer::ShowAnchor(const QString& Anchor)
{
    const QString title = DocumentTitle.isEmpty() ? tr("Help") : DocumentTitle;
    const QTextBlock block = HeadingOf(*Text->document(), Anchor);
    if (!block.isValid()) {
        // An unknown topic shows the file from its start.
        setWindowTitle(title);
        ShownHeading = title;
        Text->moveCursor(QTextCursor::Start);
        Text->verticalScrollBar()->setValue(Text->verticalScrollBar()->minimum());
        return;
    }
    const QString heading = WordsOf(block);
    setWindowTitle(heading.isEmpty() ? title : title + QStringLiteral(" - ") + heading);
    ShownHeading = heading.isEmpty() ? title : heading;
    // The caret a screen reader walks starts at the topic shown, as the eye
    // does; without one the caret is unseen, and Tab goes on as before.
    if (Text->textInteractionFlags() & Qt::TextSelectableByKeyboard) {
        QTextCursor caret(block);
        Text->setTextCursor(caret);
    }
    Text->scrollToAnchor(Anchor);
}

void THelpViewer::Show(const QString& Name, THelpCommand Command, int Data)
{
    ShownTopic = Command == THelpCommand::Contents ? 0 : Data;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Read afresh each time, so an edited help file shows at once; once the
    // window is shown, so that the file is laid out at the width it is shown at.
    Load(Name);
    if (Loaded) ShowAnchor(AnchorOf(Command, Data));
}

void WinHelp(TDesktopServices& Desktop, QWidget* Owner, const QString& FileName,
             THelpCommand Command, int Data)
{
    QPointer<THelpViewer>& open = Viewer();
    if (Command == THelpCommand::Quit) {
        delete open.data();
        return;
    }
    THelpViewer* viewer = open.data();
    if (!viewer) {
        viewer = new THelpViewer;
        open = viewer;
        if (Owner) PlaceInside(*viewer, *Owner->window(), QPoint(40, 40));
    }
    viewer->Desktop = &Desktop;
    viewer->Show(FileName, Command, Data);
}
