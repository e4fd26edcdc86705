#include "WindowManager.h"

#include <QTest>

// What the game expects of a window manager from what it announces, decided
// before its window is first mapped.
class TestWindowManager : public QObject {
    Q_OBJECT
  private slots:
    void expectationsFollowTheAnnouncement_data();
    void expectationsFollowTheAnnouncement();
};

void TestWindowManager::expectationsFollowTheAnnouncement_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("supported");
    QTest::addColumn<bool>("honours");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("reports");
    const QStringList both{QStringLiteral("_NET_REQUEST_FRAME_EXTENTS"),
                           QStringLiteral("_NET_FRAME_EXTENTS")};
    const QStringList reportOnly{QStringLiteral("_NET_FRAME_EXTENTS")};
    QTest::newRow("openbox") << true << "Openbox" << both << true << true << true;
    QTest::newRow("metacity") << true << "Metacity" << both << false << true << true;
    QTest::newRow("xfwm4") << true << "Xfwm4" << both << false << true << true;
    QTest::newRow("mutter") << true << "Mutter (Muffin)" << both << false << true << true;
    QTest::newRow("GNOME Shell") << true << "GNOME Shell" << both << false << true << true;
    // KWin offers only the report, and answers no request either.
    QTest::newRow("KWin") << true << "KWin" << reportOnly << false << false << true;
    QTest::newRow("KWin, should it offer the request")
        << true << "KWin" << both << false << false << true;
    // It offers the request and never answers it.
    QTest::newRow("fluxbox") << true << "Fluxbox" << both << false << false << true;
    QTest::newRow("unknown") << true << "Somewm" << both << false << false << true;
    QTest::newRow("openbox without the request")
        << true << "Openbox" << reportOnly << true << false << true;
    // weston's X11 window manager reports no decoration: its frame window's
    // shadow is none.
    QTest::newRow("weston") << true << "Weston WM" << QStringList() << false << false << false;
    QTest::newRow("none") << false << QString() << QStringList() << false << false << false;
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
}

QTEST_APPLESS_MAIN(TestWindowManager)
#include "test_window_manager.moc"
