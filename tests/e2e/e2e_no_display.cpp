// The real game started where no display can be opened.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// An X display number no server here listens on. Unlike a server of the
// tests' own, which Xvfb -displayfd numbers, this one is looked for in the
// lock files and sockets that servers leave, far above the numbers they take.
QString UnservedDisplay()
{
    for (int n = 900 + ::getpid() % 90;; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

} // namespace

class TestNoDisplay : public QObject {
    Q_OBJECT
  private slots:
    void saysSoInOneLineAndExits_data();
    void saysSoInOneLineAndExits();
};

void TestNoDisplay::saysSoInOneLineAndExits_data()
{
    // The platform asked for ("" for none), the X display and the Wayland
    // socket named ("" for unset), and the reason the line gives ("" for Qt's own).
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("reason");
    const QString none = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    const QString x = UnservedDisplay();
    QTest::newRow("no display at all") << QString() << QString() << QString() << none;
    QTest::newRow("X asked for, no display") << "xcb" << QString() << QString() << none;
    QTest::newRow("an X display no server serves")
        << QString() << x << QString() << QStringLiteral("could not connect to display %1").arg(x);
    QTest::newRow("a Wayland socket no compositor serves")
        << "wayland" << QString() << QStringLiteral("pipstack-nowhere-%1").arg(::getpid())
        << QString();
}

void TestNoDisplay::saysSoInOneLineAndExits()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, reason);
    QTemporaryDir folder, runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
    if (!wayland.isEmpty()) environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    QProcess game;
    game.setProcessEnvironment(environment);
    game.setWorkingDirectory(folder.path());
    game.start(QStringLiteral(PIPSTACK_BINARY), QStringList());
    QVERIFY(game.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(game.readAllStandardError());

    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    QCOMPARE(error.count(QLatin1Char('\n')), 1);
    QVERIFY2(error.startsWith(QStringLiteral("pipstack: cannot open a display: ")),
             qPrintable(error));
    if (!reason.isEmpty())
        QCOMPARE(error, QStringLiteral("pipstack: cannot open a display: %1\n").arg(reason));
    QVERIFY(game.readAllStandardOutput().isEmpty());
    // Nothing was started: not even the records file is written.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "e2e_no_display.moc"
