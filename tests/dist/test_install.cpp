/*
 * Compares a game installed under a prefix with the source tree it came from. One pass checks that
 * the listed files exist; the other tests open single files and follow the names in them: the menu
 * entry to its program and icons, the metadata to the menu entry, the manual search to its page.
 * The file readers answer a failed read with an empty result, which the tests have to tell from
 * real content. The tests only read, share no changing state and can run in any order.
 */
#include "InstalledTree.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString Prefix = QStringLiteral(PIPSTACK_TEST_PREFIX);
const QString SourceDir = QStringLiteral(PIPSTACK_SOURCE_DIR);

QString InPrefix(const QString& Relative)
{
    // Relative must not begin with a slash: filePath() returns an absolute path unchanged, and the
    // check would then look outside the prefix.
    return QDir(Prefix).filePath(Relative);
}

QByteArray Contents(const QString& Path)
{
    // An unreadable file and an empty one both give an empty array.
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of every element of the metadata file, by its path and attributes:
// "component/url[type=homepage]" and the like.
QMap<QString, QString> MetainfoTexts(const QString& Path)
{
    QMap<QString, QString> texts;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) return texts;
    QXmlStreamReader xml(&file);
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString step = xml.name().toString();
            // Attributes join the key in document order, so a lookup has to name them in the order
            // the file writes them.
            for (const QXmlStreamAttribute& a : xml.attributes())
                step += QStringLiteral("[%1=%2]").arg(a.name(), a.value());
            path << step;
            // Entered at the start tag, so that an element without text still has a key. A
            // repeated element with the same path and attributes starts again from empty text, and
            // the last one stays.
            texts.insert(path.join(QLatin1Char('/')), QStringLiteral(""));
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Appended, since the reader may deliver one element's text in several pieces.
            texts[path.join(QLatin1Char('/'))] += xml.text().toString().trimmed();
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    // Malformed XML drops even the texts read before the error, so a caller sees all of the file
    // or nothing.
    return xml.hasError() ? QMap<QString, QString>() : texts;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
  private slots:
    void everyFileLandsUnderThePrefix_data();
    void everyFileLandsUnderThePrefix();
    void theHelpFileIsTheOneTheGameShips();
    void eachIconIsTheWindowIconWithEveryPixelRepeated_data();
    void eachIconIsTheWindowIconWithEveryPixelRepeated();
    void theMenuEntryStartsTheInstalledGameWithItsIcon();
    void theMetadataNamesTheMenuEntryTheHomePageAndTheScreenshot();
    void theManualFindsThePageInSectionSix();
};

void TestInstall::everyFileLandsUnderThePrefix_data()
{
    QTest::addColumn<QString>("file");
    for (const QString& file : Installed::Files())
        QTest::newRow(qPrintable(file)) << file;
}

void TestInstall::everyFileLandsUnderThePrefix()
{
    QFETCH(QString, file);
    const QFileInfo info(InPrefix(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    // The other installed files are data and need no execute permission.
    if (file == Installed::Binary) QVERIFY(info.isExecutable());
}

void TestInstall::theHelpFileIsTheOneTheGameShips()
{
    const QByteArray shipped = Contents(SourceDir + QStringLiteral("/about/help/pipstk.hlp"));
    // Without this, two unreadable files would compare as equal.
    QVERIFY(!shipped.isEmpty());
    QCOMPARE(Contents(InPrefix(Installed::HelpFile)), shipped);
}

void TestInstall::eachIconIsTheWindowIconWithEveryPixelRepeated_data()
{
    QTest::addColumn<int>("size");
    for (int size : Installed::IconSizes)
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestInstall::eachIconIsTheWindowIconWithEveryPixelRepeated()
{
    QFETCH(int, size);
    // Both images are brought to one format so that their pixels compare as plain ARGB values. A
    // file that fails to load has size 0 by 0 and fails the size check.
    const QImage art = QImage(SourceDir + QStringLiteral("/assets/icon16.png"))
                           .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(art.size(), QSize(16, 16));
    const QImage icon =
        QImage(InPrefix(Installed::Icon(size))).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(size, size));
    // The sizes must be multiples of 16. At size 48 the factor is 3, and icon pixel (47, 5) is
    // compared with art pixel (15, 1).
    const int factor = size / 16;
    int transparent = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb want = art.pixel(x / factor, y / factor);
            const QRgb got = icon.pixel(x, y);
            // Where nothing shows, the colour under a zero alpha does not matter.
            const bool same = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
            QVERIFY2(same, qPrintable(QStringLiteral("pixel (%1, %2): %3, art %4")
                                          .arg(x)
                                          .arg(y)
                                          .arg(got, 8, 16, QLatin1Char('0'))
                                          .arg(want, 8, 16, QLatin1Char('0'))));
            transparent += qAlpha(got) == 0;
        }
    }
    // The tile stands on a transparent ground, as the window icon does.
    QVERIFY(transparent > 0 && transparent < size * size);
}

void TestInstall::theMenuEntryStartsTheInstalledGameWithItsIcon()
{
    // A missing entry file gives an empty map, so the first comparison fails.
    const QMap<QString, QString> entry = DesktopEntryKeys(InPrefix(Installed::DesktopEntry));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Pipstack"));
    // The program name alone, found on the path, with no arguments or field codes.
    const QString exec = entry.value(QStringLiteral("Exec"));
    QCOMPARE(exec, QStringLiteral("pipstack"));
    QVERIFY(QFileInfo(InPrefix(QStringLiteral(PIPSTACK_BINDIR "/") + exec)).isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Categories")),
             QStringLiteral("Game;LogicGame;BoardGame;"));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    const QString icon = entry.value(QStringLiteral("Icon"));
    QCOMPARE(icon, QStringLiteral("pipstack"));
    // Uses the name read from the entry, which ties the menu entry to the icon files at every
    // installed size.
    for (int size : Installed::IconSizes)
        QVERIFY2(QFileInfo::exists(InPrefix(Installed::Icon(size, icon))),
                 qPrintable(Installed::Icon(size, icon)));
}

void TestInstall::theMetadataNamesTheMenuEntryTheHomePageAndTheScreenshot()
{
    const QMap<QString, QString> texts = MetainfoTexts(InPrefix(Installed::Metainfo));
    QVERIFY2(!texts.isEmpty(), "the metadata file reads as XML");
    // The type is part of every key below, so a component of another type finds none of the texts.
    const QString root = QStringLiteral("component[type=desktop-application]/");
    QCOMPARE(texts.value(root + QStringLiteral("id")), Installed::AppId);
    const QString launchable = texts.value(root + QStringLiteral("launchable[type=desktop-id]"));
    // The metadata gives the bare file name, so the directory is put in front before comparing.
    QCOMPARE(QStringLiteral(PIPSTACK_DATADIR "/applications/") + launchable,
             Installed::DesktopEntry);
    QCOMPARE(texts.value(root + QStringLiteral("provides/binary")),
             QFileInfo(Installed::Binary).fileName());
    const QString homePage = QStringLiteral(PIPSTACK_HOME_PAGE);
    QCOMPARE(texts.value(root + QStringLiteral("url[type=homepage]")), homePage);
    // Matched as the beginning of a key because the release element may carry further attributes
    // after its version. The closing bracket keeps version 1.1 from matching 1.10.
    const QString release =
        root + QStringLiteral("releases/release[version=%1]").arg(QStringLiteral(PIPSTACK_VERSION));
    bool released = false;
    for (auto key = texts.keyBegin(); key != texts.keyEnd(); ++key)
        released = released || key->startsWith(release);
    QVERIFY2(released, "the release of this version is listed");
    // The README's screenshot, as the home page publishes the repository's docs/ folder.
    const QString screenshot =
        texts.value(root + QStringLiteral("screenshots/screenshot[type=default]/image"));
    // Takes off a trailing slash, if there is one, and adds one back, so the home page may be
    // written either way and must still end at a path boundary.
    QVERIFY2(screenshot.startsWith(homePage.chopped(homePage.endsWith('/') ? 1 : 0) + '/'),
             qPrintable(screenshot));
    QVERIFY2(screenshot.endsWith(QStringLiteral("/docs/screenshot.png")), qPrintable(screenshot));
    // The image is checked in the source tree, without any network access: a file that does not
    // load has width 0.
    QVERIFY(QImage(SourceDir + QStringLiteral("/docs/screenshot.png")).width() > 0);
    QVERIFY(Contents(SourceDir + QStringLiteral("/README.md")).contains("docs/screenshot.png"));
}

void TestInstall::theManualFindsThePageInSectionSix()
{
    // The -M option wants the directory above man6, hence the step up from the page's own folder.
    const QString manPath = InPrefix(QFileInfo(Installed::ManPage).path() + QStringLiteral("/.."));
    const QString found =
        Output(QStringLiteral("man"), {QStringLiteral("-M"), manPath, QStringLiteral("-w"),
                                       QStringLiteral("6"), QStringLiteral("pipstack")})
            .trimmed();
    // Canonical paths remove the ".." that manPath brings in, and any symbolic links.
    QCOMPARE(QFileInfo(found).canonicalFilePath(),
             QFileInfo(InPrefix(Installed::ManPage)).canonicalFilePath());
    // The page must unpack and open with its title line; even a comment before it would fail here.
    QVERIFY(Output(QStringLiteral("gzip"), {QStringLiteral("-dc"), found})
                .startsWith(QStringLiteral(".TH PIPSTACK 6 ")));
}

// No display is needed: QImage works without a GUI application, whereas QPixmap or a widget would
// not.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
