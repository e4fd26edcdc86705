#include "HelpCommands.h"
#include "HelpFileCheck.h"
#include "HelpViewer.h"
#include "TRecordingDesktop.h"
#include "TScreenReader.h"
#include "WindowInput.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <QImage>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The real viewer, whose links reach this desktop.
struct THelpDesktop : TRecordingDesktop {
    THelpDesktop()
    {
        // This object is a global, built before main creates the QApplication, so the constructor
        // body just stores a callable and touches no widget. The lambda keeps a pointer to this
        // object, which therefore must not be copied or moved.
        Help = [this](QWidget* Owner, const QString& File, THelpCommand Command, int Data) {
            ::WinHelp(*this, Owner, File, Command, Data);
        };
    }
} Desktop;

namespace {

const QString SourceHelpFolder = QStringLiteral(PIPSTACK_HELP_SOURCE_DIR);
// Has to stay below SourceHelpFolder: globals of one source file are initialised in the order they
// are defined, and this one reads the other.
const QString SourceHelpFile = SourceHelpFolder + QStringLiteral("/pipstk.hlp");

using THelpRequest = std::function<void(QWidget*)>;

int ViewerWindowCount()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<THelpViewer*>(window) && window->isVisible()) ++count;
    return count;
}

QTextBlock BlockWithAnchor(const QTextDocument& Document, const QString& Anchor)
{
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(Anchor)) return block;
    return {};
}

// The text of the topic from its heading up to the next topic's heading.
QString TopicText(const QTextDocument& Document, const QString& Anchor)
{
    const QStringList anchors{"contents", "topic1", "topic2", "topic3", "topic5"};
    QString text;
    bool inside = false;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString& name : it.fragment().charFormat().anchorNames())
                if (anchors.contains(name)) inside = name == Anchor;
        if (inside) text += block.text() + QLatin1Char('\n');
    }
    return text;
}

// The lines of a topic of the real help file, as the viewer shows them.
QStringList TopicLines(const QString& Anchor)
{
    QFile file(SourceHelpFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return TopicText(document, Anchor).split(QLatin1Char('\n'));
}

QString WriteFile(const QString& Folder, const QByteArray& Bytes)
{
    const QString path = QDir(Folder).filePath(QStringLiteral("pipstk.hlp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size()) return {};
    return path;
}

// Should the game block on a pipe, this writes to it after a while, so that
// the open returns and the test fails rather than hangs.
class TPipeWatchdog {
  public:
    explicit TPipeWatchdog(const QString& Pipe)
        : Path(QFile::encodeName(Pipe)), Thread([this] {
              std::unique_lock<std::mutex> lock(Mutex);
              if (Done.wait_for(lock, std::chrono::seconds(20), [this] { return Finished; }))
                  return;
              Fired = true;
              // A reader waiting in open() counts as one, so this open succeeds at once.
              const int handle = ::open(Path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (handle >= 0) ::close(handle);
          })
    {
    }
    ~TPipeWatchdog() { Stop(); }
    // Whether it had to step in.
    bool Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(Mutex);
            Finished = true;
        }
        Done.notify_all();
        if (Thread.joinable()) Thread.join();
        return Fired;
    }

  private:
    QByteArray Path;
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    bool Fired = false;
    // Declared last on purpose: members are initialised in the order of declaration, and the
    // thread starts running at once and uses all those above it.
    std::thread Thread;
};

// Returns the path on success and an empty string on failure, for instance when the name is
// already taken.
QString MakePipe(const QString& Path)
{
    return ::mkfifo(QFile::encodeName(Path).constData(), 0666) == 0 ? Path : QString();
}

long PeakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A small help file of its own: the contents with the given body, a long
// filler, and topic 3.
// What the help viewer said, as a screen reader hears it.
QStringList& HeardInHelp()
{
    static QStringList words;
    return words;
}

// A small help file of its own: the contents with the given body, a long
// filler, and topic 3.
QByteArray HelpPage(const QByteArray& Body)
{
    // The 200 filler paragraphs push topic 3 well below the first screenful, so that showing it
    // requires scrolling. The title "Own" becomes the first part of the window title, as in "Own -
    // Rules". Body is inserted as raw HTML, so a test can also place a further topic heading in
    // it.
    return "<html><head><title>Own</title></head><body><h1><a name=\"contents\">Contents</a></h1>" +
           Body + QByteArray("<p>filler</p>").repeated(200) +
           "<h1><a name=\"topic3\">Rules</a></h1><p>The rules.</p></body></html>";
}

// The peak of the resident memory so far, from the kernel's own count.
long long PeakResidentKiBOfProcess()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The hostile file of a row, and what may stand beside it.
QString WriteHostileHelp(const QString& Kind, const QString& Above)
{
    const QDir folder(Above + QStringLiteral("/help"));
    if (!QDir().mkpath(folder.path())) return {};
    QByteArray body;
    if (Kind == QLatin1String("pipe")) {
        if (MakePipe(folder.filePath(QStringLiteral("pipe"))).isEmpty()) return {};
        body = "<p><img src=\"" + QFile::encodeName(folder.filePath("pipe")) + "\"></p>";
    } else if (Kind == QLatin1String("outside")) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        if (!picture.save(QDir(Above).filePath(QStringLiteral("outside.png")))) return {};
        body = "<p><img src=\"" + QFile::encodeName(folder.filePath("../outside.png")) +
               "\"><img src=\"" + QFile::encodeName(Above) + "/outside.png\"></p>";
    } else if (Kind == QLatin1String("huge text")) {
        body = QByteArray("<span style=\"font-size:1000px\">ab </span>").repeated(49000);
    } else if (Kind == QLatin1String("huge text in paragraphs")) {
        body = QByteArray("<p style=\"font-size:1000px\">ab</p>").repeated(20000);
    } else if (Kind == QLatin1String("huge pictures")) {
        // 16 Mpx each, some 50 kB on disk.
        QImage picture(4000, 4000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(folder.filePath(QStringLiteral("p0.png")))) return {};
        for (int i = 0; i < 60; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            if (i > 0 && !QFile::copy(folder.filePath("p0.png"), folder.filePath(name))) return {};
            body += "<img src=\"" + name.toUtf8() + "\">";
        }
    } else if (Kind == QLatin1String("tall pictures")) {
        // Small each, and together taller than a layout can hold.
        QImage picture(1, 20000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int i = 0; i < 500; ++i)
            if (!picture.save(folder.filePath(QStringLiteral("t%1.png").arg(i)))) return {};
        for (int i = 0; i < 500; ++i)
            body += "<p><img src=\"t" + QByteArray::number(i) + ".png\"></p>";
    }
    return WriteFile(folder.path(), HelpPage(body));
}

// Sends Quit straight to WinHelp. HelpQuitIfUsed would not do for cleaning up, because it leaves
// the viewer open when it was not a help command of the game that opened it.
void CloseViewer()
{
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    // Runs first: the application's help file name, once set, stays for the run.
    void quitBeforeAnyHelpCommandLeavesTheViewerOpen();
    void quitAfterAHelpCommandClosesTheViewer();

    void helpRequestShowsItsTopicInTheViewer_data();
    void helpRequestShowsItsTopicInTheViewer();
    void everyRequestGoesToTheOneViewer();
    void requestBringsAHiddenOrMinimisedViewerBack();
    void requestReturnsWithoutWaitingForTheViewer();
    void followingALinkRetitlesTheViewer();
    void unknownTopicShowsTheFileFromItsStart();

    void missingHelpFileIsReportedInTheViewer();
    void unreadableHelpFileIsReportedInTheViewer();
    void onlyARegularFileCountsAsTheHelpFile_data();
    void onlyARegularFileCountsAsTheHelpFile();
    void linksGoOnlyToTopicsAndTheDesktop_data();
    void linksGoOnlyToTopicsAndTheDesktop();
    void resourcesComeOnlyFromTheHelpFilesFolder_data();
    void resourcesComeOnlyFromTheHelpFilesFolder();
    void tooComplexHelpFileIsRefusedBeforeItIsLaidOut_data();
    void tooComplexHelpFileIsRefusedBeforeItIsLaidOut();
    void layoutThatTakesTooLongIsRefused();
    void hostileHelpFileShowsWithinBounds_data();
    void hostileHelpFileShowsWithinBounds();
    void picturesInAHeadingStayOutOfTheTitle_data();
    void picturesInAHeadingStayOutOfTheTitle();
    void withAScreenReaderTheTextIsWalkedByKeyboard();
    void aTopicOpensWithTheCaretAtItsHeadingOnlyForAScreenReader();
    void withoutAScreenReaderTheKeysScrollAsBefore();
    void escapeOrTheCloseButtonClosesTheViewer_data();
    void escapeOrTheCloseButtonClosesTheViewer();
    void viewerRecoversOnceTheFileIsThere();
    void firstFolderHoldingTheFileWins();
    void defaultSearchIsExecutableThenInstalledThenCurrentFolder();
    void startUpSearchesTheInstalledFolders();

    void helpFileHasEveryTopicWithItsHeading_data();
    void helpFileHasEveryTopicWithItsHeading();
    void commandsTopicNamesEveryCommandAndKey_data();
    void commandsTopicNamesEveryCommandAndKey();
    void rulesTopicCoversItsSubjects_data();
    void rulesTopicCoversItsSubjects();
};

// Points the search at the shipped help file. Tests that need another file or none replace the
// list in their own body.
void TestHelp::init()
{
    SetHelpSearchFolders({SourceHelpFolder});
}

// Runs after a failed check as well, so a viewer left open by one test does not reach the next. An
// empty list puts the default search back.
void TestHelp::cleanup()
{
    CloseViewer();
    SetHelpSearchFolders({});
}

// WinHelp is called directly here, which opens the viewer without the game's help commands having
// been used. HelpQuitIfUsed must then leave the window alone, since it may close just what the
// game itself asked for.
void TestHelp::quitBeforeAnyHelpCommandLeavesTheViewerOpen()
{
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Context, 2);
    QVERIFY(THelpViewer::Current());
    HelpQuitIfUsed(Desktop);
    QVERIFY(THelpViewer::Current());
    QVERIFY(THelpViewer::Current()->isVisible());
}

void TestHelp::quitAfterAHelpCommandClosesTheViewer()
{
    HelpContents(Desktop, nullptr);
    QPointer<THelpViewer> viewer = THelpViewer::Current();
    QVERIFY(viewer);
    HelpQuitIfUsed(Desktop);
    QVERIFY(!viewer);
    QVERIFY(!THelpViewer::Current());
    QCOMPARE(ViewerWindowCount(), 0);
    HelpQuitIfUsed(Desktop); // nothing left to close
}

void TestHelp::helpRequestShowsItsTopicInTheViewer_data()
{
    // The request is stored as a callable, so that one test body can drive the menu commands and
    // F1 alike.
    QTest::addColumn<THelpRequest>("Request");
    // The number the viewer is expected to report afterwards. The contents page has no context
    // number and is reported as 0.
    QTest::addColumn<int>("Topic");
    QTest::addColumn<QString>("Anchor");
    QTest::addColumn<QString>("Title");

    QTest::newRow("Index") << THelpRequest([](QWidget* W) { HelpContents(Desktop, W); }) << 0
                           << "contents"
                           << "Pipstack Help - Contents";
    QTest::newRow("How to play") << THelpRequest([](QWidget* W) {
        HelpTopic(Desktop, W, HowToPlayHelpContext);
    }) << 2 << "topic2"
                                 << "Pipstack Help - How to play";
    QTest::newRow("Rules") << THelpRequest([](QWidget* W) {
        HelpTopic(Desktop, W, RulesHelpContext);
    }) << 3 << "topic3"
                           << "Pipstack Help - Rules";
    QTest::newRow("Commands") << THelpRequest([](QWidget* W) {
        HelpTopic(Desktop, W, CommandsHelpContext);
    }) << 5 << "topic5"
                              << "Pipstack Help - Commands";
    QTest::newRow("F1 in the main window")
        << THelpRequest([](QWidget* W) { HelpTopic(Desktop, W, MainWindowHelpContext); }) << 1
        << "topic1"
        << "Pipstack Help - The main window";
}

void TestHelp::helpRequestShowsItsTopicInTheViewer()
{
    QFETCH(THelpRequest, Request);
    QFETCH(int, Topic);
    QFETCH(QString, Anchor);
    QFETCH(QString, Title);

    QWidget owner;
    owner.show();
    // Start from another topic, so that the request has to move the viewer.
    HelpTopic(Desktop, &owner, Topic == 5 ? 2 : 5);
    Request(&owner);

    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QVERIFY(viewer->parentWidget() == nullptr);
    QCOMPARE(QFileInfo(viewer->FileName()), QFileInfo(SourceHelpFile));
    QVERIFY(viewer->FileLoaded());
    QCOMPARE(viewer->Topic(), Topic);
    QCOMPARE(viewer->windowTitle(), Title);

    // The topic's heading is the first line in view.
    QTextBrowser* browser = viewer->Browser();
    const QTextBlock heading = BlockWithAnchor(*browser->document(), Anchor);
    QVERIFY(heading.isValid());
    const QTextCursor top = browser->cursorForPosition(QPoint(10, 2));
    QCOMPARE(top.block().text(), heading.text());
}

void TestHelp::everyRequestGoesToTheOneViewer()
{
    HelpContents(Desktop, nullptr);
    QPointer<THelpViewer> first = THelpViewer::Current();
    for (int context : {1, 2, 3, 5}) {
        HelpTopic(Desktop, nullptr, context);
        QCOMPARE(THelpViewer::Current(), first.data());
        QCOMPARE(first->Topic(), context);
    }
    HelpContents(Desktop, nullptr);
    QCOMPARE(THelpViewer::Current(), first.data());
    QCOMPARE(ViewerWindowCount(), 1);
}

void TestHelp::requestBringsAHiddenOrMinimisedViewerBack()
{
    HelpTopic(Desktop, nullptr, 2);
    THelpViewer* viewer = THelpViewer::Current();
    viewer->showMinimized();
    QVERIFY(viewer->isMinimized());
    HelpTopic(Desktop, nullptr, 3);
    QCOMPARE(THelpViewer::Current(), viewer);
    QVERIFY(!viewer->isMinimized());
    QVERIFY(viewer->isVisible());

    viewer->hide();
    HelpContents(Desktop, nullptr);
    QCOMPARE(THelpViewer::Current(), viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Pipstack Help - Contents"));
}

void TestHelp::requestReturnsWithoutWaitingForTheViewer()
{
    QWidget owner;
    owner.show();
    HelpTopic(Desktop, &owner, 2);
    // Back here with the viewer still open: nothing modal holds the game.
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(!viewer->isModal());
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    // Closing the owner does not take the viewer with it, nor does the viewer keep the program
    // running.
    owner.close();
    QVERIFY(THelpViewer::Current());
    QVERIFY(!viewer->testAttribute(Qt::WA_QuitOnClose));
}

void TestHelp::followingALinkRetitlesTheViewer()
{
    HelpContents(Desktop, nullptr);
    THelpViewer* viewer = THelpViewer::Current();
    viewer->Browser()->setSource(QUrl(QStringLiteral("#topic3")));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Pipstack Help - Rules"));
    const QTextCursor top = viewer->Browser()->cursorForPosition(QPoint(10, 2));
    QCOMPARE(top.block().text(), QStringLiteral("Rules"));
}

void TestHelp::unknownTopicShowsTheFileFromItsStart()
{
    HelpTopic(Desktop, nullptr, 5);
    HelpTopic(Desktop, nullptr, 4);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer->FileLoaded());
    QCOMPARE(viewer->Topic(), 4);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Pipstack Help"));
    QCOMPARE(viewer->Browser()->verticalScrollBar()->value(), 0);
}

void TestHelp::missingHelpFileIsReportedInTheViewer()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    SetHelpSearchFolders({empty.path()});
    HelpTopic(Desktop, nullptr, 2);

    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->FileLoaded());
    QCOMPARE(viewer->FileName(), QStringLiteral("pipstk.hlp"));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help"));
    const QString shown = viewer->Browser()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("pipstk.hlp was not found")), qPrintable(shown));
    QVERIFY2(shown.contains(empty.path()), qPrintable(shown));
}

void TestHelp::unreadableHelpFileIsReportedInTheViewer()
{
    // 50 MB (a hole, so it costs no disk) is no help file; it is not read.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("pipstk.hlp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(50 << 20));
    file.close();
    SetHelpSearchFolders({folder.path()});
    const long before = PeakResidentKiB();
    HelpContents(Desktop, nullptr);
    const long grown = PeakResidentKiB() - before;

    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(!viewer->FileLoaded());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help"));
    const QString shown = viewer->Browser()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("could not be read: it is larger than 4 MB")),
             qPrintable(shown));
    QVERIFY2(shown.contains(path), qPrintable(shown));
    QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
}

void TestHelp::onlyARegularFileCountsAsTheHelpFile_data()
{
    // What stands as "pipstk.hlp" in the first folder; a good file is in the second.
    QTest::addColumn<QString>("First");
    QTest::addColumn<bool>("FirstWins");
    QTest::newRow("a pipe") << "pipe" << false;
    QTest::newRow("a link to a pipe") << "link to pipe" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a dangling link") << "dangling" << false;
    // A symbolic link is no reason for refusal in itself; what counts is the file it leads to.
    QTest::newRow("a link to a good file") << "link to file" << true;
    // Files under /proc and /sys present themselves as regular files, so a test of the file type
    // alone would accept this row and the next. They have to be told apart in some other way.
    QTest::newRow("a link to the environment in /proc") << "link to /proc/self/environ" << false;
    QTest::newRow("a link to a file in /sys") << "link to /sys/kernel/address_bits" << false;
}

void TestHelp::onlyARegularFileCountsAsTheHelpFile()
{
    QFETCH(QString, First);
    QFETCH(bool, FirstWins);
    QTemporaryDir place, other;
    const QString name = QDir(place.path()).filePath(QStringLiteral("pipstk.hlp"));
    QFile source(SourceHelpFile);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    const QString second = WriteFile(other.path(), good);
    const QString pipe = MakePipe(QDir(place.path()).filePath(QStringLiteral("pipe")));
    QVERIFY(!pipe.isEmpty());
    const QByteArray link = QFile::encodeName(name);
    if (First == QLatin1String("pipe")) QVERIFY(QFile::rename(pipe, name));
    if (First == QLatin1String("link to pipe"))
        QCOMPARE(::symlink(QFile::encodeName(pipe).constData(), link.constData()), 0);
    if (First == QLatin1String("folder")) QVERIFY(QDir().mkdir(name));
    if (First == QLatin1String("dangling")) QCOMPARE(::symlink("missing.hlp", link.constData()), 0);
    if (First == QLatin1String("link to file"))
        QCOMPARE(::symlink(QFile::encodeName(second).constData(), link.constData()), 0);
    if (First.startsWith(QLatin1String("link to /"))) {
        const QByteArray target = First.mid(8).toUtf8();
        if (!QFileInfo(QString::fromUtf8(target)).isReadable())
            QSKIP("the kernel file is not there to be linked to");
        QCOMPARE(::symlink(target.constData(), link.constData()), 0);
    }
    SetHelpSearchFolders({place.path(), other.path()});

    TPipeWatchdog watchdog(First == QLatin1String("pipe") ? name : pipe);
    HelpTopic(Desktop, nullptr, RulesHelpContext);
    QVERIFY2(!watchdog.Stop(), "the viewer blocked opening a pipe");

    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer->FileLoaded());
    QCOMPARE(viewer->FileName(), FirstWins ? name : second);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Pipstack Help - Rules"));
    // Nothing of the game's own environment shows.
    QVERIFY(!viewer->Browser()->toPlainText().contains(QStringLiteral("PATH=")));
}

void TestHelp::linksGoOnlyToTopicsAndTheDesktop_data()
{
    // The link's address; what following it does: "topic" moves the viewer
    // to topic 3, "desktop" hands the address to the desktop, "" does nothing.
    QTest::addColumn<QString>("Address");
    QTest::addColumn<QString>("Result");
    QTest::newRow("a topic") << "#topic3"
                             << "topic";
    QTest::newRow("http") << "http://example.org/"
                          << "desktop";
    QTest::newRow("https") << "https://example.org/page"
                           << "desktop";
    QTest::newRow("mail") << "mailto:someone@example.org"
                          << "desktop";
    QTest::newRow("a file of zeros") << "file:///dev/zero" << QString();
    QTest::newRow("a pipe beside the help file") << "pipe" << QString();
    // An ordinary readable text file, so the refusal must come from where the link points, not
    // from the kind of file found there.
    QTest::newRow("another file") << "file:///etc/hostname" << QString();
    QTest::newRow("ftp") << "ftp://example.org/file" << QString();
    QTest::newRow("smb") << "smb://server/share" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)" << QString();
}

void TestHelp::linksGoOnlyToTopicsAndTheDesktop()
{
    QFETCH(QString, Address);
    QFETCH(QString, Result);
    QTemporaryDir folder;
    const QString pipe = MakePipe(QDir(folder.path()).filePath(QStringLiteral("pipe")));
    QVERIFY(!pipe.isEmpty());
    QVERIFY(!WriteFile(folder.path(),
                       HelpPage("<p><a href=\"" + Address.toUtf8() + "\">Follow this link</a></p>"))
                 .isEmpty());
    SetHelpSearchFolders({folder.path()});
    Desktop.Opened.clear();
    HelpContents(Desktop, nullptr);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser* browser = viewer->Browser();
    const QString before = browser->toPlainText();

    // A real click on the link's words.
    QTextCursor words = browser->document()->find(QStringLiteral("Follow this link"));
    QVERIFY(!words.isNull());
    words.setPosition(words.selectionStart() + 3);
    const QPoint at = browser->cursorRect(words).center();
    TPipeWatchdog watchdog(pipe);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    const bool blocked = watchdog.Stop();

    QVERIFY2(!blocked, "the viewer blocked opening a pipe");
    QCOMPARE(Desktop.Opened,
             Result == QLatin1String("desktop") ? QStringList{Address} : QStringList());
    QVERIFY(viewer->FileLoaded());
    QCOMPARE(browser->toPlainText(), before);
    QCOMPARE(viewer->windowTitle(), Result == QLatin1String("topic")
                                        ? QStringLiteral("Own - Rules")
                                        : QStringLiteral("Own - Contents"));
}

void TestHelp::resourcesComeOnlyFromTheHelpFilesFolder_data()
{
    // The picture's address in the help file, and whether it is shown.
    QTest::addColumn<QString>("Address");
    QTest::addColumn<bool>("Shown");
    QTest::newRow("a picture beside the help file") << "picture.png" << true;
    QTest::newRow("a file of zeros") << "file:///dev/zero" << false;
    QTest::newRow("a link beside the help file to a file of zeros") << "zeros.png" << false;
    QTest::newRow("a pipe beside the help file") << "pipe.png" << false;
    QTest::newRow("a picture in the folder above") << "../outside.png" << false;
    QTest::newRow("a picture elsewhere, by its full name") << "file://%1/outside.png" << false;
    QTest::newRow("a picture elsewhere, by its path") << "%1/outside.png" << false;
    QTest::newRow("a picture of the current folder") << "current.png" << false;
    QTest::newRow("a pipe beside the help file, by its path") << "%1/help/pipe.png" << false;
    QTest::newRow("a picture beside the help file above 4 MB") << "large.png" << false;
    QTest::newRow("a picture on the web") << "http://example.org/picture.png" << false;
}

void TestHelp::resourcesComeOnlyFromTheHelpFilesFolder()
{
    QFETCH(QString, Address);
    QFETCH(bool, Shown);
    QTemporaryDir above;
    const QDir folder(above.path() + QStringLiteral("/help"));
    QVERIFY(QDir().mkdir(folder.path()));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder.filePath(QStringLiteral("picture.png"))));
    QVERIFY(picture.save(QDir(above.path()).filePath(QStringLiteral("outside.png"))));
    QVERIFY(picture.save(QDir(above.path()).filePath(QStringLiteral("current.png"))));
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(above.path()));
    const auto backToCurrent = qScopeGuard([&] { QDir::setCurrent(current); });
    QFile::copy(folder.filePath(QStringLiteral("picture.png")), folder.filePath("large.png"));
    QFile large(folder.filePath(QStringLiteral("large.png")));
    QVERIFY(large.open(QIODevice::Append));
    large.write(QByteArray(5 << 20, '\0'));
    large.close();
    QCOMPARE(::symlink("/dev/zero", QFile::encodeName(folder.filePath("zeros.png")).constData()),
             0);
    const QString pipe = MakePipe(folder.filePath(QStringLiteral("pipe.png")));
    QVERIFY(!pipe.isEmpty());
    const QString source =
        Address.contains(QLatin1String("%1")) ? Address.arg(above.path()) : Address;
    QVERIFY(!WriteFile(folder.path(), HelpPage("<p><img src=\"" + source.toUtf8() + "\"></p>"))
                 .isEmpty());
    SetHelpSearchFolders({folder.path()});

    const long before = PeakResidentKiB();
    TPipeWatchdog watchdog(pipe);
    HelpContents(Desktop, nullptr);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    const QImage painted = viewer->grab().toImage();
    const QVariant resource =
        viewer->Browser()->document()->resource(QTextDocument::ImageResource, QUrl(source));
    const bool blocked = watchdog.Stop();
    const long grown = PeakResidentKiB() - before;

    QVERIFY2(!blocked, "the viewer blocked opening a pipe");
    QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
    QVERIFY(viewer->FileLoaded());
    // A picture refused is one blank pixel, never one Qt looked for itself.
    const QImage loaded = resource.value<QPixmap>().toImage();
    QCOMPARE(loaded.size(), Shown ? QSize(40, 30) : QSize(1, 1));
    if (!Shown) QCOMPARE(loaded.pixelColor(0, 0).alpha(), 0);
    // The picture's red shows in the window exactly when it is loaded.
    int red = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            red += painted.pixelColor(x, y) == QColor(Qt::red);
    QCOMPARE(red > 0, Shown);
}

void TestHelp::tooComplexHelpFileIsRefusedBeforeItIsLaidOut_data()
{
    // A help file of the test's own, and whether the viewer shows it.
    QTest::addColumn<QByteArray>("Body");
    QTest::addColumn<bool>("Shown");
    const auto nested = [](const QByteArray& Open, const QByteArray& Close, int Depth) {
        return Open.repeated(Depth) + "x" + Close.repeated(Depth);
    };
    // Each of these hung or crashed the game's window.
    QTest::newRow("3,000 nested tables")
        << nested("<table><tr><td>", "</td></tr></table>", 3000) << false;
    QTest::newRow("50 nested tables")
        << nested("<table><tr><td>", "</td></tr></table>", 50) << false;
    QTest::newRow("a word of 4 MB") << QByteArray((4 << 20) - 4096, 'w') << false;
    QTest::newRow("200,000 nested divisions") << QByteArray("<div>").repeated(200000) << false;
    QTest::newRow("100,000 unclosed list items")
        << "<ul>" + QByteArray("<li>item").repeated(100000) << false;
    QByteArray border = "<table border=\"2147483647\"><tr><td>cell</td></tr></table>";
    border += QByteArray(172 - border.size(), ' ');
    QTest::newRow("a table of 172 bytes with a border of 2147483647") << border << false;
    QTest::newRow("a cell padding written as character references")
        << QByteArray("<table cellpadding=\"&#50;&#49;&#52;&#55;&#52;&#56;\"><tr><td>x</td></tr>"
                      "</table>")
        << false;
    QTest::newRow("a padding of a style sheet")
        << QByteArray(
               "<style>td { padding: 2147483647px }</style><table><tr><td>x</td></tr></table>")
        << false;
    QTest::newRow("a style attribute")
        << QByteArray("<p style=\"margin-left: 99999999px\">x</p>") << false;
    QTest::newRow("a table of 200 by 200 cells")
        << "<table>" + ("<tr>" + QByteArray("<td>x</td>").repeated(200) + "</tr>").repeated(200) +
               "</table>"
        << false;
    QTest::newRow("a row spanning 1,000 columns, 100 times")
        << "<table>" + QByteArray("<tr><td colspan=\"1000\">x</td></tr>").repeated(100) + "</table>"
        << false;
    QTest::newRow("10,000 unknown elements") << QByteArray("<input>").repeated(10000) << false;
    QTest::newRow("10,000 pictures") << QByteArray("<img>").repeated(10000) << false;
    QTest::newRow("5 nested tables") << nested("<table><tr><td>", "</td></tr></table>", 5) << false;

    // What a help file may hold, the bounds not reached.
    QTest::newRow("4 nested tables") << nested("<table><tr><td>", "</td></tr></table>", 4) << true;
    QTest::newRow("2,000 unclosed paragraphs") << QByteArray("<p>para").repeated(2000) << true;
    QTest::newRow("a word of 1,000 characters") << QByteArray(1000, 'w') << true;
    QTest::newRow("a paragraph of 2,000 Chinese characters")
        << "<p>" + QString(2000, QChar(0x5B57)).toUtf8() + "</p>" << true;
    QTest::newRow("a list of 1,000 items")
        << "<ul>" + QByteArray("<li>item</li>").repeated(1000) + "</ul>" << true;
    QTest::newRow("a table of 100 by 100 cells")
        << "<table border=\"1\" cellpadding=\"4\" width=\"100%\">" +
               ("<tr>" + QByteArray("<td>x</td>").repeated(100) + "</tr>").repeated(100) +
               "</table>"
        << true;
    QTest::newRow("colours and names with digits")
        << QByteArray("<style>h1 { color: #123456 } .c2000 { margin: 1.123456em }</style>"
                      "<p><font color=\"#654321\"><a href=\"#topic3\">Rules</a></font></p>")
        << true;
    QTest::newRow("10,000 line breaks and self-closed elements")
        << QByteArray("<br><div/>").repeated(5000) << true;
    QTest::newRow("3,000 list items in three lists")
        << ("<ol>" + QByteArray("<li>item").repeated(1000) + "</ol>").repeated(3) << true;
}

void TestHelp::tooComplexHelpFileIsRefusedBeforeItIsLaidOut()
{
    QFETCH(QByteArray, Body);
    QFETCH(bool, Shown);
    QTemporaryDir folder;
    const QString path = WriteFile(folder.path(), HelpPage(Body));
    QVERIFY(!path.isEmpty());
    SetHelpSearchFolders({folder.path()});
    HelpTopic(Desktop, nullptr, RulesHelpContext);

    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->FileLoaded(), Shown);
    const QString text = viewer->Browser()->toPlainText();
    if (Shown) {
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Own - Rules"));
        QVERIFY(text.contains(QStringLiteral("The rules.")));
        return;
    }
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help"));
    QVERIFY2(text.contains(QStringLiteral("The help file is too complex to show.")),
             qPrintable(text.left(300)));
    QVERIFY2(text.contains(path), qPrintable(text.left(300)));
    QVERIFY(!text.contains(QStringLiteral("The rules.")));
}

void TestHelp::layoutThatTakesTooLongIsRefused()
{
    QFile source(SourceHelpFile);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(source.readAll());
    QCOMPARE(HelpTextProblem(html), QString());
    // No layout takes no time at all; the shipped file takes far less than a minute.
    QTextDocument slow, quick;
    slow.setHtml(html);
    quick.setHtml(html);
    QVERIFY(!LaysOutWithin(slow, 0));
    QVERIFY(LaysOutWithin(quick, 60000));
    QVERIFY(quick.documentLayout()->documentSize().height() > 0);
}

void TestHelp::hostileHelpFileShowsWithinBounds_data()
{
    // The file; whether it is shown (or refused as too complex); of its
    // pictures, how many are shown as they are.
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<bool>("Shown");
    QTest::addColumn<int>("Pictures");
    QTest::newRow("a picture that is a pipe, by its path") << "pipe" << true << 0;
    QTest::newRow("a picture outside the help folder") << "outside" << true << 0;
    QTest::newRow("49,000 spans of text 1,000 pixels high") << "huge text" << false << 0;
    QTest::newRow("20,000 paragraphs 1,000 pixels high") << "huge text in paragraphs" << false << 0;
    QTest::newRow("60 pictures of 16 Mpx") << "huge pictures" << true << 4;
    QTest::newRow("500 pictures 20,000 pixels tall") << "tall pictures" << false << 0;
}

void TestHelp::hostileHelpFileShowsWithinBounds()
{
    QFETCH(QString, Kind);
    QFETCH(bool, Shown);
    QFETCH(int, Pictures);
    // Generous: the viewer shows each of these in about a second; six rows that
    // hang still end within the test function's own five minutes.
    constexpr int watchdogMs = 45000;
    // The pictures' budget of 64 Mpx is 256 MiB decoded; a file beyond the
    // budget took 3.7 GiB.
    constexpr long long ceilingKiB = 640 * 1024;
    if (!qEnvironmentVariableIsSet("PIPSTACK_HOSTILE_HELP_CHILD")) {
        // Shown in a process of its own, which a hang or a flood of memory cannot take the test
        // with.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PIPSTACK_HOSTILE_HELP_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
#if !defined(__SANITIZE_ADDRESS__)
        child.setChildProcessModifier([] {
            const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
            ::setrlimit(RLIMIT_AS, &limit);
        });
#endif
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("hostileHelpFileShowsWithinBounds:") +
                     QString::fromUtf8(QTest::currentDataTag())});
        const bool ended = child.waitForFinished(watchdogMs);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray said = child.readAll();
        QVERIFY2(ended,
                 qPrintable(QStringLiteral("no window within %1 s:\n").arg(watchdogMs / 1000) +
                            QString::fromUtf8(said.right(2000))));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 said.right(3000).constData());
        QVERIFY2(said.contains("PASS   : TestHelp::hostileHelpFileShowsWithinBounds("),
                 said.right(3000).constData());
        return;
    }

    QTemporaryDir above;
    const QString path = WriteHostileHelp(Kind, above.path());
    QVERIFY(!path.isEmpty());
    SetHelpSearchFolders({QFileInfo(path).path()});
    const long long before = PeakResidentKiBOfProcess();
    QVERIFY(before > 0);
    HelpContents(Desktop, nullptr);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // Shown and painted, and laid out in full at the width shown.
    const QImage painted = viewer->grab().toImage();
    QTextDocument* document = viewer->Browser()->document();
    QVERIFY(document->documentLayout()->documentSize().height() > 0);
    const long long grown = PeakResidentKiBOfProcess() - before;
    QVERIFY2(grown < ceilingKiB,
             qPrintable(QStringLiteral("peak grew by %1 MiB").arg(grown / 1024)));

    QCOMPARE(viewer->FileLoaded(), Shown);
    const QString text = viewer->Browser()->toPlainText();
    if (!Shown) {
        QVERIFY2(text.contains(QStringLiteral("The help file is too complex to show.")),
                 qPrintable(text.left(300)));
        return;
    }
    QVERIFY(text.contains(QStringLiteral("The rules.")));
    int whole = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QUrl name(it.fragment().charFormat().toImageFormat().name());
                const QPixmap picture =
                    document->resource(QTextDocument::ImageResource, name).value<QPixmap>();
                whole += picture.width() > 1;
            }
    QCOMPARE(whole, Pictures);
    // Nothing outside the help folder shows: not the red picture.
    int red = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            red += painted.pixelColor(x, y) == QColor(Qt::red);
    QCOMPARE(red, 0);
}

void TestHelp::picturesInAHeadingStayOutOfTheTitle_data()
{
    QTest::addColumn<QByteArray>("Heading");
    QTest::addColumn<QString>("Title");
    // In the document each picture is one placeholder character, so the heading reads as
    // placeholder, " The ", placeholder, "topic". Taking both out leaves " The topic", and
    // trimming gives "The topic".
    QTest::newRow("a picture before the words")
        << QByteArray("<img src=\"picture.png\"> The <img src=\"picture.png\">topic")
        << "Own - The topic";
    // Once the picture is removed, just a non-breaking space is left. It has to count as blank, so
    // that the title is "Own" without a dash and an empty topic after it.
    QTest::newRow("a picture alone") << QByteArray("&nbsp;<img src=\"picture.png\">") << "Own";
}

void TestHelp::picturesInAHeadingStayOutOfTheTitle()
{
    QFETCH(QByteArray, Heading);
    QFETCH(QString, Title);
    QTemporaryDir folder;
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(QDir(folder.path()).filePath(QStringLiteral("picture.png"))));
    QVERIFY(!WriteFile(folder.path(), HelpPage("<h2><a name=\"topic5\">" + Heading + "</a></h2>"))
                 .isEmpty());
    SetHelpSearchFolders({folder.path()});
    HelpTopic(Desktop, nullptr, CommandsHelpContext);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer->FileLoaded());
    QCOMPARE(viewer->windowTitle(), Title);
    QVERIFY(!viewer->windowTitle().contains(QChar::ObjectReplacementCharacter));
    // The view still goes to the topic: its heading is the first line in view.
    const QTextBlock block = BlockWithAnchor(*viewer->Browser()->document(), "topic5");
    QVERIFY(block.isValid());
    QVERIFY(viewer->Browser()->verticalScrollBar()->value() > 0);
}

void TestHelp::withAScreenReaderTheTextIsWalkedByKeyboard()
{
    QTemporaryDir folder;
    QVERIFY(!WriteFile(folder.path(), HelpPage("<p>First line of the contents.</p>"
                                               "<p>See <a href=\"#topic3\">the rules</a> and "
                                               "<a href=\"https://example.org/\">the web</a>.</p>"))
                 .isEmpty());
    SetHelpSearchFolders({folder.path()});
    TScreenReader reader;
    HelpContents(Desktop, nullptr);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer->FileLoaded());
    viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QTextBrowser* browser = viewer->Browser();
    QCOMPARE(QApplication::focusWidget(), browser);
    QVERIFY(browser->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(browser);
    QVERIFY(text && text->textInterface());
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Help text"));
    QVERIFY(text->state().focused);

    // Down moves a caret the reader follows, a line at a time.
    const int start = text->textInterface()->cursorPosition();
    TScreenReader::Forget();
    KeyIn(*viewer, Qt::Key_Down);
    const int next = text->textInterface()->cursorPosition();
    QVERIFY2(next > start, qPrintable(QStringLiteral("%1 -> %2").arg(start).arg(next)));
    QVERIFY(TScreenReader::Got(QAccessible::TextCaretMoved, browser));
    int lineStart = 0, lineEnd = 0;
    const QString line =
        text->textInterface()->textAtOffset(next, QAccessible::LineBoundary, &lineStart, &lineEnd);
    QCOMPARE(line.trimmed(), QStringLiteral("First line of the contents."));

    // Tab reaches the first link: it is selected, and the reader told so.
    TScreenReader::Forget();
    KeyIn(*viewer, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), browser);
    QCOMPARE(text->textInterface()->selectionCount(), 1);
    int from = 0, to = 0;
    text->textInterface()->selection(0, &from, &to);
    QCOMPARE(text->textInterface()->text(from, to), QStringLiteral("the rules"));
    QVERIFY(TScreenReader::Got(QAccessible::TextSelectionChanged, browser));
    // Enter follows it: the caret goes to the topic's heading, so that Down
    // reads on from there, and the heading is said from the viewer's status
    // bar, where a screen reader speaks it without naming a role.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(viewer);
    QAccessibleInterface* bar = window->child(window->childCount() - 1);
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QCOMPARE(window->indexOfChild(bar), window->childCount() - 1);
    QCOMPARE(bar->parent(), window);
    QAccessibleInterface* saying = bar->child(0);
    QVERIFY(saying);
    QCOMPARE(saying->role(), QAccessible::Notification);
    QCOMPARE(saying->parent(), bar);
    HeardInHelp().clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent* Event) {
        QAccessibleInterface* object = Event->accessibleInterface();
        if (Event->type() == QAccessible::ObjectShow && object &&
            object->role() == QAccessible::Notification)
            HeardInHelp() << object->text(QAccessible::Name);
    });
    KeyIn(*viewer, Qt::Key_Return);
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Own - Rules"));
    QVERIFY(Desktop.Opened.isEmpty());
    QCOMPARE(HeardInHelp(), QStringList{QStringLiteral("Rules")});
    const int caret = text->textInterface()->cursorPosition();
    QCOMPARE(text->textInterface()
                 ->textAtOffset(caret, QAccessible::LineBoundary, &lineStart, &lineEnd)
                 .trimmed(),
             QStringLiteral("Rules"));
    QCOMPARE(text->textInterface()->selectionCount(), 0);
}

void TestHelp::aTopicOpensWithTheCaretAtItsHeadingOnlyForAScreenReader()
{
    QTemporaryDir folder;
    QVERIFY(!WriteFile(folder.path(), HelpPage("<p>See <a href=\"#topic3\">the rules</a>.</p>"))
                 .isEmpty());
    SetHelpSearchFolders({folder.path()});
    // Without a screen reader the caret stays where it always was, at the
    // start, and Tab goes on from there.
    HelpTopic(Desktop, nullptr, RulesHelpContext);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->FileLoaded());
    QCOMPARE(viewer->Browser()->textCursor().position(), 0);
    CloseViewer();
    TScreenReader reader;
    HelpTopic(Desktop, nullptr, RulesHelpContext);
    viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->FileLoaded());
    const QTextCursor caret = viewer->Browser()->textCursor();
    QCOMPARE(caret.block().text(), QStringLiteral("Rules"));
    QCOMPARE(caret.positionInBlock(), 0);
    QVERIFY(viewer->Browser()->verticalScrollBar()->value() > 0);
}

void TestHelp::withoutAScreenReaderTheKeysScrollAsBefore()
{
    HelpContents(Desktop, nullptr);
    THelpViewer* viewer = THelpViewer::Current();
    QCOMPARE(viewer->Browser()->textInteractionFlags(), Qt::TextBrowserInteraction);
    {
        // A reader that comes and goes while the viewer is open.
        TScreenReader reader;
        QVERIFY(viewer->Browser()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }
    QCOMPARE(viewer->Browser()->textInteractionFlags(), Qt::TextBrowserInteraction);
}

void TestHelp::escapeOrTheCloseButtonClosesTheViewer_data()
{
    QTest::addColumn<bool>("ByKey");
    QTest::newRow("Escape") << true;
    QTest::newRow("the Close button") << false;
}

void TestHelp::escapeOrTheCloseButtonClosesTheViewer()
{
    QFETCH(bool, ByKey);
    HelpTopic(Desktop, nullptr, RulesHelpContext);
    THelpViewer* shown = THelpViewer::Current();
    QVERIFY(shown);
    const QPointer<THelpViewer> viewer = shown;
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // The button is shown in the window, whatever the window's frame.
    auto* close = shown->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(close->isVisible());
    QVERIFY(shown->rect().contains(QRect(close->mapTo(shown, QPoint(0, 0)), close->size())));
    // Input as the window system delivers it, to the window with the focus.
    if (ByKey)
        KeyIn(*shown, Qt::Key_Escape);
    else
        ClickOn(close);
    QTRY_VERIFY(viewer.isNull());
    QVERIFY(!THelpViewer::Current());
    QCOMPARE(ViewerWindowCount(), 0);
    // A later request opens it afresh.
    HelpContents(Desktop, nullptr);
    QVERIFY(THelpViewer::Current() && THelpViewer::Current()->isVisible());
}

void TestHelp::viewerRecoversOnceTheFileIsThere()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SetHelpSearchFolders({folder.path()});
    HelpTopic(Desktop, nullptr, 3);
    QVERIFY(!THelpViewer::Current()->FileLoaded());

    QFile source(SourceHelpFile);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(!WriteFile(folder.path(), source.readAll()).isEmpty());
    HelpTopic(Desktop, nullptr, 3);
    QVERIFY(THelpViewer::Current()->FileLoaded());
    QCOMPARE(THelpViewer::Current()->windowTitle(), QStringLiteral("Pipstack Help - Rules"));
}

void TestHelp::firstFolderHoldingTheFileWins()
{
    QTemporaryDir empty, first, second;
    const QByteArray page = "<html><head><title>%1</title></head><body>"
                            "<h1><a name=\"contents\">Contents</a></h1></body></html>";
    const QString firstFile = WriteFile(first.path(), QByteArray(page).replace("%1", "First"));
    QVERIFY(!WriteFile(second.path(), QByteArray(page).replace("%1", "Second")).isEmpty());
    SetHelpSearchFolders({empty.path(), first.path(), second.path()});
    HelpContents(Desktop, nullptr);
    QCOMPARE(THelpViewer::Current()->FileName(), firstFile);
    QCOMPARE(THelpViewer::Current()->windowTitle(), QStringLiteral("First - Contents"));
}

void TestHelp::defaultSearchIsExecutableThenInstalledThenCurrentFolder()
{
    // Installed folders of the test's own, so that an installed game is not found.
    QTemporaryDir installed, current;
    QVERIFY(installed.isValid() && current.isValid());
    SetHelpSearchFolders({});
    SetInstalledHelpFolders({installed.path()});
    const QStringList expected{QCoreApplication::applicationDirPath(), installed.path(),
                               QDir::currentPath()};
    QCOMPARE(HelpSearchFolders(), expected);

    // The current folder is the one of the moment of the request.
    QFile source(SourceHelpFile);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray help = source.readAll();
    const QString copy = WriteFile(current.path(), help);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    HelpTopic(Desktop, nullptr, 5);
    QCOMPARE(QFileInfo(THelpViewer::Current()->FileName()), QFileInfo(copy));
    QCOMPARE(THelpViewer::Current()->windowTitle(), QStringLiteral("Pipstack Help - Commands"));

    // An installed file comes before the current folder's.
    const QString installedCopy = WriteFile(installed.path(), help);
    HelpTopic(Desktop, nullptr, 5);
    QDir::setCurrent(before);
    QCOMPARE(QFileInfo(THelpViewer::Current()->FileName()), QFileInfo(installedCopy));
}

void TestHelp::startUpSearchesTheInstalledFolders()
{
    SetHelpSearchFolders({});
    UseInstalledHelpFolders();
    const QDir executable(QCoreApplication::applicationDirPath());
    const QStringList expected{
        executable.path(),
        QDir::cleanPath(executable.absoluteFilePath(QStringLiteral(PIPSTACK_HELP_RELATIVE_DIR))),
        QStringLiteral(PIPSTACK_HELP_DIR), QDir::currentPath()};
    QCOMPARE(HelpSearchFolders(), expected);
    // A help request keeps them.
    HelpContents(Desktop, nullptr);
    QCOMPARE(HelpSearchFolders(), expected);
}

void TestHelp::helpFileHasEveryTopicWithItsHeading_data()
{
    QTest::addColumn<QString>("Anchor");
    QTest::addColumn<QString>("Heading");
    QTest::newRow("contents") << "contents"
                              << "Contents";
    QTest::newRow("1") << "topic1"
                       << "The main window";
    QTest::newRow("2") << "topic2"
                       << "How to play";
    QTest::newRow("3") << "topic3"
                       << "Rules";
    QTest::newRow("5") << "topic5"
                       << "Commands";
}

void TestHelp::helpFileHasEveryTopicWithItsHeading()
{
    QFETCH(QString, Anchor);
    QFETCH(QString, Heading);
    QFile file(SourceHelpFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    QCOMPARE(document.metaInformation(QTextDocument::DocumentTitle),
             QStringLiteral("Pipstack Help"));
    QCOMPARE(BlockWithAnchor(document, Anchor).text(), Heading);
    // Every topic is reachable from the contents.
    if (Anchor != QLatin1String("contents"))
        QVERIFY(TopicText(document, QStringLiteral("contents")).contains(Heading));
}

void TestHelp::commandsTopicNamesEveryCommandAndKey_data()
{
    QTest::addColumn<QString>("Name");
    for (const char* name : {"New",
                             "Deal by number...",
                             "Again",
                             "Undo",
                             "Records...",
                             "Statistics...",
                             "Winnable deals only",
                             "Exit",
                             "Index",
                             "How to play",
                             "Rules",
                             "Commands",
                             "About...",
                             "F1",
                             "F2",
                             "Left arrow",
                             "Right arrow",
                             "Enter",
                             "Space",
                             "Backspace",
                             "Alt+G",
                             "Alt+H"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestHelp::commandsTopicNamesEveryCommandAndKey()
{
    QFETCH(QString, Name);
    const QStringList lines = TopicLines(QStringLiteral("topic5"));
    // Named in a table's first column, where the command or key is looked up.
    QVERIFY2(lines.contains(Name), qPrintable(Name));
}

void TestHelp::rulesTopicCoversItsSubjects_data()
{
    QTest::addColumn<QString>("Subject");
    for (const char* subject :
         {"Placement rules", "Reserve cells", "Steps", "Undo", "The records table"})
        QTest::newRow(subject) << QString::fromLatin1(subject);
}

void TestHelp::rulesTopicCoversItsSubjects()
{
    QFETCH(QString, Subject);
    const QStringList lines = TopicLines(QStringLiteral("topic3"));
    QVERIFY2(lines.contains(Subject), qPrintable(Subject));
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file and uses Q_OBJECT, so its generated code is included after it.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
