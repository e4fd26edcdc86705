#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

// The accessibility bus as a screen reader reads it: the test's Python client
// (atspi_client.py, named by the target's PIPSTACK_ATSPI_CLIENT), one JSON
// object a line each way.
class TBusClient {
  public:
    bool Start(const QProcessEnvironment& Environment, QString* Problem)
    {
        Process.setProcessEnvironment(Environment);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(QStringLiteral(PIPSTACK_PYTHON), {QStringLiteral(PIPSTACK_ATSPI_CLIENT)});
        if (!Process.waitForStarted(10000)) {
            *Problem = QStringLiteral("the bus client did not start: ") + Process.errorString();
            return false;
        }
        const QJsonObject hello = ReadAnswer(90000);
        if (!hello.value(QStringLiteral("ready")).toBool()) {
            *Problem = QStringLiteral("the bus client is not ready: ") +
                       QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact));
            return false;
        }
        return true;
    }

    ~TBusClient()
    {
        if (Process.state() == QProcess::NotRunning) return;
        Process.closeWriteChannel();
        if (!Process.waitForFinished(5000)) {
            Process.kill();
            Process.waitForFinished(2000);
        }
    }

    QJsonObject Ask(const QJsonObject& Request)
    {
        Process.write(QJsonDocument(Request).toJson(QJsonDocument::Compact) + '\n');
        return ReadAnswer(60000);
    }

  private:
    QJsonObject ReadAnswer(int TimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!Buffer.contains('\n') && timer.elapsed() < TimeoutMs &&
               Process.state() == QProcess::Running) {
            Process.waitForReadyRead(100);
            Buffer += Process.readAllStandardOutput();
        }
        const qsizetype end = Buffer.indexOf('\n');
        if (end < 0)
            return {{QStringLiteral("error"), QStringLiteral("no answer from the client")}};
        const QByteArray line = Buffer.left(end);
        Buffer.remove(0, end + 1);
        return QJsonDocument::fromJson(line).object();
    }

    QProcess Process;
    QByteArray Buffer;
};

// The accessibility bus, as a desktop session starts it for a screen reader
// (the launcher named by the target's PIPSTACK_ATSPI_BUS_LAUNCHER); none, with
// the reason in Problem, outside a session bus of the test's own or where
// the launcher does not start.
inline std::unique_ptr<QProcess> StartAccessibilityBus(const QProcessEnvironment& Environment,
                                                       QString* Problem)
{
    // run-test gives a test without a bus of its own none at all ("disabled:").
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (bus.isEmpty() || bus.startsWith(QLatin1String("disabled:"))) {
        *Problem = QStringLiteral("no session bus: the test runs inside dbus-run-session");
        return nullptr;
    }
    auto launcher = std::make_unique<QProcess>();
    launcher->setProcessEnvironment(Environment);
    launcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher->start(QStringLiteral(PIPSTACK_ATSPI_BUS_LAUNCHER),
                    {QStringLiteral("--launch-immediately")});
    if (!launcher->waitForStarted(10000)) {
        *Problem = QStringLiteral("at-spi-bus-launcher did not start");
        return nullptr;
    }
    return launcher;
}
