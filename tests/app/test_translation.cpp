#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

const QString BuiltTranslations = QStringLiteral(PIPSTACK_TRANSLATIONS_BUILD_DIR);

// Counts the application's language changes: one for each translator installed.
class TLanguageChanges : public QObject {
  public:
    int Count = 0;

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == QCoreApplication::instance() && Event->type() == QEvent::LanguageChange)
            ++Count;
        return QObject::eventFilter(Watched, Event);
    }
};

QString Game(const char* Text)
{
    return QCoreApplication::translate("THelpViewer", Text);
}

QString QtOwn(const char* Text)
{
    return QCoreApplication::translate("QPlatformTheme", Text);
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void firstLanguageWithATranslationIsLoadedWithQtsOwn_data();
    void firstLanguageWithATranslationIsLoadedWithQtsOwn();
    void englishReadsNoFileEvenWhereOneIsThere();
    void gameFindsItsTranslationsBesideItAndInTheDataFolder();
};

void TestTranslation::cleanup()
{
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

void TestTranslation::firstLanguageWithATranslationIsLoadedWithQtsOwn_data()
{
    QTest::addColumn<QStringList>("Languages");
    QTest::addColumn<QString>("Loaded");
    QTest::addColumn<QString>("Help");
    QTest::addColumn<QString>("Cancel");
    QTest::newRow("C") << QStringList{"C"} << ""
                       << "Help"
                       << "Cancel";
    QTest::newRow("none") << QStringList{} << ""
                          << "Help"
                          << "Cancel";
    QTest::newRow("English before German") << QStringList{"en-GB", "de-DE"} << ""
                                           << "Help"
                                           << "Cancel";
    QTest::newRow("German") << QStringList{"de-DE", "en-US"} << "de"
                            << "Hilfe"
                            << "Abbrechen";
    QTest::newRow("French of Canada, then German") << QStringList{"fr-CA", "de"} << "fr"
                                                   << "Aide"
                                                   << "Annuler";
    QTest::newRow("Portuguese unknown, then Spanish") << QStringList{"pt-BR", "pt", "es"} << "es"
                                                      << "Ayuda"
                                                      << "Cancelar";
    QTest::newRow("Portuguese alone: English") << QStringList{"pt-BR"} << ""
                                               << "Help"
                                               << "Cancel";
}

void TestTranslation::firstLanguageWithATranslationIsLoadedWithQtsOwn()
{
    QFETCH(QStringList, Languages);
    QFETCH(QString, Loaded);
    QFETCH(QString, Help);
    QFETCH(QString, Cancel);
    TLanguageChanges changes;
    QCoreApplication::instance()->installEventFilter(&changes);
    QCOMPARE(InstallTranslations(Languages, {BuiltTranslations}), Loaded);
    QCOMPARE(changes.Count, Loaded.isEmpty() ? 0 : 2);
    QCOMPARE(Game("Help"), Help);
    QCOMPARE(QtOwn("Cancel"), Cancel);
    // A text the translation lacks stays English, never empty.
    QCOMPARE(Game("A text no translation has"), QStringLiteral("A text no translation has"));
}

void TestTranslation::englishReadsNoFileEvenWhereOneIsThere()
{
    // A German catalogue under the English names: were it read, Help would change.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* name : {"pipstack_en.qm", "pipstack_en_US.qm", "pipstack_C.qm", "pipstack.qm"})
        QVERIFY(QFile::copy(QDir(BuiltTranslations).filePath(QStringLiteral("pipstack_de.qm")),
                            folder.filePath(QString::fromLatin1(name))));
    TLanguageChanges changes;
    QCoreApplication::instance()->installEventFilter(&changes);
    for (const QStringList& languages :
         {QStringList{"en-US"}, QStringList{"en"}, QStringList{"C"}, QStringList{"en-US", "de"}})
        QCOMPARE(InstallTranslations(languages, {folder.path()}), QString());
    QCOMPARE(changes.Count, 0);
    QCOMPARE(Game("Help"), QStringLiteral("Help"));
}

void TestTranslation::gameFindsItsTranslationsBesideItAndInTheDataFolder()
{
    const QDir executable(QCoreApplication::applicationDirPath());
    const QStringList expected{executable.filePath(QStringLiteral("translations")),
                               QDir::cleanPath(executable.absoluteFilePath(
                                   QStringLiteral(PIPSTACK_DATA_RELATIVE_DIR "/translations"))),
                               QStringLiteral(PIPSTACK_DATA_DIR "/translations")};
    QCOMPARE(TranslationFolders(), expected);
    // The first folder that holds the language wins.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QCOMPARE(InstallTranslations({QStringLiteral("de")}, {empty.path(), BuiltTranslations}),
             QStringLiteral("de"));
    QCOMPARE(Game("Help"), QStringLiteral("Hilfe"));
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "test_translation.moc"
