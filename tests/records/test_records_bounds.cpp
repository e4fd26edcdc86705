#include "EInOutError.h"
#include "FileSystem.h"
#include "TPlayerList.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// As much as the reader takes, with room for a few lines around it.
constexpr off_t Huge = DataFileLimit - 4096;

// A records file of Head, Gap zero bytes (a hole, so it costs no disk) and Tail.
void WriteSparse(const QByteArray& Head, const QByteArray& Tail, off_t Gap = Huge)
{
    const int fd = ::open(RecordsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, Head.data(), size_t(Head.size())), ssize_t(Head.size()));
    QCOMPARE(::pwrite(fd, Tail.data(), size_t(Tail.size()), Head.size() + Gap),
             ssize_t(Tail.size()));
    QCOMPARE(::close(fd), 0);
}

long PeakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // A high-water mark that never falls, in KiB on Linux, so one reading before the load and one
    // after it bound what the load needed.
    return usage.ru_maxrss;
}

} // namespace

Q_DECLARE_METATYPE(TPlayer)

class TestRecordsBounds : public QObject {
    Q_OBJECT
  private slots:
    void linesUpToTheBoundAreReadInBoundedMemory_data();
    void linesUpToTheBoundAreReadInBoundedMemory();
    void aFileLargerThanTheBoundIsRefusedUnreadAndKept_data();
    void aFileLargerThanTheBoundIsRefusedUnreadAndKept();
};

void TestRecordsBounds::linesUpToTheBoundAreReadInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<TPlayer>("first");
    QTest::addColumn<TPlayer>("second");
    const TPlayer vera{"Vera", 5};
    QTest::newRow("a name line of 16 MiB keeps its first bytes")
        << QByteArray() << QByteArray("\r\n42\r\nVera\r\n5\r\n")
        << TPlayer{std::string(TPlayerList::NameLimit, '\0'), 42} << vera;
    QTest::newRow("16 MiB of blanks before a score are skipped")
        << QByteArray("Bob\r\n") << QByteArray("17\r\nVera\r\n5\r\n") << TPlayer{"Bob", 17} << vera;
    QTest::newRow("16 MiB after a score word are skipped with its line")
        << QByteArray("Bob\r\n17 ") << QByteArray("\r\nVera\r\n5\r\n") << TPlayer{"Bob", 17}
        << vera;
}

void TestRecordsBounds::linesUpToTheBoundAreReadInBoundedMemory()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(TPlayer, first);
    QFETCH(TPlayer, second);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    WriteSparse(head, tail);
    const long before = PeakResidentKiB();
    TPlayerList list;
    list.Load();
    const long grown = PeakResidentKiB() - before;
    QDir::setCurrent(previous);
    // Far below the line's 16 MiB: the reader keeps only what it needs of it.
    QVERIFY2(grown < 4 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
    QVERIFY(list.Player(1) == first);
    QVERIFY(list.Player(2) == second);
    for (int k = 3; k <= TPlayerList::PlayerCount; ++k)
        QVERIFY(list.Player(k) == DefaultPlayer);
}

void TestRecordsBounds::aFileLargerThanTheBoundIsRefusedUnreadAndKept_data()
{
    QTest::addColumn<qint64>("gap");
    QTest::newRow("one byte past the bound") << qint64(DataFileLimit);
    // A sparse file of 100 GB took the reader half a minute, at each opening.
    QTest::newRow("100 GB") << qint64(100) * 1000 * 1000 * 1000;
}

void TestRecordsBounds::aFileLargerThanTheBoundIsRefusedUnreadAndKept()
{
    QFETCH(qint64, gap);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QByteArray head("Bob\r\n17\r\n");
    WriteSparse(head, QByteArray("\r\n"), off_t(gap - head.size() - 1));
    struct stat before {};
    QCOMPARE(::stat(RecordsFileName, &before), 0);
    QCOMPARE(before.st_size, off_t(gap + 1));

    TPlayerList list;
    int code = 0;
    try {
        list.Load();
    } catch (const EInOutError& error) {
        code = error.ErrorCode;
    }
    // A winner's result is not merged into it either.
    int saveCode = 0;
    try {
        list.SaveResult("Eve", 5, 1);
    } catch (const EInOutError& error) {
        saveCode = error.ErrorCode;
    }
    struct stat after {};
    QCOMPARE(::stat(RecordsFileName, &after), 0);
    QDir::setCurrent(previous);
    QCOMPARE(code, int(EInOutError::FileCannotBeReplaced));
    QCOMPARE(saveCode, int(EInOutError::FileCannotBeReplaced));
    for (int k = 1; k <= TPlayerList::PlayerCount; ++k)
        QVERIFY(list.Player(k) == DefaultPlayer);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

QTEST_GUILESS_MAIN(TestRecordsBounds)
#include "test_records_bounds.moc"
