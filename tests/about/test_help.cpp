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
        Help = [this](QWidget* Owner, const QString& File, THelpCommand Command, int Data) {
            ::WinHelp(*this, Owner, File, Command, Data);
        };
    }
} Desktop;

namespace {

const QString SourceHelpFolder = QStringLiteral(PIPSTACK_HELP_SOURCE_DIR);
const QString SourceHelpFile = SourceHelpFolder + QStringLiteral("/pipstk.hlp");

using THelpRequest = std::function<void(QWidget*)>;

int ViewerWindowCount()
{
    int Count = 0;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (qobject_cast<THelpViewer*>(Window) && Window->isVisible()) ++Count;
    return Count;
}

QTextBlock BlockWithAnchor(const QTextDocument& Document, const QString& Anchor)
{
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            if (It.fragment().charFormat().anchorNames().contains(Anchor)) return Block;
    return {};
}

// The text of the topic from its heading up to the next topic's heading.
QString TopicText(const QTextDocument& Document, const QString& Anchor)
{
    const QStringList Anchors{"contents", "topic1", "topic2", "topic3", "topic5"};
    QString Text;
    bool Inside = false;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            for (const QString& Name : It.fragment().charFormat().anchorNames())
                if (Anchors.contains(Name)) Inside = Name == Anchor;
        if (Inside) Text += Block.text() + QLatin1Char('\n');
    }
    return Text;
}

// The lines of a topic of the real help file, as the viewer shows them.
QStringList TopicLines(const QString& Anchor)
{
    QFile File(SourceHelpFile);
    if (!File.open(QIODevice::ReadOnly)) return {};
    QTextDocument Document;
    Document.setHtml(QString::fromUtf8(File.readAll()));
    return TopicText(Document, Anchor).split(QLatin1Char('\n'));
}

QString WriteFile(const QString& Folder, const QByteArray& Bytes)
{
    const QString Path = QDir(Folder).filePath(QStringLiteral("pipstk.hlp"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size()) return {};
    return Path;
}

// Should the game block on a pipe, this writes to it after a while, so that
// the open returns and the test fails rather than hangs.
class TPipeWatchdog {
  public:
    explicit TPipeWatchdog(const QString& Pipe)
        : Path(QFile::encodeName(Pipe)), Thread([this] {
              std::unique_lock<std::mutex> Lock(Mutex);
              if (Done.wait_for(Lock, std::chrono::seconds(20), [this] { return Finished; }))
                  return;
              Fired = true;
              // A reader waiting in open() counts as one, so this open succeeds at once.
              const int Handle = ::open(Path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (Handle >= 0) ::close(Handle);
          })
    {
    }
    ~TPipeWatchdog() { Stop(); }
    // Whether it had to step in.
    bool Stop()
    {
        {
            const std::lock_guard<std::mutex> Lock(Mutex);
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
    std::thread Thread;
};

QString MakePipe(const QString& Path)
{
    return ::mkfifo(QFile::encodeName(Path).constData(), 0666) == 0 ? Path : QString();
}

long PeakResidentKiB()
{
    rusage Usage{};
    ::getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

// A small help file of its own: the contents with the given body, a long
// filler, and topic 3.
QByteArray HelpPage(const QByteArray& Body)
{
    return "<html><head><title>Own</title></head><body><h1><a name=\"contents\">Contents</a></h1>" +
           Body + QByteArray("<p>filler</p>").repeated(200) +
           "<h1><a name=\"topic3\">Rules</a></h1><p>The rules.</p></body></html>";
}

// The peak of the resident memory so far, from the kernel's own count.
long long PeakResidentKiBOfProcess()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmHWM:")) return Line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The hostile file of a row, and what may stand beside it.
QString WriteHostileHelp(const QString& Kind, const QString& Above)
{
    const QDir Folder(Above + QStringLiteral("/help"));
    if (!QDir().mkpath(Folder.path())) return {};
    QByteArray Body;
    if (Kind == QLatin1String("pipe")) {
        if (MakePipe(Folder.filePath(QStringLiteral("pipe"))).isEmpty()) return {};
        Body = "<p><img src=\"" + QFile::encodeName(Folder.filePath("pipe")) + "\"></p>";
    } else if (Kind == QLatin1String("outside")) {
        QImage Picture(40, 30, QImage::Format_RGB32);
        Picture.fill(Qt::red);
        if (!Picture.save(QDir(Above).filePath(QStringLiteral("outside.png")))) return {};
        Body = "<p><img src=\"" + QFile::encodeName(Folder.filePath("../outside.png")) +
               "\"><img src=\"" + QFile::encodeName(Above) + "/outside.png\"></p>";
    } else if (Kind == QLatin1String("huge text")) {
        Body = QByteArray("<span style=\"font-size:1000px\">ab </span>").repeated(49000);
    } else if (Kind == QLatin1String("huge text in paragraphs")) {
        Body = QByteArray("<p style=\"font-size:1000px\">ab</p>").repeated(20000);
    } else if (Kind == QLatin1String("huge pictures")) {
        // 16 Mpx each, some 50 kB on disk.
        QImage Picture(4000, 4000, QImage::Format_RGB32);
        Picture.fill(Qt::darkCyan);
        if (!Picture.save(Folder.filePath(QStringLiteral("p0.png")))) return {};
        for (int I = 0; I < 60; ++I) {
            const QString Name = QStringLiteral("p%1.png").arg(I);
            if (I > 0 && !QFile::copy(Folder.filePath("p0.png"), Folder.filePath(Name))) return {};
            Body += "<img src=\"" + Name.toUtf8() + "\">";
        }
    } else if (Kind == QLatin1String("tall pictures")) {
        // Small each, and together taller than a layout can hold.
        QImage Picture(1, 20000, QImage::Format_RGB32);
        Picture.fill(Qt::darkCyan);
        for (int I = 0; I < 500; ++I)
            if (!Picture.save(Folder.filePath(QStringLiteral("t%1.png").arg(I)))) return {};
        for (int I = 0; I < 500; ++I)
            Body += "<p><img src=\"t" + QByteArray::number(I) + ".png\"></p>";
    }
    return WriteFile(Folder.path(), HelpPage(Body));
}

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

void TestHelp::init()
{
    SetHelpSearchFolders({SourceHelpFolder});
}

void TestHelp::cleanup()
{
    CloseViewer();
    SetHelpSearchFolders({});
}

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
    QPointer<THelpViewer> Viewer = THelpViewer::Current();
    QVERIFY(Viewer);
    HelpQuitIfUsed(Desktop);
    QVERIFY(!Viewer);
    QVERIFY(!THelpViewer::Current());
    QCOMPARE(ViewerWindowCount(), 0);
    HelpQuitIfUsed(Desktop); // nothing left to close
}

void TestHelp::helpRequestShowsItsTopicInTheViewer_data()
{
    QTest::addColumn<THelpRequest>("Request");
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

    QWidget Owner;
    Owner.show();
    // Start from another topic, so that the request has to move the viewer.
    HelpTopic(Desktop, &Owner, Topic == 5 ? 2 : 5);
    Request(&Owner);

    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer);
    QVERIFY(Viewer->isVisible());
    QVERIFY(Viewer->isWindow());
    QVERIFY(Viewer->parentWidget() == nullptr);
    QCOMPARE(QFileInfo(Viewer->FileName()), QFileInfo(SourceHelpFile));
    QVERIFY(Viewer->FileLoaded());
    QCOMPARE(Viewer->Topic(), Topic);
    QCOMPARE(Viewer->windowTitle(), Title);

    // The topic's heading is the first line in view.
    QTextBrowser* Browser = Viewer->Browser();
    const QTextBlock Heading = BlockWithAnchor(*Browser->document(), Anchor);
    QVERIFY(Heading.isValid());
    const QTextCursor Top = Browser->cursorForPosition(QPoint(10, 2));
    QCOMPARE(Top.block().text(), Heading.text());
}

void TestHelp::everyRequestGoesToTheOneViewer()
{
    HelpContents(Desktop, nullptr);
    QPointer<THelpViewer> First = THelpViewer::Current();
    for (int Context : {1, 2, 3, 5}) {
        HelpTopic(Desktop, nullptr, Context);
        QCOMPARE(THelpViewer::Current(), First.data());
        QCOMPARE(First->Topic(), Context);
    }
    HelpContents(Desktop, nullptr);
    QCOMPARE(THelpViewer::Current(), First.data());
    QCOMPARE(ViewerWindowCount(), 1);
}

void TestHelp::requestBringsAHiddenOrMinimisedViewerBack()
{
    HelpTopic(Desktop, nullptr, 2);
    THelpViewer* Viewer = THelpViewer::Current();
    Viewer->showMinimized();
    QVERIFY(Viewer->isMinimized());
    HelpTopic(Desktop, nullptr, 3);
    QCOMPARE(THelpViewer::Current(), Viewer);
    QVERIFY(!Viewer->isMinimized());
    QVERIFY(Viewer->isVisible());

    Viewer->hide();
    HelpContents(Desktop, nullptr);
    QCOMPARE(THelpViewer::Current(), Viewer);
    QVERIFY(Viewer->isVisible());
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Pipstack Help - Contents"));
}

void TestHelp::requestReturnsWithoutWaitingForTheViewer()
{
    QWidget Owner;
    Owner.show();
    HelpTopic(Desktop, &Owner, 2);
    // Back here with the viewer still open: nothing modal holds the game.
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer && Viewer->isVisible());
    QVERIFY(!Viewer->isModal());
    QCOMPARE(Viewer->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    // Closing the owner does not take the viewer with it, nor does the viewer keep the program
    // running.
    Owner.close();
    QVERIFY(THelpViewer::Current());
    QVERIFY(!Viewer->testAttribute(Qt::WA_QuitOnClose));
}

void TestHelp::followingALinkRetitlesTheViewer()
{
    HelpContents(Desktop, nullptr);
    THelpViewer* Viewer = THelpViewer::Current();
    Viewer->Browser()->setSource(QUrl(QStringLiteral("#topic3")));
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Pipstack Help - Rules"));
    const QTextCursor Top = Viewer->Browser()->cursorForPosition(QPoint(10, 2));
    QCOMPARE(Top.block().text(), QStringLiteral("Rules"));
}

void TestHelp::unknownTopicShowsTheFileFromItsStart()
{
    HelpTopic(Desktop, nullptr, 5);
    HelpTopic(Desktop, nullptr, 4);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer->FileLoaded());
    QCOMPARE(Viewer->Topic(), 4);
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Pipstack Help"));
    QCOMPARE(Viewer->Browser()->verticalScrollBar()->value(), 0);
}

void TestHelp::missingHelpFileIsReportedInTheViewer()
{
    QTemporaryDir Empty;
    QVERIFY(Empty.isValid());
    SetHelpSearchFolders({Empty.path()});
    HelpTopic(Desktop, nullptr, 2);

    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer);
    QVERIFY(Viewer->isVisible());
    QVERIFY(!Viewer->FileLoaded());
    QCOMPARE(Viewer->FileName(), QStringLiteral("pipstk.hlp"));
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Help"));
    const QString Shown = Viewer->Browser()->toPlainText();
    QVERIFY2(Shown.contains(QStringLiteral("pipstk.hlp was not found")), qPrintable(Shown));
    QVERIFY2(Shown.contains(Empty.path()), qPrintable(Shown));
}

void TestHelp::unreadableHelpFileIsReportedInTheViewer()
{
    // 50 MB (a hole, so it costs no disk) is no help file; it is not read.
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString Path = QDir(Folder.path()).filePath(QStringLiteral("pipstk.hlp"));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QVERIFY(File.resize(50 << 20));
    File.close();
    SetHelpSearchFolders({Folder.path()});
    const long Before = PeakResidentKiB();
    HelpContents(Desktop, nullptr);
    const long Grown = PeakResidentKiB() - Before;

    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer && Viewer->isVisible());
    QVERIFY(!Viewer->FileLoaded());
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Help"));
    const QString Shown = Viewer->Browser()->toPlainText();
    QVERIFY2(Shown.contains(QStringLiteral("could not be read: it is larger than 4 MB")),
             qPrintable(Shown));
    QVERIFY2(Shown.contains(Path), qPrintable(Shown));
    QVERIFY2(Grown < 32 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(Grown)));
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
    QTest::newRow("a link to a good file") << "link to file" << true;
    QTest::newRow("a link to the environment in /proc") << "link to /proc/self/environ" << false;
    QTest::newRow("a link to a file in /sys") << "link to /sys/kernel/address_bits" << false;
}

void TestHelp::onlyARegularFileCountsAsTheHelpFile()
{
    QFETCH(QString, First);
    QFETCH(bool, FirstWins);
    QTemporaryDir Place, Other;
    const QString Name = QDir(Place.path()).filePath(QStringLiteral("pipstk.hlp"));
    QFile Source(SourceHelpFile);
    QVERIFY(Source.open(QIODevice::ReadOnly));
    const QByteArray Good = Source.readAll();
    const QString Second = WriteFile(Other.path(), Good);
    const QString Pipe = MakePipe(QDir(Place.path()).filePath(QStringLiteral("pipe")));
    QVERIFY(!Pipe.isEmpty());
    const QByteArray Link = QFile::encodeName(Name);
    if (First == QLatin1String("pipe")) QVERIFY(QFile::rename(Pipe, Name));
    if (First == QLatin1String("link to pipe"))
        QCOMPARE(::symlink(QFile::encodeName(Pipe).constData(), Link.constData()), 0);
    if (First == QLatin1String("folder")) QVERIFY(QDir().mkdir(Name));
    if (First == QLatin1String("dangling")) QCOMPARE(::symlink("missing.hlp", Link.constData()), 0);
    if (First == QLatin1String("link to file"))
        QCOMPARE(::symlink(QFile::encodeName(Second).constData(), Link.constData()), 0);
    if (First.startsWith(QLatin1String("link to /"))) {
        const QByteArray Target = First.mid(8).toUtf8();
        if (!QFileInfo(QString::fromUtf8(Target)).isReadable())
            QSKIP("the kernel file is not there to be linked to");
        QCOMPARE(::symlink(Target.constData(), Link.constData()), 0);
    }
    SetHelpSearchFolders({Place.path(), Other.path()});

    TPipeWatchdog Watchdog(First == QLatin1String("pipe") ? Name : Pipe);
    HelpTopic(Desktop, nullptr, RulesHelpContext);
    QVERIFY2(!Watchdog.Stop(), "the viewer blocked opening a pipe");

    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer->FileLoaded());
    QCOMPARE(Viewer->FileName(), FirstWins ? Name : Second);
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Pipstack Help - Rules"));
    // Nothing of the game's own environment shows.
    QVERIFY(!Viewer->Browser()->toPlainText().contains(QStringLiteral("PATH=")));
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
    QTest::newRow("another file") << "file:///etc/hostname" << QString();
    QTest::newRow("ftp") << "ftp://example.org/file" << QString();
    QTest::newRow("smb") << "smb://server/share" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)" << QString();
}

void TestHelp::linksGoOnlyToTopicsAndTheDesktop()
{
    QFETCH(QString, Address);
    QFETCH(QString, Result);
    QTemporaryDir Folder;
    const QString Pipe = MakePipe(QDir(Folder.path()).filePath(QStringLiteral("pipe")));
    QVERIFY(!Pipe.isEmpty());
    QVERIFY(!WriteFile(Folder.path(),
                       HelpPage("<p><a href=\"" + Address.toUtf8() + "\">Follow this link</a></p>"))
                 .isEmpty());
    SetHelpSearchFolders({Folder.path()});
    Desktop.Opened.clear();
    HelpContents(Desktop, nullptr);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(QTest::qWaitForWindowExposed(Viewer));
    QTextBrowser* Browser = Viewer->Browser();
    const QString Before = Browser->toPlainText();

    // A real click on the link's words.
    QTextCursor Words = Browser->document()->find(QStringLiteral("Follow this link"));
    QVERIFY(!Words.isNull());
    Words.setPosition(Words.selectionStart() + 3);
    const QPoint At = Browser->cursorRect(Words).center();
    TPipeWatchdog Watchdog(Pipe);
    QTest::mouseClick(Browser->viewport(), Qt::LeftButton, {}, At);
    const bool Blocked = Watchdog.Stop();

    QVERIFY2(!Blocked, "the viewer blocked opening a pipe");
    QCOMPARE(Desktop.Opened,
             Result == QLatin1String("desktop") ? QStringList{Address} : QStringList());
    QVERIFY(Viewer->FileLoaded());
    QCOMPARE(Browser->toPlainText(), Before);
    QCOMPARE(Viewer->windowTitle(), Result == QLatin1String("topic")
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
    QTemporaryDir Above;
    const QDir Folder(Above.path() + QStringLiteral("/help"));
    QVERIFY(QDir().mkdir(Folder.path()));
    QImage Picture(40, 30, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    QVERIFY(Picture.save(Folder.filePath(QStringLiteral("picture.png"))));
    QVERIFY(Picture.save(QDir(Above.path()).filePath(QStringLiteral("outside.png"))));
    QVERIFY(Picture.save(QDir(Above.path()).filePath(QStringLiteral("current.png"))));
    const QString Current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Above.path()));
    const auto BackToCurrent = qScopeGuard([&] { QDir::setCurrent(Current); });
    QFile::copy(Folder.filePath(QStringLiteral("picture.png")), Folder.filePath("large.png"));
    QFile Large(Folder.filePath(QStringLiteral("large.png")));
    QVERIFY(Large.open(QIODevice::Append));
    Large.write(QByteArray(5 << 20, '\0'));
    Large.close();
    QCOMPARE(::symlink("/dev/zero", QFile::encodeName(Folder.filePath("zeros.png")).constData()),
             0);
    const QString Pipe = MakePipe(Folder.filePath(QStringLiteral("pipe.png")));
    QVERIFY(!Pipe.isEmpty());
    const QString Source =
        Address.contains(QLatin1String("%1")) ? Address.arg(Above.path()) : Address;
    QVERIFY(!WriteFile(Folder.path(), HelpPage("<p><img src=\"" + Source.toUtf8() + "\"></p>"))
                 .isEmpty());
    SetHelpSearchFolders({Folder.path()});

    const long Before = PeakResidentKiB();
    TPipeWatchdog Watchdog(Pipe);
    HelpContents(Desktop, nullptr);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(QTest::qWaitForWindowExposed(Viewer));
    const QImage Painted = Viewer->grab().toImage();
    const QVariant Resource =
        Viewer->Browser()->document()->resource(QTextDocument::ImageResource, QUrl(Source));
    const bool Blocked = Watchdog.Stop();
    const long Grown = PeakResidentKiB() - Before;

    QVERIFY2(!Blocked, "the viewer blocked opening a pipe");
    QVERIFY2(Grown < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(Grown)));
    QVERIFY(Viewer->FileLoaded());
    // A picture refused is one blank pixel, never one Qt looked for itself.
    const QImage Loaded = Resource.value<QPixmap>().toImage();
    QCOMPARE(Loaded.size(), Shown ? QSize(40, 30) : QSize(1, 1));
    if (!Shown) QCOMPARE(Loaded.pixelColor(0, 0).alpha(), 0);
    // The picture's red shows in the window exactly when it is loaded.
    int Red = 0;
    for (int Y = 0; Y < Painted.height(); ++Y)
        for (int X = 0; X < Painted.width(); ++X)
            Red += Painted.pixelColor(X, Y) == QColor(Qt::red);
    QCOMPARE(Red > 0, Shown);
}

void TestHelp::tooComplexHelpFileIsRefusedBeforeItIsLaidOut_data()
{
    // A help file of the test's own, and whether the viewer shows it.
    QTest::addColumn<QByteArray>("Body");
    QTest::addColumn<bool>("Shown");
    const auto Nested = [](const QByteArray& Open, const QByteArray& Close, int Depth) {
        return Open.repeated(Depth) + "x" + Close.repeated(Depth);
    };
    // Each of these hung or crashed the game's window.
    QTest::newRow("3,000 nested tables")
        << Nested("<table><tr><td>", "</td></tr></table>", 3000) << false;
    QTest::newRow("50 nested tables")
        << Nested("<table><tr><td>", "</td></tr></table>", 50) << false;
    QTest::newRow("a word of 4 MB") << QByteArray((4 << 20) - 4096, 'w') << false;
    QTest::newRow("200,000 nested divisions") << QByteArray("<div>").repeated(200000) << false;
    QTest::newRow("100,000 unclosed list items")
        << "<ul>" + QByteArray("<li>item").repeated(100000) << false;
    QByteArray Border = "<table border=\"2147483647\"><tr><td>cell</td></tr></table>";
    Border += QByteArray(172 - Border.size(), ' ');
    QTest::newRow("a table of 172 bytes with a border of 2147483647") << Border << false;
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
    QTest::newRow("5 nested tables") << Nested("<table><tr><td>", "</td></tr></table>", 5) << false;

    // What a help file may hold, the bounds not reached.
    QTest::newRow("4 nested tables") << Nested("<table><tr><td>", "</td></tr></table>", 4) << true;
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
    QTemporaryDir Folder;
    const QString Path = WriteFile(Folder.path(), HelpPage(Body));
    QVERIFY(!Path.isEmpty());
    SetHelpSearchFolders({Folder.path()});
    HelpTopic(Desktop, nullptr, RulesHelpContext);

    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer && Viewer->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Viewer));
    QCOMPARE(Viewer->FileLoaded(), Shown);
    const QString Text = Viewer->Browser()->toPlainText();
    if (Shown) {
        QCOMPARE(Viewer->windowTitle(), QStringLiteral("Own - Rules"));
        QVERIFY(Text.contains(QStringLiteral("The rules.")));
        return;
    }
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Help"));
    QVERIFY2(Text.contains(QStringLiteral("The help file is too complex to show.")),
             qPrintable(Text.left(300)));
    QVERIFY2(Text.contains(Path), qPrintable(Text.left(300)));
    QVERIFY(!Text.contains(QStringLiteral("The rules.")));
}

void TestHelp::layoutThatTakesTooLongIsRefused()
{
    QFile Source(SourceHelpFile);
    QVERIFY(Source.open(QIODevice::ReadOnly));
    const QString Html = QString::fromUtf8(Source.readAll());
    QCOMPARE(HelpTextProblem(Html), QString());
    // No layout takes no time at all; the shipped file takes far less than a minute.
    QTextDocument Slow, Quick;
    Slow.setHtml(Html);
    Quick.setHtml(Html);
    QVERIFY(!LaysOutWithin(Slow, 0));
    QVERIFY(LaysOutWithin(Quick, 60000));
    QVERIFY(Quick.documentLayout()->documentSize().height() > 0);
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
    constexpr int WatchdogMs = 45000;
    // The pictures' budget of 64 Mpx is 256 MiB decoded; a file beyond the
    // budget took 3.7 GiB.
    constexpr long long CeilingKiB = 640 * 1024;
    if (!qEnvironmentVariableIsSet("PIPSTACK_HOSTILE_HELP_CHILD")) {
        // Shown in a process of its own, which a hang or a flood of memory cannot take the test
        // with.
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("PIPSTACK_HOSTILE_HELP_CHILD"), QStringLiteral("1"));
        Child.setProcessEnvironment(Environment);
        Child.setProcessChannelMode(QProcess::MergedChannels);
#if !defined(__SANITIZE_ADDRESS__)
        Child.setChildProcessModifier([] {
            const rlimit Limit{rlim_t(4) << 30, rlim_t(4) << 30};
            ::setrlimit(RLIMIT_AS, &Limit);
        });
#endif
        Child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("hostileHelpFileShowsWithinBounds:") +
                     QString::fromUtf8(QTest::currentDataTag())});
        const bool Ended = Child.waitForFinished(WatchdogMs);
        if (!Ended) {
            Child.kill();
            Child.waitForFinished();
        }
        const QByteArray Said = Child.readAll();
        QVERIFY2(Ended,
                 qPrintable(QStringLiteral("no window within %1 s:\n").arg(WatchdogMs / 1000) +
                            QString::fromUtf8(Said.right(2000))));
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0,
                 Said.right(3000).constData());
        QVERIFY2(Said.contains("PASS   : TestHelp::hostileHelpFileShowsWithinBounds("),
                 Said.right(3000).constData());
        return;
    }

    QTemporaryDir Above;
    const QString Path = WriteHostileHelp(Kind, Above.path());
    QVERIFY(!Path.isEmpty());
    SetHelpSearchFolders({QFileInfo(Path).path()});
    const long long Before = PeakResidentKiBOfProcess();
    QVERIFY(Before > 0);
    HelpContents(Desktop, nullptr);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer && Viewer->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Viewer));
    // Shown and painted, and laid out in full at the width shown.
    const QImage Painted = Viewer->grab().toImage();
    QTextDocument* Document = Viewer->Browser()->document();
    QVERIFY(Document->documentLayout()->documentSize().height() > 0);
    const long long Grown = PeakResidentKiBOfProcess() - Before;
    QVERIFY2(Grown < CeilingKiB,
             qPrintable(QStringLiteral("peak grew by %1 MiB").arg(Grown / 1024)));

    QCOMPARE(Viewer->FileLoaded(), Shown);
    const QString Text = Viewer->Browser()->toPlainText();
    if (!Shown) {
        QVERIFY2(Text.contains(QStringLiteral("The help file is too complex to show.")),
                 qPrintable(Text.left(300)));
        return;
    }
    QVERIFY(Text.contains(QStringLiteral("The rules.")));
    int Whole = 0;
    for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next())
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            if (It.fragment().charFormat().isImageFormat()) {
                const QUrl Name(It.fragment().charFormat().toImageFormat().name());
                const QPixmap Picture =
                    Document->resource(QTextDocument::ImageResource, Name).value<QPixmap>();
                Whole += Picture.width() > 1;
            }
    QCOMPARE(Whole, Pictures);
    // Nothing outside the help folder shows: not the red picture.
    int Red = 0;
    for (int Y = 0; Y < Painted.height(); ++Y)
        for (int X = 0; X < Painted.width(); ++X)
            Red += Painted.pixelColor(X, Y) == QColor(Qt::red);
    QCOMPARE(Red, 0);
}

void TestHelp::picturesInAHeadingStayOutOfTheTitle_data()
{
    QTest::addColumn<QByteArray>("Heading");
    QTest::addColumn<QString>("Title");
    QTest::newRow("a picture before the words")
        << QByteArray("<img src=\"picture.png\"> The <img src=\"picture.png\">topic")
        << "Own - The topic";
    QTest::newRow("a picture alone") << QByteArray("&nbsp;<img src=\"picture.png\">") << "Own";
}

void TestHelp::picturesInAHeadingStayOutOfTheTitle()
{
    QFETCH(QByteArray, Heading);
    QFETCH(QString, Title);
    QTemporaryDir Folder;
    QImage Picture(12, 12, QImage::Format_RGB32);
    Picture.fill(Qt::blue);
    QVERIFY(Picture.save(QDir(Folder.path()).filePath(QStringLiteral("picture.png"))));
    QVERIFY(!WriteFile(Folder.path(), HelpPage("<h2><a name=\"topic5\">" + Heading + "</a></h2>"))
                 .isEmpty());
    SetHelpSearchFolders({Folder.path()});
    HelpTopic(Desktop, nullptr, CommandsHelpContext);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer->FileLoaded());
    QCOMPARE(Viewer->windowTitle(), Title);
    QVERIFY(!Viewer->windowTitle().contains(QChar::ObjectReplacementCharacter));
    // The view still goes to the topic: its heading is the first line in view.
    const QTextBlock Block = BlockWithAnchor(*Viewer->Browser()->document(), "topic5");
    QVERIFY(Block.isValid());
    QVERIFY(Viewer->Browser()->verticalScrollBar()->value() > 0);
}

void TestHelp::withAScreenReaderTheTextIsWalkedByKeyboard()
{
    QTemporaryDir Folder;
    QVERIFY(!WriteFile(Folder.path(), HelpPage("<p>First line of the contents.</p>"
                                               "<p>See <a href=\"#topic3\">the rules</a> and "
                                               "<a href=\"https://example.org/\">the web</a>.</p>"))
                 .isEmpty());
    SetHelpSearchFolders({Folder.path()});
    TScreenReader Reader;
    HelpContents(Desktop, nullptr);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer->FileLoaded());
    Viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Viewer));
    QTextBrowser* Browser = Viewer->Browser();
    QCOMPARE(QApplication::focusWidget(), Browser);
    QVERIFY(Browser->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QAccessibleInterface* Text = QAccessible::queryAccessibleInterface(Browser);
    QVERIFY(Text && Text->textInterface());
    QCOMPARE(Text->text(QAccessible::Name), QStringLiteral("Help text"));
    QVERIFY(Text->state().focused);

    // Down moves a caret the reader follows, a line at a time.
    const int Start = Text->textInterface()->cursorPosition();
    TScreenReader::Forget();
    KeyIn(*Viewer, Qt::Key_Down);
    const int Next = Text->textInterface()->cursorPosition();
    QVERIFY2(Next > Start, qPrintable(QStringLiteral("%1 -> %2").arg(Start).arg(Next)));
    QVERIFY(TScreenReader::Got(QAccessible::TextCaretMoved, Browser));
    int LineStart = 0, LineEnd = 0;
    const QString Line =
        Text->textInterface()->textAtOffset(Next, QAccessible::LineBoundary, &LineStart, &LineEnd);
    QCOMPARE(Line.trimmed(), QStringLiteral("First line of the contents."));

    // Tab reaches the first link: it is selected, and the reader told so.
    TScreenReader::Forget();
    KeyIn(*Viewer, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Browser);
    QCOMPARE(Text->textInterface()->selectionCount(), 1);
    int From = 0, To = 0;
    Text->textInterface()->selection(0, &From, &To);
    QCOMPARE(Text->textInterface()->text(From, To), QStringLiteral("the rules"));
    QVERIFY(TScreenReader::Got(QAccessible::TextSelectionChanged, Browser));
    // Enter follows it.
    KeyIn(*Viewer, Qt::Key_Return);
    QCOMPARE(Viewer->windowTitle(), QStringLiteral("Own - Rules"));
    QVERIFY(Desktop.Opened.isEmpty());
}

void TestHelp::withoutAScreenReaderTheKeysScrollAsBefore()
{
    HelpContents(Desktop, nullptr);
    THelpViewer* Viewer = THelpViewer::Current();
    QCOMPARE(Viewer->Browser()->textInteractionFlags(), Qt::TextBrowserInteraction);
    {
        // A reader that comes and goes while the viewer is open.
        TScreenReader Reader;
        QVERIFY(Viewer->Browser()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }
    QCOMPARE(Viewer->Browser()->textInteractionFlags(), Qt::TextBrowserInteraction);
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
    THelpViewer* Shown = THelpViewer::Current();
    QVERIFY(Shown);
    const QPointer<THelpViewer> Viewer = Shown;
    QVERIFY(QTest::qWaitForWindowActive(Shown));
    // The button is shown in the window, whatever the window's frame.
    auto* Close = Shown->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    QVERIFY(Close);
    QCOMPARE(Close->text(), QStringLiteral("Close"));
    QVERIFY(Close->isVisible());
    QVERIFY(Shown->rect().contains(QRect(Close->mapTo(Shown, QPoint(0, 0)), Close->size())));
    // Input as the window system delivers it, to the window with the focus.
    if (ByKey)
        KeyIn(*Shown, Qt::Key_Escape);
    else
        ClickOn(Close);
    QTRY_VERIFY(Viewer.isNull());
    QVERIFY(!THelpViewer::Current());
    QCOMPARE(ViewerWindowCount(), 0);
    // A later request opens it afresh.
    HelpContents(Desktop, nullptr);
    QVERIFY(THelpViewer::Current() && THelpViewer::Current()->isVisible());
}

void TestHelp::viewerRecoversOnceTheFileIsThere()
{
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    SetHelpSearchFolders({Folder.path()});
    HelpTopic(Desktop, nullptr, 3);
    QVERIFY(!THelpViewer::Current()->FileLoaded());

    QFile Source(SourceHelpFile);
    QVERIFY(Source.open(QIODevice::ReadOnly));
    QVERIFY(!WriteFile(Folder.path(), Source.readAll()).isEmpty());
    HelpTopic(Desktop, nullptr, 3);
    QVERIFY(THelpViewer::Current()->FileLoaded());
    QCOMPARE(THelpViewer::Current()->windowTitle(), QStringLiteral("Pipstack Help - Rules"));
}

void TestHelp::firstFolderHoldingTheFileWins()
{
    QTemporaryDir Empty, First, Second;
    const QByteArray Page = "<html><head><title>%1</title></head><body>"
                            "<h1><a name=\"contents\">Contents</a></h1></body></html>";
    const QString FirstFile = WriteFile(First.path(), QByteArray(Page).replace("%1", "First"));
    QVERIFY(!WriteFile(Second.path(), QByteArray(Page).replace("%1", "Second")).isEmpty());
    SetHelpSearchFolders({Empty.path(), First.path(), Second.path()});
    HelpContents(Desktop, nullptr);
    QCOMPARE(THelpViewer::Current()->FileName(), FirstFile);
    QCOMPARE(THelpViewer::Current()->windowTitle(), QStringLiteral("First - Contents"));
}

void TestHelp::defaultSearchIsExecutableThenInstalledThenCurrentFolder()
{
    // Installed folders of the test's own, so that an installed game is not found.
    QTemporaryDir Installed, Current;
    QVERIFY(Installed.isValid() && Current.isValid());
    SetHelpSearchFolders({});
    SetInstalledHelpFolders({Installed.path()});
    const QStringList Expected{QCoreApplication::applicationDirPath(), Installed.path(),
                               QDir::currentPath()};
    QCOMPARE(HelpSearchFolders(), Expected);

    // The current folder is the one of the moment of the request.
    QFile Source(SourceHelpFile);
    QVERIFY(Source.open(QIODevice::ReadOnly));
    const QByteArray Help = Source.readAll();
    const QString Copy = WriteFile(Current.path(), Help);
    const QString Before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Current.path()));
    HelpTopic(Desktop, nullptr, 5);
    QCOMPARE(QFileInfo(THelpViewer::Current()->FileName()), QFileInfo(Copy));
    QCOMPARE(THelpViewer::Current()->windowTitle(), QStringLiteral("Pipstack Help - Commands"));

    // An installed file comes before the current folder's.
    const QString InstalledCopy = WriteFile(Installed.path(), Help);
    HelpTopic(Desktop, nullptr, 5);
    QDir::setCurrent(Before);
    QCOMPARE(QFileInfo(THelpViewer::Current()->FileName()), QFileInfo(InstalledCopy));
}

void TestHelp::startUpSearchesTheInstalledFolders()
{
    SetHelpSearchFolders({});
    UseInstalledHelpFolders();
    const QDir Executable(QCoreApplication::applicationDirPath());
    const QStringList Expected{
        Executable.path(),
        QDir::cleanPath(Executable.absoluteFilePath(QStringLiteral(PIPSTACK_HELP_RELATIVE_DIR))),
        QStringLiteral(PIPSTACK_HELP_DIR), QDir::currentPath()};
    QCOMPARE(HelpSearchFolders(), Expected);
    // A help request keeps them.
    HelpContents(Desktop, nullptr);
    QCOMPARE(HelpSearchFolders(), Expected);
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
    QFile File(SourceHelpFile);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QTextDocument Document;
    Document.setHtml(QString::fromUtf8(File.readAll()));
    QCOMPARE(Document.metaInformation(QTextDocument::DocumentTitle),
             QStringLiteral("Pipstack Help"));
    QCOMPARE(BlockWithAnchor(Document, Anchor).text(), Heading);
    // Every topic is reachable from the contents.
    if (Anchor != QLatin1String("contents"))
        QVERIFY(TopicText(Document, QStringLiteral("contents")).contains(Heading));
}

void TestHelp::commandsTopicNamesEveryCommandAndKey_data()
{
    QTest::addColumn<QString>("Name");
    for (const char* Name : {"New",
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
        QTest::newRow(Name) << QString::fromLatin1(Name);
}

void TestHelp::commandsTopicNamesEveryCommandAndKey()
{
    QFETCH(QString, Name);
    const QStringList Lines = TopicLines(QStringLiteral("topic5"));
    // Named in a table's first column, where the command or key is looked up.
    QVERIFY2(Lines.contains(Name), qPrintable(Name));
}

void TestHelp::rulesTopicCoversItsSubjects_data()
{
    QTest::addColumn<QString>("Subject");
    for (const char* Subject :
         {"Placement rules", "Reserve cells", "Steps", "Undo", "The records table"})
        QTest::newRow(Subject) << QString::fromLatin1(Subject);
}

void TestHelp::rulesTopicCoversItsSubjects()
{
    QFETCH(QString, Subject);
    const QStringList Lines = TopicLines(QStringLiteral("topic3"));
    QVERIFY2(Lines.contains(Subject), qPrintable(Subject));
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
