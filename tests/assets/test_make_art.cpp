/*
 * Runs the picture-drawing tool as a separate process and compares what it draws with the pictures
 * kept in the assets folder. The tool runs once, in initTestCase, and the comparison rows read the
 * files it left in a temporary folder; the other tests start it again to check its exit codes.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the tool's exit code, or -1 if it did not start, crashed or ran for more than two minutes,
// so those cases cannot pass for one of the codes expected here.
int RunMakeArt(const QStringList& Arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(PIPSTACK_MAKE_ART), Arguments);
    if (!tool.waitForFinished(120000)) return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Both sides are brought to one pixel format, so that the way a file stores its colours makes no
// difference. A file that cannot be read gives a null image.
QImage Decoded(const QString& Path)
{
    return QImage(Path).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestMakeArt : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void drawingAgainGivesTheCommittedPictures_data();
    void drawingAgainGivesTheCommittedPictures();
    void refusesToRunWithoutAnOutputFolder();
    void failsWhenTheOutputFolderCannotBeMade();

  private:
    QTemporaryDir Output;
};

// If this fails, QtTest skips the other tests, so no row compares against an empty folder.
void TestMakeArt::initTestCase()
{
    QVERIFY(Output.isValid());
    QCOMPARE(RunMakeArt({Output.path()}), 0);
}

void TestMakeArt::drawingAgainGivesTheCommittedPictures_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"close.png", "icon16.png", "icon16.xpm", "program-icon.png", "burst.png",
          "burst-mask.png", "icon32.png", "icon48.png", "icon32.xpm", "icon48.xpm"})
        QTest::newRow(name) << QString::fromLatin1(name);
    for (const char* scale : {"@2x", "@3x"})
        for (const char* name : {"close", "program-icon", "burst", "burst-mask"})
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(scale)))
                << QString::fromLatin1(name) + QLatin1String(scale) + QStringLiteral(".png");
}

void TestMakeArt::drawingAgainGivesTheCommittedPictures()
{
    QFETCH(QString, name);
    const QImage committed = Decoded(QStringLiteral(PIPSTACK_ASSETS_DIR "/") + name);
    const QImage drawn = Decoded(Output.filePath(name));
    // Two null images would have equal sizes and no pixels to compare, and the test would pass.
    QVERIFY(!committed.isNull());
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.size(), committed.size());
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != committed.pixel(x, y))
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) is #%3, committed #%4; run the make-art target")
                        .arg(x)
                        .arg(y)
                        .arg(drawn.pixel(x, y), 8, 16, QLatin1Char('0'))
                        .arg(committed.pixel(x, y), 8, 16, QLatin1Char('0'))));
}

// A missing argument gives 2, apart from the 1 for a folder that cannot be made.
void TestMakeArt::refusesToRunWithoutAnOutputFolder()
{
    QCOMPARE(RunMakeArt({}), 2);
}

void TestMakeArt::failsWhenTheOutputFolderCannotBeMade()
{
    // A folder inside a plain file cannot be made, not even by root.
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("plain")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(RunMakeArt({scratch.filePath(QStringLiteral("plain/art"))}), 1);
    QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("plain/art/close.png"))));
}

QTEST_MAIN(TestMakeArt)
#include "test_make_art.moc"
