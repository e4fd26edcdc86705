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
    QFile File(QDir(SourceHelpFolder).filePath(Name));
    if (!File.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(File.readAll());
}

// The file's skeleton, which a translation keeps: its anchors and links in
// order, and the number of cells of each table row.
QStringList Skeleton(const QString& Html)
{
    static const QRegularExpression Part(
        QStringLiteral("<a (?:name|href)=\"[^\"]*\"|<table|</table>|<tr>|<td>|<th>|<li>|<h[123]>"));
    QStringList Parts;
    for (const auto& Match : Part.globalMatch(Html))
        Parts << Match.captured();
    return Parts;
}

QString HeadingOf(const QString& Html, const QString& Anchor)
{
    const QRegularExpression Heading(QStringLiteral("<a name=\"%1\">([^<]*)</a>").arg(Anchor));
    return Heading.match(Html).captured(1);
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
    QTranslator Translator;
    if (!Language.isEmpty()) {
        QVERIFY(Translator.load(QStringLiteral("pipstack_") + Language,
                                QStringLiteral(PIPSTACK_TRANSLATIONS_BUILD_DIR)));
        QVERIFY(QCoreApplication::installTranslator(&Translator));
    }
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    QVERIFY(QFile::copy(QDir(SourceHelpFolder).filePath(QStringLiteral("pipstk.hlp")),
                        Folder.filePath(QStringLiteral("pipstk.hlp"))));
    const QString Local = QStringLiteral("pipstk.%1.hlp").arg(Language);
    if (FileThere && !Language.isEmpty())
        QVERIFY(QFile::copy(QDir(SourceHelpFolder).filePath(Local), Folder.filePath(Local)));
    SetHelpSearchFolders({Folder.path()});

    TRecordingDesktop Desktop;
    HelpContents(Desktop, nullptr);
    HelpTopic(Desktop, nullptr, CommandsHelpContext);
    QCOMPARE(Desktop.HelpRequests.size(), 2);
    QCOMPARE(Desktop.HelpRequests[0].FileName, Expected);
    QCOMPARE(Desktop.HelpRequests[1].FileName, Expected);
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
    const QString English = ReadHelp(QStringLiteral("pipstk.hlp"));
    const QString Name = QStringLiteral("pipstk.%1.hlp").arg(Language);
    const QString Translated = ReadHelp(Name);
    QVERIFY(!English.isEmpty());
    QVERIFY2(!Translated.isEmpty(), qPrintable(Name));
    QCOMPARE(Skeleton(Translated), Skeleton(English));
    QVERIFY2(Translated.contains(QStringLiteral("<html lang=\"%1\">").arg(Language)),
             "the file says its language");
    for (const char* Anchor : {"contents", "topic1", "topic2", "topic3", "topic5"}) {
        const QString Heading = HeadingOf(Translated, QString::fromLatin1(Anchor));
        QVERIFY2(!Heading.isEmpty(), Anchor);
        QVERIFY2(Heading != HeadingOf(English, QString::fromLatin1(Anchor)), Anchor);
    }
    QTextDocument Document;
    Document.setHtml(Translated);
    const QString Title = Document.metaInformation(QTextDocument::DocumentTitle);
    QVERIFY(!Title.isEmpty());
    QVERIFY(Title != QLatin1String("Pipstack Help"));
    QCOMPARE(HelpTextProblem(Translated), QString());

    // The viewer shows it as it shows the English one.
    TRecordingDesktop Desktop;
    SetHelpSearchFolders({SourceHelpFolder});
    WinHelp(Desktop, nullptr, Name, THelpCommand::Contents, 1);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer);
    QVERIFY(Viewer->FileLoaded());
    QCOMPARE(Viewer->windowTitle(),
             Title + QStringLiteral(" - ") + HeadingOf(Translated, QStringLiteral("contents")));
    WinHelp(Desktop, nullptr, Name, THelpCommand::Quit, 0);
}

QTEST_MAIN(TestHelpLanguages)
#include "test_help_languages.moc"
