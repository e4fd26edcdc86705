// The player's Maximise, again and again, on the X11 window managers that
// make the window as large as the screen: each time the window falls back
// to the designed place, its frame as the window manager reports it.
#include "TDesktop.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

const QRect DesignedOuter(0, 0, 650, 440);

QString Describe(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

} // namespace

class E2eRepeatedMaximise : public QObject {
    Q_OBJECT
  private slots:
    void everyMaximiseFallsBackToTheDesignedPlace_data();
    void everyMaximiseFallsBackToTheDesignedPlace();
};

void E2eRepeatedMaximise::everyMaximiseFallsBackToTheDesignedPlace_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<int>("rounds");
    // fluxbox drops the border while maximised, so its decoration then is not
    // the normal state's; a place reckoned with it was carried out in one
    // round of some twenty to forty, a border's width off.
    QTest::newRow("fluxbox") << QStringLiteral("fluxbox") << 60;
    QTest::newRow("metacity") << QStringLiteral("metacity") << 20;
}

void E2eRepeatedMaximise::everyMaximiseFallsBackToTheDesignedPlace()
{
    QFETCH(QString, windowManager);
    QFETCH(int, rounds);
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QVERIFY2(desktop.StartWindowManager(windowManager),
             qPrintable(windowManager + QStringLiteral(" did not take the screen")));
    QVERIFY(desktop.StartGame(PipstackProgram()));
    TWindowId window = 0;
    QVERIFY2(WaitUntil([&] {
                 const QList<TWindowId> found = desktop.FindWindows(QStringLiteral("^Pipstack$"));
                 window = found.isEmpty() ? 0 : found.first();
                 return window && desktop.OuterGeometry(window) == DesignedOuter;
             }),
             "the game's window never stood at its designed place");
    // Every change of the client area, so that each Maximise is known to
    // have been carried out, however briefly.
    QProcess watch;
    watch.setProcessEnvironment(desktop.Environment());
    watch.start(QStringLiteral("stdbuf"),
                {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-id"),
                 QString::number(window), QStringLiteral("-event"), QStringLiteral("structure"),
                 QStringLiteral("-event"), QStringLiteral("property")});
    QVERIFY(watch.waitForStarted(5000));
    // Listening once it reports a property of the test's own set on the window.
    QString heard;
    QVERIFY2(WaitUntil([&] {
                 QProcess mark;
                 mark.setProcessEnvironment(desktop.Environment());
                 mark.start(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                             QStringLiteral("_PIPSTACK_TEST_MARK"), QStringLiteral("8s"),
                             QStringLiteral("-set"), QStringLiteral("_PIPSTACK_TEST_MARK"),
                             QStringLiteral("1")});
                 mark.waitForFinished(10000);
                 watch.waitForReadyRead(200);
                 heard += QString::fromLocal8Bit(watch.readAll());
                 return heard.contains(QLatin1String("_PIPSTACK_TEST_MARK"));
             }),
             "xev never reported the window's properties");
    static const QRegularExpression larger(
        QStringLiteral("ConfigureNotify.*\\n.*width (6[5-9][1-9]|[7-9]\\d\\d|\\d{4,})"));
    for (int round = 1; round <= rounds; ++round) {
        watch.readAll();
        QVERIFY(desktop.WindowCommand(
            window, {QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}));
        QString changes;
        QVERIFY2(WaitUntil([&] {
                     watch.waitForReadyRead(50);
                     changes += QString::fromLocal8Bit(watch.readAll());
                     return larger.match(changes).hasMatch();
                 }),
                 qPrintable(QStringLiteral("Maximise %1 did nothing").arg(round)));
        QRect outer;
        QStringList states;
        const auto back = [&] {
            outer = desktop.OuterGeometry(window);
            states = desktop.WindowStates(window);
            return outer == DesignedOuter && states.filter(QStringLiteral("MAXIMIZED")).isEmpty();
        };
        QVERIFY2(WaitUntil(back), qPrintable(QStringLiteral("Maximise %1: outer %2, states [%3]")
                                                 .arg(round)
                                                 .arg(Describe(outer), states.join(' '))));
        // The window manager's last changes come within a moment of it. Once,
        // at a load of 50 on 15 cores, fluxbox maximised the window again
        // 33 ms after it stood back: the place it comes to rest at is what
        // must hold, not that nothing moves meanwhile (the flash test watches
        // what is shown then).
        QThread::msleep(500);
        QVERIFY2(WaitUntil(back),
                 qPrintable(QStringLiteral("Maximise %1, after a moment: outer %2, states [%3]")
                                .arg(round)
                                .arg(Describe(outer), states.join(' '))));
    }
    watch.kill();
    watch.waitForFinished(2000);
    QVERIFY(desktop.GameRunning());
}

QTEST_GUILESS_MAIN(E2eRepeatedMaximise)
#include "e2e_repeated_maximise.moc"
