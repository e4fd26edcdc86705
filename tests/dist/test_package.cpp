/*
 * Checks the built Debian package from the outside: its control fields, the files it unpacks to
 * and the installed game, run on a virtual X screen. The static checks read the one .deb through
 * dpkg-deb, or the tree unpacked beside it. The tests that run the game take the program from the
 * menu entry, start it in a temporary home folder and poll screenshots until the start picture
 * shows. Each of those has a desktop and a home folder of its own.
 */
#include "InstalledTree.h"
#include "TDesktop.h"

#include "Layout.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString PackageDir = QStringLiteral(PIPSTACK_PACKAGE_DIR);
// Needs its leading slash: InRoot puts it straight after the root folder, with no separator of its
// own.
const QString Prefix = QStringLiteral(PIPSTACK_INSTALL_PREFIX);

// The full path of the package, or an empty string when the folder holds none or more than one, so
// a leftover second package is never picked by chance.
QString PackageFile()
{
    const QStringList debs = QDir(PackageDir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return debs.size() == 1 ? QDir(PackageDir).filePath(debs.first()) : QString();
}

// The package unpacked into a root of its own, nothing else in it.
QString Root()
{
    return PackageDir + QStringLiteral("/root");
}

QString InRoot(const QString& RootDir, const QString& Relative)
{
    return RootDir + Prefix + QLatin1Char('/') + Relative;
}

QString Field(const QString& Name)
{
    return Output(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), PackageFile(), Name})
        .trimmed();
}

// The program the menu entry starts, as the desktop finds it on the path.
QString MenuProgram(const QString& RootDir)
{
    // Exec is looked up in the folder of the installed binary, which stands for the search path.
    // It has to be a bare name: filePath returns an absolute path unchanged, and that would start
    // a program outside RootDir.
    const QString exec =
        DesktopEntryKeys(InRoot(RootDir, Installed::DesktopEntry)).value(QStringLiteral("Exec"));
    return QDir(InRoot(RootDir, QFileInfo(Installed::Binary).path())).filePath(exec);
}

// Starts the installed game as the menu entry does, in the home folder, and
// waits for the start picture.
bool StartFromTheMenu(TDesktop& Desktop, const QString& RootDir, const QString& Home,
                      TGameWindow& Window)
{
    if (!Desktop.StartGame(MenuProgram(RootDir), Home, {QStringLiteral("HOME=") + Home}))
        return false;
    return Desktop.WaitFor(
        [&](const QImage& s) {
            // Set on every screenshot, so after a failed wait the caller's Window holds the last
            // look. ReadCells needs the client origin, hence the test of Valid before it.
            Window = FindGameWindow(s);
            return Window.Valid() && ReadCells(s, Window) == HomeCells();
        },
        WaitLimitMs);
}

// The first screen pixel of the doubled game window that is not the pixel at
// half its client coordinates in the single-size window, where that window's
// picture is flat (the pixel and its eight neighbours alike): the edges of
// lines, discs and letters are drawn at the screen's pixels, not enlarged.
// Empty when none; Uneven counts the 2 x 2 blocks of one colour's edges that
// are not one colour, which an enlarged picture never has.
QString FirstUndoubledPixel(const QImage& Doubled, const TGameWindow& DoubledWindow,
                            const QImage& Single, const TGameWindow& SingleWindow, int& Uneven)
{
    // Without a window manager the single-size window covers 650 x 440 at the top-left.
    const QSize singleClient(650, 440 - SingleWindow.ClientOrigin.y());
    // Sizes in doubled pixels, cut off where the screen ends. With a client origin at y = 20 the
    // single-size client is 650 x 420, so at most 1300 x 840 pixels are compared.
    const int width = std::min(Doubled.width(), 2 * singleClient.width());
    const int height =
        std::min(Doubled.height() - DoubledWindow.ClientOrigin.y(), 2 * singleClient.height());
    // Starts again on each call, because the caller polls with one variable. On an early return it
    // covers only the blocks met so far.
    Uneven = 0;
    // The margin of two keeps the neighbour reads inside the single-size client: x = 2 reads
    // columns 0 to 2, and with a width of 1300 the last x, 1297, reads columns 647 to 649.
    for (int y = 2; y < height - 2; ++y) {
        for (int x = 2; x < width - 2; ++x) {
            const QRgb single = ClientPixel(Single, SingleWindow, x / 2, y / 2);
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx)
                    flat = ClientPixel(Single, SingleWindow, x / 2 + dx, y / 2 + dy) == single;
            const QRgb doubled = ClientPixel(Doubled, DoubledWindow, x, y);
            if (!flat) {
                // Each block is judged once, from its even top-left pixel: (10, 6) stands for (11,
                // 6), (10, 7) and (11, 7) too.
                if (x % 2 == 0 && y % 2 == 0 &&
                    (ClientPixel(Doubled, DoubledWindow, x + 1, y) != doubled ||
                     ClientPixel(Doubled, DoubledWindow, x, y + 1) != doubled ||
                     ClientPixel(Doubled, DoubledWindow, x + 1, y + 1) != doubled))
                    ++Uneven;
                continue;
            }
            if (doubled != single)
                return QStringLiteral("client (%1, %2): %3, single-size %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(doubled).name(), QColor(single).name());
        }
    }
    return {};
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void dependsOnTheLibrariesOfTheBinaryAndOnTheFonts();
    void holdsEveryInstalledFile_data();
    void holdsEveryInstalledFile();
    void installsTheProgramInTheGamesFolder();
    void carriesTheLicenceInTheDebianCopyrightFormat();
    void theChangelogGivesThePackageVersion();
    void installedGameOpensAtTheStartPictureInTheHomeFolder();
    void installedGameReadsTheHelpFileFromItsInstalledPlace();
    void installedGameDrawsAtTheScreensPixelsAtScaleFactorTwo();
};

// When this fails QTest runs none of the tests, so they can take one package and an unpacked tree
// for granted.
void TestPackage::initTestCase()
{
    QVERIFY2(!PackageFile().isEmpty(), qPrintable(QStringLiteral("no package in ") + PackageDir));
    QVERIFY(QFileInfo(Root()).isDir());
}

void TestPackage::dependsOnTheLibrariesOfTheBinaryAndOnTheFonts()
{
    QCOMPARE(Field(QStringLiteral("Package")), QStringLiteral("pipstack"));
    QCOMPARE(Field(QStringLiteral("Version")), QStringLiteral(PIPSTACK_VERSION));
    QCOMPARE(Field(QStringLiteral("Section")), QStringLiteral("games"));
    QCOMPARE(Field(QStringLiteral("Architecture")),
             Output(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).trimmed());
    QMap<QString, QString> depends;
    // An item such as "libc6 (>= 2.34)" is cut at its first space into the name and the condition;
    // one without a version gets an empty condition.
    for (const QString& item : Field(QStringLiteral("Depends")).split(QLatin1Char(','))) {
        const QString dependency = item.trimmed();
        const qsizetype space = dependency.indexOf(QLatin1Char(' '));
        // Without a space the index is -1, and left(-1) gives the whole string. The condition
        // needs its own case, since mid(0) would return the name.
        depends.insert(dependency.left(space), space < 0 ? QString() : dependency.mid(space + 1));
    }
    QVERIFY2(depends.contains(QStringLiteral("fonts-liberation2")),
             qPrintable(depends.keys().join(QLatin1Char(' '))));
    // Computed from the binary: each library the game links, with the lowest
    // version that has every symbol it uses.
    const QRegularExpression atLeast(QStringLiteral("^\\(>= [0-9][^)]*\\)$"));
    for (const char* library :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6"}) {
        const QString name = QString::fromLatin1(library);
        QVERIFY2(depends.contains(name), qPrintable(name));
        // The pattern accepts (>= 6.4.2) but neither (= 6.4.2) nor an empty string, so a library
        // listed without a lowest version fails.
        QVERIFY2(atLeast.match(depends.value(name)).hasMatch(),
                 qPrintable(name + QLatin1Char(' ') + depends.value(name)));
    }
}

// One row per file, named after it, so one missing file does not keep the others from being
// checked.
void TestPackage::holdsEveryInstalledFile_data()
{
    QTest::addColumn<QString>("file");
    for (const QString& file : Installed::Files())
        QTest::newRow(qPrintable(file)) << file;
}

void TestPackage::holdsEveryInstalledFile()
{
    QFETCH(QString, file);
    const QFileInfo info(InRoot(Root(), file));
    QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
}

// The paths are written out rather than built by InRoot, so a changed prefix or program folder is
// noticed here.
void TestPackage::installsTheProgramInTheGamesFolder()
{
    QVERIFY(QFileInfo(Root() + QStringLiteral("/usr/games/pipstack")).isExecutable());
    QVERIFY(!QFileInfo::exists(Root() + QStringLiteral("/usr/bin/pipstack")));
}

void TestPackage::carriesTheLicenceInTheDebianCopyrightFormat()
{
    QFile file(InRoot(Root(), Installed::Copyright));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString copyright = QString::fromUtf8(file.readAll());
    QVERIFY2(copyright.startsWith(QStringLiteral(
                 "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")),
             qPrintable(copyright));
    QVERIFY(copyright.contains(QStringLiteral("\nFiles: *\nCopyright: 2026 The Pipstack authors\n"
                                              "License: Expat\n")));
    // The licence text is the one of LICENSE, each line indented, empty lines a full stop.
    QFile license(QStringLiteral(PIPSTACK_SOURCE_DIR "/LICENSE"));
    QVERIFY(license.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(license.readAll()).split(QLatin1Char('\n'));
    // indexOf with a regular expression wants a line that matches as a whole, hence the closing
    // wildcard. The check below also wants at least one line before the licence text.
    const qsizetype permission = lines.indexOf(QRegularExpression(QStringLiteral("Permission .*")));
    QVERIFY(permission > 0);
    QString text;
    // In this format an unindented line starts a new field and an empty one ends the paragraph, so
    // neither may appear inside the text.
    for (qsizetype i = permission; i < lines.size(); ++i)
        text += lines[i].isEmpty() ? QStringLiteral(" .\n") : QLatin1Char(' ') + lines[i] + '\n';
    // The newline at the end of LICENSE leaves an empty last piece after the split, which has
    // become a full stop line here. Each pass removes one: space, full stop, newline.
    while (text.endsWith(QStringLiteral(" .\n")))
        text.chop(3);
    QVERIFY2(copyright.endsWith(QStringLiteral("\nLicense: Expat\n") + text),
             qPrintable(copyright));
}

void TestPackage::theChangelogGivesThePackageVersion()
{
    const QString changelog = Output(QStringLiteral("gzip"),
                                     {QStringLiteral("-dc"), InRoot(Root(), Installed::Changelog)});
    QVERIFY2(changelog.startsWith(
                 QStringLiteral("pipstack (%1) ").arg(Field(QStringLiteral("Version")))),
             qPrintable(changelog.section(QLatin1Char('\n'), 0, 0)));
    QFile source(QStringLiteral(PIPSTACK_SOURCE_DIR "/CHANGELOG"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The whole text is compared, so an excerpt with the right first line does not pass.
    QCOMPARE(changelog, QString::fromUtf8(source.readAll()));
}

void TestPackage::installedGameOpensAtTheStartPictureInTheHomeFolder()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QTemporaryDir home;
    TGameWindow window;
    QVERIFY(StartFromTheMenu(desktop, Root(), home.path(), window));
    // The records table is written at start-up, into the home folder and nowhere else.
    const QString records = QDir(home.path()).filePath(QStringLiteral("pipstk.rdt"));
    // Waits for the full size, as the file can be seen before it is completely written. QFileInfo
    // caches what it read, so each poll makes a new one.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(records).size() == 160; }, WaitLimitMs));
    QVERIFY(
        !QFileInfo(InRoot(Root(), Installed::Binary)).dir().exists(QStringLiteral("pipstk.rdt")));
    // The desktop ties the window to its menu entry, and so to its icon, by the window class.
    const QString windowId = Output(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("^Pipstack$")},
                                    desktop.Environment())
                                 .section(QLatin1Char('\n'), 0, 0);
    QVERIFY(!windowId.isEmpty());
    const QString wmClass = Output(QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), windowId, QStringLiteral("WM_CLASS")},
                                   desktop.Environment());
    const QString startupClass = DesktopEntryKeys(InRoot(Root(), Installed::DesktopEntry))
                                     .value(QStringLiteral("StartupWMClass"));
    // Ruled out first, as a missing key would make the next check look for an empty class name.
    QVERIFY(!startupClass.isEmpty());
    // WM_CLASS holds the instance name and then the class, as in "pipstack", "Pipstack"; matching
    // the end with its comma compares the second alone.
    QVERIFY2(wmClass.trimmed().endsWith(QStringLiteral(", \"%1\"").arg(startupClass)),
             qPrintable(wmClass));
}

void TestPackage::installedGameReadsTheHelpFileFromItsInstalledPlace()
{
    // A root of this test's own, moved away from the one the package was
    // unpacked into, with a help file that tells itself apart from any other
    // copy on this machine.
    QTemporaryDir moved;
    // The closing /. copies what is in root, hidden files included, instead of making a folder
    // named root; -a keeps the execute permission the game needs.
    QVERIFY(QProcess::execute(
                QStringLiteral("cp"),
                {QStringLiteral("-a"), Root() + QStringLiteral("/."), moved.path()}) == 0);
    const QString help = InRoot(moved.path(), Installed::HelpFile);
    QFile file(help);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // open refuses a file that is still open, so it is closed between reading and rewriting.
    file.close();
    const QByteArray title = "<title>Pipstack Help</title>";
    // If the title ever changes, the replacement below would do nothing and the test would fail
    // only later, at the window search.
    QVERIFY(text.contains(title));
    text.replace(title, "<title>Pipstack Help as installed</title>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(text) == text.size());
    file.close();

    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QTemporaryDir home;
    TGameWindow window;
    QVERIFY(StartFromTheMenu(desktop, moved.path(), home.path(), window));
    // No window manager hands out the focus here, so where the pointer rests can decide which
    // window gets the key.
    desktop.Run({QStringLiteral("mousemove"), QString::number(window.ClientOrigin.x() + 300),
                 QString::number(window.ClientOrigin.y() + 380)});
    desktop.Key(QStringLiteral("F1"));
    const QStringList search{QStringLiteral("search"), QStringLiteral("--name"),
                             QStringLiteral("^Pipstack Help as installed - The main window")};
    // xdotool search ends with status 0 only when a window matches, and Run passes that on; each
    // poll searches anew.
    const bool found = QTest::qWaitFor([&] { return desktop.Run(search); }, WaitLimitMs);
    const QString shown =
        Output(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Help"),
                QStringLiteral("getwindowname"), QStringLiteral("%@")},
               desktop.Environment())
            .trimmed();
    QVERIFY2(found, qPrintable(QStringLiteral("the help viewer shows \"%1\", not the help file "
                                              "installed with the game at %2")
                                   .arg(shown, help)));
}

void TestPackage::installedGameDrawsAtTheScreensPixelsAtScaleFactorTwo()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QTemporaryDir home;
    TGameWindow single;
    QVERIFY(StartFromTheMenu(desktop, Root(), home.path(), single));
    // The reference picture has to be taken while the single-size game still runs, as StopGame
    // takes its window away.
    const QImage singleScreen = desktop.Screenshot();
    desktop.StopGame();

    QVERIFY(desktop.StartGame(
        MenuProgram(Root()), home.path(),
        {QStringLiteral("HOME=") + home.path(), QStringLiteral("QT_SCALE_FACTOR=2")}));
    QString undoubled;
    int uneven = 0;
    // Matching flat places alone would also fit a picture enlarged pixel by pixel, for which
    // uneven stays 0; the count above 1000 rules that out.
    const bool crisp = desktop.WaitFor(
        [&](const QImage& s) {
            const TGameWindow doubled = FindGameWindow(s);
            undoubled = doubled.Valid()
                            ? FirstUndoubledPixel(s, doubled, singleScreen, single, uneven)
                            : QStringLiteral("no game window on screen");
            // The menu bar is drawn larger too: the client area starts lower.
            return undoubled.isEmpty() && uneven > 1000 &&
                   doubled.ClientOrigin.y() > single.ClientOrigin.y();
        },
        WaitLimitMs);
    QVERIFY2(crisp,
             qPrintable(undoubled + QStringLiteral(", uneven blocks: ") + QString::number(uneven)));
}

// A QCoreApplication is enough, since the test opens no window itself; the game gets its screen
// from TDesktop.
QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
