/*
 * Checks that the decoration margins follow the settings files and the session type. Each data row
 * gives file contents for a user and a system folder, and the font, button size and border size
 * that should be read from them. The test writes the files, points the XDG variables at the
 * folders, calls KWinDecoration and compares its answer with BreezeDecoration fed the row's
 * values. Both sides share that margin calculation, so the rows test how settings are found and
 * read, not the arithmetic.
 */
#include "KWinDecoration.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Breeze's decoration under KWin, as the player's settings files make it.
class TestKWinDecoration : public QObject {
    Q_OBJECT
  private slots:
    void followsTheSettingsKWinReads_data();
    void followsTheSettingsKWinReads();
};

namespace {

// False when the file cannot be opened or takes fewer bytes than Text holds. The file closes on
// return, so its text is flushed before KWinDecoration reads it.
bool Write(const QString& Folder, const QString& Name, const QByteArray& Text)
{
    QFile file(QDir(Folder).filePath(Name));
    return file.open(QIODevice::WriteOnly) && file.write(Text) == Text.size();
}

QMargins Expected(const QFont& TitleFont, int ButtonSize, int BorderSize)
{
    // Off any X server KWin's resolution is taken to be 96 dots per inch.
    QImage at96(1, 1, QImage::Format_RGB32);
    // 3780 dots per metre x 0.0254 is about 96 per inch. Measuring the font against this image
    // keeps the result independent of the test screen: 18 points come to 24 pixels.
    at96.setDotsPerMeterX(3780);
    at96.setDotsPerMeterY(3780);
    return BreezeDecoration(QFontMetrics(TitleFont, &at96), TBreezeLook{ButtonSize, BorderSize});
}

} // namespace

void TestKWinDecoration::followsTheSettingsKWinReads_data()
{
    QTest::addColumn<QVariantMap>("user");
    QTest::addColumn<QVariantMap>("system");
    QTest::addColumn<bool>("plasma");
    // Whether margins are expected at all; where false, the font and size columns go unused.
    QTest::addColumn<bool>("breeze");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("buttonSize");
    QTest::addColumn<int>("borderSize");
    const QString qtFont = QFontDatabase::systemFont(QFontDatabase::TitleFont).toString();
    const QString plasmaFont = QStringLiteral("Noto Sans,10");
    QTest::newRow("nothing set") << QVariantMap() << QVariantMap() << false << true << qtFont << 2
                                 << 0;
    QTest::newRow("Plasma's default font in a Plasma session")
        << QVariantMap() << QVariantMap() << true << true << plasmaFont << 2 << 0;
    // Three traps in one file: the activeFont under [General] must not win over the one under
    // [WM], the comment line must be skipped, and the [$e] suffix must not hide the key.
    QTest::newRow("the player's title font, with a flag on its key")
        << QVariantMap{{QStringLiteral("kdeglobals"),
                        "[General]\nactiveFont=Wrong,30\n[WM]\n# a comment\n"
                        "activeFont[$e]=DejaVu Serif,18,-1,5,50,0,0,0,0,0\n"}}
        << QVariantMap() << true << true << QStringLiteral("DejaVu Serif,18") << 2 << 0;
    QTest::newRow("outside Plasma its font setting is not KWin's")
        << QVariantMap{{QStringLiteral("kdeglobals"), "[WM]\nactiveFont=DejaVu Serif,18\n"}}
        << QVariantMap() << false << true << qtFont << 2 << 0;
    QTest::newRow("button size and border size by name")
        << QVariantMap{{QStringLiteral("breezerc"), "[Windeco]\nButtonSize=ButtonVeryLarge\n"},
                       {QStringLiteral("kwinrc"),
                        "[org.kde.kdecoration2]\nBorderSizeAuto=false\nBorderSize=Huge\n"}}
        << QVariantMap() << false << true << qtFont << 4 << 6;
    // BorderSizeAuto is absent here, which counts as automatic, so Huge gives 0 and not the 6 of
    // the row that turns it off.
    QTest::newRow("a border size set but not taken while automatic")
        << QVariantMap{{QStringLiteral("kwinrc"), "[org.kde.kdecoration2]\nBorderSize=Huge\n"}}
        << QVariantMap() << false << true << qtFont << 2 << 0;
    // KWin takes a border size it does not know as the normal one.
    QTest::newRow("an unknown border size")
        << QVariantMap{{QStringLiteral("kwinrc"),
                        "[org.kde.kdecoration2]\nBorderSizeAuto=false\nBorderSize=3\n"}}
        << QVariantMap() << false << true << qtFont << 2 << 3;
    // The user's ButtonTiny gives 0 despite the system's ButtonLarge. The user has no kwinrc, so
    // the system's border size Tiny still applies and gives 2.
    QTest::newRow("the user's setting over the system's")
        << QVariantMap{{QStringLiteral("breezerc"), "[Windeco]\nButtonSize=ButtonTiny\n"}}
        << QVariantMap{{QStringLiteral("breezerc"), "[Windeco]\nButtonSize=ButtonLarge\n"},
                       {QStringLiteral("kwinrc"),
                        "[org.kde.kdecoration2]\nBorderSizeAuto=false\nBorderSize=Tiny\n"}}
        << false << true << qtFont << 0 << 2;
    QTest::newRow("another decoration")
        << QVariantMap{{QStringLiteral("kwinrc"),
                        "[org.kde.kdecoration2]\nlibrary=org.kde.oxygen\n"}}
        << QVariantMap() << false << false << qtFont << 2 << 0;
    QTest::newRow("no decoration plugin")
        << QVariantMap()
        << QVariantMap{{QStringLiteral("kwinrc"), "[org.kde.kdecoration2]\nNoPlugin=true\n"}}
        << false << false << qtFont << 2 << 0;
    QTest::newRow("Breeze without its title bar")
        << QVariantMap{{QStringLiteral("breezerc"), "[Windeco]\nHideTitleBar=true\n"}}
        << QVariantMap() << false << false << qtFont << 2 << 0;
}

void TestKWinDecoration::followsTheSettingsKWinReads()
{
    QFETCH(QVariantMap, user);
    QFETCH(QVariantMap, system);
    QFETCH(bool, plasma);
    QFETCH(bool, breeze);
    QFETCH(QString, font);
    QFETCH(int, buttonSize);
    QFETCH(int, borderSize);
    QTemporaryDir userFolder;
    QTemporaryDir systemFolder;
    // Keys are file names and values their contents. An empty map leaves its folder empty, which
    // is how a row says that nothing is set.
    for (auto file = user.cbegin(); file != user.cend(); ++file)
        QVERIFY(Write(userFolder.path(), file.key(), file.value().toByteArray()));
    for (auto file = system.cbegin(); file != system.cend(); ++file)
        QVERIFY(Write(systemFolder.path(), file.key(), file.value().toByteArray()));
    // All three variables are set or cleared for every row before the call, so neither the
    // previous row nor the session running the test can decide the outcome.
    qputenv("XDG_CONFIG_HOME", userFolder.path().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", systemFolder.path().toLocal8Bit());
    if (plasma)
        qputenv("KDE_FULL_SESSION", "true");
    else
        qunsetenv("KDE_FULL_SESSION");

    const std::optional<QMargins> decoration = KWinDecoration();
    // Checked before the value is used: rows without a Breeze title bar expect an empty optional,
    // which must not be dereferenced.
    QCOMPARE(decoration.has_value(), breeze);
    if (!breeze) return;
    QFont titleFont;
    // Rows may name just family and point size, as in "DejaVu Serif,18"; fromString leaves the
    // other attributes at their defaults.
    QVERIFY(titleFont.fromString(font));
    QCOMPARE(*decoration, Expected(titleFont, buttonSize, borderSize));
}

QTEST_MAIN(TestKWinDecoration)
#include "test_kwin_decoration.moc"
