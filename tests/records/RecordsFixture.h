#pragma once

#include "TPlayerList.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

using TRows = std::vector<TPlayer>;
Q_DECLARE_METATYPE(TRows)

// A fresh, empty current directory for one test; the folder's mode is given
// back before it is removed, since tests take its write permission away.
class TCurrentFolder {
  public:
    TCurrentFolder() : Previous(QDir::currentPath()) { QDir::setCurrent(Folder.path()); }
    ~TCurrentFolder()
    {
        ::chmod(QFile::encodeName(Folder.path()).constData(), 0700);
        QDir::setCurrent(Previous);
    }
    QString Path() const { return Folder.path(); }
    // Everything in the folder, hidden files included.
    QStringList Entries() const
    {
        return QDir(Folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void SetMode(mode_t Mode) const
    {
        QCOMPARE(::chmod(QFile::encodeName(Folder.path()).constData(), Mode), 0);
    }

  private:
    QTemporaryDir Folder;
    QString Previous;
};

#ifdef RECORDS_HELPER
// How a helper is started: as whom (setpriv's options; none: as this
// process), in which folder (empty: the current one), with which variables
// added to its environment, and under which limit of its resources.
struct THelperStart {
    QStringList User;
    QString Folder;
    QStringList Environment;
    int Resource = -1;
    rlim_t Limit = 0;
};

inline const QStringList AsNobody{"--reuid=65534", "--regid=65534", "--clear-groups"};

// The records code as another program, answering line by line.
class THelper {
  public:
    explicit THelper(const QStringList& Arguments, bool Unprivileged = false)
        : THelper(Arguments, Unprivileged ? THelperStart{AsNobody, {}, {}, -1, 0} : THelperStart{})
    {
    }
    THelper(const QStringList& Arguments, const THelperStart& Start)
    {
        Process.setWorkingDirectory(Start.Folder.isEmpty() ? QDir::currentPath() : Start.Folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : Start.Environment)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        if (Start.Resource >= 0)
            environment.insert(QStringLiteral("PIPSTACK_LIMIT"),
                               QStringLiteral("%1:%2").arg(Start.Resource).arg(Start.Limit));
        Process.setProcessEnvironment(environment);
        if (!Start.User.isEmpty())
            Process.start(QStringLiteral("setpriv"),
                          Start.User + QStringList{QStringLiteral(RECORDS_HELPER)} + Arguments);
        else
            Process.start(QStringLiteral(RECORDS_HELPER), Arguments);
    }
    ~THelper()
    {
        Process.kill();
        Process.waitForFinished(30000);
    }
    // The next line it prints; what there is of it after half a minute without one.
    QByteArray Line()
    {
        const QDeadlineTimer deadline(30000);
        while (!Process.canReadLine() && Process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return Process.readLine().trimmed();
    }
    // Written at once, not when the event loop next runs.
    void Go()
    {
        Process.write("go\n");
        Process.waitForBytesWritten(30000);
    }
    qint64 Pid() const { return Process.processId(); }
    QProcess Process;
};

#endif

inline QByteArray ReadRecords()
{
    QFile file(QString::fromLatin1(RecordsFileName));
    if (!file.open(QIODevice::ReadOnly)) return "<no file>";
    return file.readAll();
}

inline void WriteRecords(const QByteArray& Bytes)
{
    QFile file(QString::fromLatin1(RecordsFileName));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(Bytes), Bytes.size());
}

inline void SetRecordsMode(mode_t Mode)
{
    QCOMPARE(::chmod(RecordsFileName, Mode), 0);
}

// The records file byte by byte, written independently of Save.
inline QByteArray FileOf(const TRows& Rows)
{
    QByteArray bytes;
    for (const TPlayer& p : Rows)
        bytes += QByteArray::fromStdString(p.Name) + "\r\n" + QByteArray::number(p.Score) + "\r\n";
    return bytes;
}

// The first rows given, then Fill up to ten.
inline TRows Rows(TRows First, const TPlayer& Fill = DefaultPlayer)
{
    First.resize(TPlayerList::PlayerCount, Fill);
    return First;
}

inline const TRows Defaults = Rows({});

// Ten entries "P1" 100 to "P10" 1000, each distinct.
inline TRows Numbered()
{
    TRows rows;
    for (int k = 1; k <= TPlayerList::PlayerCount; ++k)
        rows.push_back({"P" + std::to_string(k), 100 * k});
    return rows;
}

inline TPlayerList ListOf(const TRows& Rows)
{
    TPlayerList list;
    std::copy(Rows.begin(), Rows.end(), list.Players.begin());
    return list;
}

// A table as readable text, bytes outside printable ASCII escaped.
inline QString Describe(const TRows& Rows)
{
    QStringList parts;
    int rank = 0;
    for (const TPlayer& p : Rows) {
        QString name;
        for (const char c : p.Name) {
            const auto b = static_cast<unsigned char>(c);
            name += b >= 32 && b < 127 ? QString(QLatin1Char(c))
                                       : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        }
        parts << QStringLiteral("%1 \"%2\" %3").arg(++rank).arg(name).arg(p.Score);
    }
    return parts.join(QStringLiteral(" | "));
}

inline QString Describe(const TPlayerList& List)
{
    return Describe(TRows(List.Players.begin(), List.Players.end()));
}
