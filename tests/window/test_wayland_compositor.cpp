#include "WindowSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The Wayland compositor is named by the process at the other end of its
// socket: here this test itself listens on one.
class TestWaylandCompositor : public QObject {
    Q_OBJECT
  private slots:
    void theNameIsThatOfTheProcessListeningOnTheSocket_data();
    void theNameIsThatOfTheProcessListeningOnTheSocket();
};

void TestWaylandCompositor::theNameIsThatOfTheProcessListeningOnTheSocket_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("listening");
    QTest::newRow("in the runtime folder") << false << true;
    QTest::newRow("by its whole path") << true << true;
    QTest::newRow("no socket there") << false << false;
}

void TestWaylandCompositor::theNameIsThatOfTheProcessListeningOnTheSocket()
{
    QFETCH(bool, absolute);
    QFETCH(bool, listening);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QString path = QDir(runtime.path()).filePath(QStringLiteral("wayland-test"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(socket >= 0);
    if (listening) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(name.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QVERIFY(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(socket, 1) == 0);
    }
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", absolute ? path.toLocal8Bit() : QByteArray("wayland-test"));
    QFile comm(QStringLiteral("/proc/self/comm"));
    QVERIFY(comm.open(QIODevice::ReadOnly));
    const QString self = QString::fromUtf8(comm.readAll()).trimmed();
    QCOMPARE(WaylandCompositorName(), listening ? self : QString());
    ::close(socket);
}

QTEST_APPLESS_MAIN(TestWaylandCompositor)
#include "test_wayland_compositor.moc"
