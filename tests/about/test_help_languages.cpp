#include "HelpCommands.h"
#include "HelpFileCheck.h"
#include "HelpViewer.h"
#include "TRecordingDesktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>

#include <memory>

namespace {

const QString SourceHelpFolder = QStringLiteral(PIPSTACK_HELP_SOURCE_DIR);

QString ReadHelp(const QString& Name)
{
    QFile file(QDir(SourceHelpFolder).filePath(Name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The file's skeleton, which a translation keeps: its anchors and links in
// order, and the number of cells of each table row.
QStringList Skeleton(const QString& Html)
{
    static const QRegularExpression part(
        QStringLiteral("<a (?:name|href)=\"[^\"]*\"|<table|</table>|<tr>|<td>|<th>|<li>|<h[123]>"));
    QStringList parts;
    for (const auto& match : part.globalMatch(Html))
        parts << match.captured();
    return parts;
}

QString HeadingOf(const QString& Html, const QString& Anchor)
{
    const QRegularExpression heading(QStringLiteral("<a name=\"%1\">([^<]*)</a>").arg(Anchor));
    return heading.match(Html).captured(1);
}

} // namespace

class TestHelpLanguages : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void helpOpensTheFileOfTheLanguageTheGameSpeaks_data();
    void helpOpensTheFileOfTheLanguageTheGameSpeaks();
    void translatedHelpKeepsTheEnglishTopicsLinksAndTables_data();
    void translatedHelpKeepsTheEnglishTopicsLinksAndTables();
};

void TestHelpLanguages::cleanup()
{
    SetHelpSearchFolders({});
}

void TestHelpLanguages::helpOpensTheFileOfTheLanguageTheGameSpeaks_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<bool>("FileThere");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("English: nothing loaded") << "" << true << "pipstk.hlp";
    QTest::newRow("German") << "de" << true << "pipstk.de.hlp";
    QTest::newRow("French") << "fr" << true << "pipstk.fr.hlp";
    QTest::newRow("Spanish") << "es" << true << "pipstk.es.hlp";
    QTest::newRow("German without its help file") << "de" << false << "pipstk.hlp";
}

void TestHelpLanguages::helpOpensTheFileOfTheLanguageTheGameSpeaks()
{
    QFETCH(QString, Language);
    QFETCH(bool, FileThere);
    QFETCH(QString, Expected);
    QTranslator translator;
    if (!Language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral("pipstack_") + Language,
                                QStringLiteral(PIPSTACK_TRANSLATIONS_BUILD_DIR)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::copy(QDir(SourceHelpFolder).filePath(QStringLiteral("pipstk.hlp")),
                        folder.filePath(QStringLiteral("pipstk.hlp"))));
    const QString local = QStringLiteral("pipstk.%1.hlp").arg(Language);
    if (FileThere && !Language.isEmpty())
        QVERIFY(QFile::copy(QDir(SourceHelpFolder).filePath(local), folder.filePath(local)));
    SetHelpSearchFolders({folder.path()});

    TRecordingDesktop desktop;
    HelpContents(desktop, nullptr);
    HelpTopic(desktop, nullptr, CommandsHelpContext);
    QCOMPARE(desktop.HelpRequests.size(), 2);
    QCOMPARE(desktop.HelpRequests[0].FileName, Expected);
    QCOMPARE(desktop.HelpRequests[1].FileName, Expected);
}

void TestHelpLanguages::translatedHelpKeepsTheEnglishTopicsLinksAndTables_data()
{
    QTest::addColumn<QString>("Language");
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
    QTest::newRow("Spanish") << "es";
}

void TestHelpLanguages::translatedHelpKeepsTheEnglishTopicsLinksAndTables()
{
    QFETCH(QString, Language);
    const QString english = ReadHelp(QStringLiteral("pipstk.hlp"));
    const QString name = QStringLiteral("pipstk.%1.hlp").arg(Language);
    const QString translated = ReadHelp(name);
    QVERIFY(!english.isEmpty());
    QVERIFY2(!translated.isEmpty(), qPrintable(name));
    QCOMPARE(Skeleton(translated), Skeleton(english));
    QVERIFY2(translated.contains(QStringLiteral("<html lang=\"%1\">").arg(Language)),
             "the file says its language");
    for (const char* anchor : {"contents", "topic1", "topic2", "topic3", "topic5"}) {
        const QString heading = HeadingOf(translated, QString::fromLatin1(anchor));
        QVERIFY2(!heading.isEmpty(), anchor);
        QVERIFY2(heading != HeadingOf(english, QString::fromLatin1(anchor)), anchor);
    }
    QTextDocument document;
    document.setHtml(translated);
    const QString title = document.metaInformation(QTextDocument::DocumentTitle);
    QVERIFY(!title.isEmpty());
    QVERIFY(title != QLatin1String("Pipstack Help"));
    QCOMPARE(HelpTextProblem(translated), QString());

    // The viewer shows it as it shows the English one.
    TRecordingDesktop desktop;
    SetHelpSearchFolders({SourceHelpFolder});
    WinHelp(desktop, nullptr, name, THelpCommand::Contents, 1);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer);
    QVERIFY(viewer->FileLoaded());
    QCOMPARE(viewer->windowTitle(),
             title + QStringLiteral(" - ") + HeadingOf(translated, QStringLiteral("contents")));
    WinHelp(desktop, nullptr, name, THelpCommand::Quit, 0);
}

QTEST_MAIN(TestHelpLanguages)
#include "test_help_languages.moc"
