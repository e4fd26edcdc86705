#include "WindowManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What the game expects of a window manager from what it announces, decided
// before its window is first mapped: a column for each thing placement asks.
class TestWindowManager : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void expectationsFollowTheAnnouncement_data();
    void expectationsFollowTheAnnouncement();

  private:
    QTemporaryDir Settings;
};

void TestWindowManager::initTestCase()
{
    // KWin's rows under a decoration other than Breeze, whose size the game
    // cannot know: the settings KWin reads say so.
    QVERIFY(Settings.isValid());
    QFile kwinrc(QDir(Settings.path()).filePath(QStringLiteral("kwinrc")));
    QVERIFY(kwinrc.open(QIODevice::WriteOnly));
    kwinrc.write("[org.kde.kdecoration2]\nlibrary=org.kde.oxygen\n");
    kwinrc.close();
    qputenv("XDG_CONFIG_HOME", Settings.path().toLocal8Bit());
}

void TestWindowManager::expectationsFollowTheAnnouncement_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("supported");
    // Keeps a maximised window within its limits at the top-left.
    QTest::addColumn<bool>("honours");
    // Answers _NET_REQUEST_FRAME_EXTENTS before the window is mapped.
    QTest::addColumn<bool>("answers");
    // Reports its decoration in _NET_FRAME_EXTENTS.
    QTest::addColumn<bool>("reports");
    // Refuses to maximise a window whose limits are smaller than the screen.
    QTest::addColumn<bool>("refuses");
    // Maximises a window past its limits without stating it.
    QTest::addColumn<bool>("stateless");
    // Holds a maximised window as large as the screen only until the game
    // falls back: nothing is drawn past the board meanwhile.
    QTest::addColumn<bool>("pastForAMoment");
    // The decoration the first frame is sized by where none is answered.
    QTest::addColumn<QMargins>("untilReported");
    const QStringList both{QStringLiteral("_NET_REQUEST_FRAME_EXTENTS"),
                           QStringLiteral("_NET_FRAME_EXTENTS")};
    const QStringList reportOnly{QStringLiteral("_NET_FRAME_EXTENTS")};
    const QMargins fluxboxTheme(1, 20, 1, 4);
    const QMargins highestTitleBar(0, 48, 0, 0);
    QTest::newRow("openbox") << true << "Openbox" << both << true << true << true << false << false
                             << false << fluxboxTheme;
    QTest::newRow("metacity") << true << "Metacity" << both << false << true << true << false
                              << false << true << fluxboxTheme;
    QTest::newRow("xfwm4") << true << "Xfwm4" << both << false << true << true << true << false
                           << false << fluxboxTheme;
    QTest::newRow("mutter") << true << "Mutter (Muffin)" << both << false << true << true << false
                            << false << true << fluxboxTheme;
    QTest::newRow("GNOME Shell") << true << "GNOME Shell" << both << false << true << true << false
                                 << false << true << fluxboxTheme;
    // KWin offers only the report, and answers no request either.
    QTest::newRow("KWin") << true << "KWin" << reportOnly << false << false << true << false
                          << false << false << highestTitleBar;
    QTest::newRow("KWin, should it offer the request")
        << true << "KWin" << both << false << false << true << false << false << false
        << highestTitleBar;
    // It offers the request and never answers it.
    QTest::newRow("fluxbox") << true << "Fluxbox" << both << false << false << true << false
                             << false << true << fluxboxTheme;
    QTest::newRow("unknown") << true << "Somewm" << both << false << false << true << false << false
                             << false << fluxboxTheme;
    QTest::newRow("openbox without the request") << true << "Openbox" << reportOnly << true << false
                                                 << true << false << false << false << fluxboxTheme;
    // weston's X11 window manager reports no decoration: its frame window's
    // shadow is none.
    QTest::newRow("weston") << true << "Weston WM" << QStringList() << false << false << false
                            << false << true << false << fluxboxTheme;
    // A window manager gone leaves its name nowhere: nothing is expected.
    QTest::newRow("none") << false << QString() << QStringList() << false << false << false << false
                          << false << false << fluxboxTheme;
    QTest::newRow("openbox, ended") << false << "Openbox" << both << false << false << false
                                    << false << false << false << fluxboxTheme;
    QTest::newRow("KWin, ended") << false << "KWin" << both << false << false << false << false
                                 << false << false << fluxboxTheme;
}

void TestWindowManager::expectationsFollowTheAnnouncement()
{
    QFETCH(bool, running);
    QFETCH(QString, name);
    QFETCH(QStringList, supported);
    TWindowManager manager;
    manager.Running = running;
    manager.Name = name;
    manager.Supported = supported;
    QTEST(manager.HonoursLimitsWhenMaximised(), "honours");
    QTEST(manager.AnswersDecorationRequest(), "answers");
    QTEST(manager.ReportsDecoration(), "reports");
    QTEST(manager.RefusesMaximisePastLimits(), "refuses");
    QTEST(manager.MaximisesWithoutState(), "stateless");
    QTEST(manager.MaximisesPastLimits(), "pastForAMoment");
    QTEST(manager.DecorationUntilReported(), "untilReported");
}

QTEST_APPLESS_MAIN(TestWindowManager)
#include "test_window_manager.moc"
