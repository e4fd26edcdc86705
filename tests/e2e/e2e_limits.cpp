#include "TDesktop.h"

#include "Colors.h"
#include "FullSet.h"
#include "Layout.h"
#include "OnTheDesktop.h"
#include "TSolver.h"
#include "WonGame.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

// The game under the low limits a shell can set (ulimit): it plays a whole
// game whose win is saved, or it says in words what it lacks and ends with
// status 1 before its window opens. Each game is the real one in an X server
// of the test's own, won with the solver's moves through real clicks.

namespace {

TDesktop* Desktop = nullptr;

// No session bus: without one, D-Bus's X11 autolaunch forks from a threaded
// process, which can hang a sanitizer build for good.
const QString NoSessionBus = QStringLiteral("DBUS_SESSION_BUS_ADDRESS=disabled:");

// The shell that sets the limits, then becomes the game (bash: it opens
// files past descriptor 9).
QStringList UnderLimits(const QString& Limits)
{
    return {QStringLiteral("-c"), Limits + QStringLiteral(" && exec \"$0\""), PipstackProgram()};
}

} // namespace

class E2eLimits : public QObject {
    Q_OBJECT
  private slots:
    void underALowLimitTheGameWinsAndSavesOrSaysWhatItLacks_data();
    void underALowLimitTheGameWinsAndSavesOrSaysWhatItLacks();

  private:
    void SaysWhatItLacks(const QString& Limits, const QString& Words);
    void WinsAndSaves(const QString& Limits);
};

void E2eLimits::underALowLimitTheGameWinsAndSavesOrSaysWhatItLacks_data()
{
    QTest::addColumn<QString>("limits");
    // Empty: a whole game, won and saved.
    QTest::addColumn<QString>("words");
    QTest::newRow("ulimit -n 18") << QStringLiteral("ulimit -n 18")
                                  << QStringLiteral(
                                         "Pipstack needs at least 32 open files; it has 18.\n");
    QTest::newRow("ulimit -n 31") << QStringLiteral("ulimit -n 31")
                                  << QStringLiteral(
                                         "Pipstack needs at least 32 open files; it has 31.\n");
    QTest::newRow("ulimit -n 32") << QStringLiteral("ulimit -n 32") << QString();
    // The soft limit alone: the game raises it to the hard one.
    QTest::newRow("ulimit -S -n 18, hard 1024")
        << QStringLiteral("ulimit -S -n 18 && ulimit -H -n 1024") << QString();
    // Files the game inherits and never uses, as a session may leave open:
    // each thread Qt starts late takes one more for its event loop.
    QTest::newRow("ulimit -n 32, 20 of them taken")
        << QStringLiteral(
               "for fd in $(seq 3 22); do eval \"exec $fd</dev/null\"; done; ulimit -n 32")
        << QString();
    QTest::newRow("ulimit -v 300000") << QStringLiteral("ulimit -v 300000") << QString();
}

void E2eLimits::underALowLimitTheGameWinsAndSavesOrSaysWhatItLacks()
{
    QFETCH(QString, limits);
    QFETCH(QString, words);
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
#ifdef PIPSTACK_GAME_SANITIZED
    if (limits.contains(QLatin1String("-v")))
        QSKIP("the address sanitizer reserves terabytes of address space");
#endif
    if (words.isEmpty())
        WinsAndSaves(limits);
    else
        SaysWhatItLacks(limits, words);
}

void E2eLimits::SaysWhatItLacks(const QString& Limits, const QString& Words)
{
    QProcess game;
    QProcessEnvironment environment = Desktop->GameEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    game.setProcessEnvironment(environment);
    QTemporaryDir folder;
    game.setWorkingDirectory(folder.path());
    game.start(QStringLiteral("bash"), UnderLimits(Limits));
    QVERIFY(game.waitForStarted(WaitLimitMs));
    QVERIFY(game.waitForFinished(WaitLimitMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    // Nothing of the toolkit's: it ended before the application, let alone
    // a window, was made.
    QCOMPARE(QString::fromLocal8Bit(game.readAllStandardError()), Words);
    QCOMPARE(game.readAllStandardOutput(), QByteArray());
    QVERIFY(Desktop->FindWindows(QStringLiteral("Pipstack"), false).isEmpty());
    QVERIFY(QDir(folder.path()).isEmpty());
}

void E2eLimits::WinsAndSaves(const QString& Limits)
{
    // A row that fails leaves no game behind.
    struct TStopGame {
        ~TStopGame() { Desktop->StopGame(); }
    } stop;
    QVERIFY(
        Desktop->StartGame(QStringLiteral("bash"), QString(), {NoSessionBus}, UnderLimits(Limits)));
    TGameWindow window;
    QVERIFY2(Desktop->WaitForScreen([&](const QImage& s) {
        window = FindGameWindow(s);
        return window.Valid() && ReadCells(s, window) == HomeCells();
    }),
             "the start picture did not show");

    TCells cells{};
    const TSolution solution = DealASolvableGame(*Desktop, window, cells);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(solution.Verdict == TVerdict::Solved, "no quickly solvable deal in 40");

    const int count = static_cast<int>(solution.Moves.size());
    for (int i = 0; i < count; ++i) {
        const TPlace from = HomePlace(solution.Moves[i].Source);
        const TPlace to = HomePlace(solution.Moves[i].Target);
        Desktop->Click(window.ClientOrigin + QPoint(from.X + 10, from.Y + 10));
        QVERIFY2(Desktop->WaitForScreen([&](const QImage& s) {
            return ClientPixel(s, window, from.X - 5, from.Y + 20) == ToRgb(clRed);
        }),
                 qPrintable(QStringLiteral("move %1: no tile picked").arg(i + 1)));
        Desktop->Click(window.ClientOrigin + QPoint(to.X + 10, to.Y + 10));
        std::swap(cells[solution.Moves[i].Source], cells[solution.Moves[i].Target]);
        if (i + 1 == count) break;
        QVERIFY2(
            Desktop->WaitForScreen([&](const QImage& s) { return ReadCells(s, window) == cells; }),
            qPrintable(QStringLiteral("move %1 not made").arg(i + 1)));
    }

    QList<TWindowId> records;
    QVERIFY2(WaitUntil([&] {
                 return !(records = Desktop->FindWindows(QStringLiteral("^Records$"))).isEmpty();
             }),
             "no records dialog after the win");
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(records.first())});
    Desktop->Type(QStringLiteral("Lin"));
    Desktop->Key(QStringLiteral("Return"));
    QVERIFY2(WaitForRecords(*Desktop, "Lin\r\n" + QByteArray::number(count) + "\r\n"),
             "the win was not saved");
    QVERIFY(Desktop->GameRunning());
}

int main(int argc, char* argv[])
{
    return RunOnTheDesktop<E2eLimits, QGuiApplication>(argc, argv, Desktop);
}

#include "e2e_limits.moc"
