/*
 * Checks that a records file with a line of more than two gigabytes loads in little memory and
 * still yields its entries. Each data row gives the head and tail of a sparse file; the test
 * writes it in a temporary folder, loads it with a TPlayerList, and checks the growth of peak
 * memory and the players read.
 */
#include "TPlayerList.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace {

// Past 2^31, so that no 32-bit count or offset can hold it.
constexpr off_t Huge = (off_t(1) << 31) + 5;

// A records file of Head, Huge zero bytes (a hole, so it costs no disk) and Tail.
void WriteSparse(const QByteArray& Head, const QByteArray& Tail)
{
    const int fd = ::open(RecordsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, Head.data(), size_t(Head.size())), ssize_t(Head.size()));
    // Writing past the end leaves the gap that reads as zero bytes: after the 5 bytes of "Bob\r\n"
    // the tail starts at 5 + Huge.
    QCOMPARE(::pwrite(fd, Tail.data(), size_t(Tail.size()), Head.size() + Huge),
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
    void gigabyteLinesAreReadInBoundedMemory_data();
    void gigabyteLinesAreReadInBoundedMemory();
};

void TestRecordsBounds::gigabyteLinesAreReadInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<TPlayer>("first");
    QTest::addColumn<TPlayer>("second");
    const TPlayer vera{"Vera", 5};
    QTest::newRow("a name line of gigabytes keeps its first bytes")
        << QByteArray() << QByteArray("\r\n42\r\nVera\r\n5\r\n")
        << TPlayer{std::string(TPlayerList::NameLimit, '\0'), 42} << vera;
    QTest::newRow("gigabytes of blanks before a score are skipped")
        << QByteArray("Bob\r\n") << QByteArray("17\r\nVera\r\n5\r\n") << TPlayer{"Bob", 17} << vera;
    QTest::newRow("gigabytes after a score word are skipped with its line")
        << QByteArray("Bob\r\n17 ") << QByteArray("\r\nVera\r\n5\r\n") << TPlayer{"Bob", 17}
        << vera;
}

void TestRecordsBounds::gigabyteLinesAreReadInBoundedMemory()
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
    // Restored before the checks, because a failing check returns at once.
    QDir::setCurrent(previous);
    // 64 MiB, against more than 2 GiB in the file.
    QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
    QVERIFY(list.Player(1) == first);
    QVERIFY(list.Player(2) == second);
    for (int k = 3; k <= TPlayerList::PlayerCount; ++k)
        QVERIFY(list.Player(k) == DefaultPlayer);
}

QTEST_GUILESS_MAIN(TestRecordsBounds)
#include "test_records_bounds.moc"
