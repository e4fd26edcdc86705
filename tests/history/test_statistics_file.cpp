#include "EInOutError.h"
#include "TStatisticsFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <random>
#include <sstream>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Contents(const std::string& Name)
{
    std::ifstream in(Name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const std::string& Name, const std::string& Text)
{
    std::ofstream(Name, std::ios::binary) << Text;
}

void CountPlayed(TStatistics& Figures)
{
    Figures.CountPlayed();
}

// A second game in a process of its own: counts Games games, then ends.
pid_t CountInChild(const std::string& Name, int Games)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            TStatisticsFile file(Name);
            for (int n = 0; n < Games; ++n)
                file.Change(CountPlayed);
        } catch (const EInOutError&) {
            status = 1;
        }
        ::_exit(status);
    }
    return pid;
}

int ExitOf(pid_t Pid)
{
    int status = 0;
    ::waitpid(Pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestStatisticsFile : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void aMissingFileIsAFreshStartAndIsMadeAtTheFirstCount();
    void aDamagedFileIsKeptAsideOnceAndCountingStartsAgain();
    void anEarlierDamagedFileIsKeptToo();
    void gamesSavingAtOnceLoseNoCount();
    void aGameKilledWhileSavingLeavesTheFiguresBeforeOrAfter();
    void aFileThatCannotBeReadIsAnErrorNotAFreshStart();

  private:
    std::unique_ptr<QTemporaryDir> Folder;
    std::string Name;
};

void TestStatisticsFile::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(Folder->isValid());
    Name = Folder->filePath(QStringLiteral("statistics")).toStdString();
}

void TestStatisticsFile::aMissingFileIsAFreshStartAndIsMadeAtTheFirstCount()
{
    TStatisticsFile file(Name);
    QCOMPARE(file.Read(), TStatistics{});
    QVERIFY(::access(Name.c_str(), F_OK) != 0);

    file.Change([](TStatistics& s) {
        s.CountPlayed();
        s.CountWin(42, true);
    });
    TStatistics expected;
    expected.CountPlayed();
    expected.CountWin(42, true);
    QCOMPARE(Contents(Name), WriteStatistics(expected));
    QCOMPARE(TStatisticsFile(Name).Read(), expected);
    QCOMPARE(file.TakeDamagedName(), std::string());
}

void TestStatisticsFile::aDamagedFileIsKeptAsideOnceAndCountingStartsAgain()
{
    const std::string damaged = "Pipstack statistics 1\nplayed 3\nwon 9\n";
    Put(Name, damaged);
    TStatisticsFile file(Name);
    const TStatistics after = file.Change(CountPlayed);
    QCOMPARE(after.Played, 1);
    QCOMPARE(file.TakeDamagedName(), Name + ".damaged");
    QCOMPARE(file.TakeDamagedName(), std::string());
    QCOMPARE(Contents(Name + ".damaged"), damaged);
    QCOMPARE(TStatisticsFile(Name).Read(), after);
}

void TestStatisticsFile::anEarlierDamagedFileIsKeptToo()
{
    Put(Name + ".damaged", "the first");
    Put(Name, "the second");
    TStatisticsFile file(Name);
    QCOMPARE(file.Read(), TStatistics{});
    QCOMPARE(file.TakeDamagedName(), Name + ".damaged-2");
    QCOMPARE(Contents(Name + ".damaged"), std::string("the first"));
    QCOMPARE(Contents(Name + ".damaged-2"), std::string("the second"));
}

void TestStatisticsFile::gamesSavingAtOnceLoseNoCount()
{
    constexpr int games = 4;
    constexpr int each = 150;
    std::vector<pid_t> children;
    for (int n = 0; n < games; ++n)
        children.push_back(CountInChild(Name, each));
    for (const pid_t child : children)
        QCOMPARE(ExitOf(child), 0);
    TStatisticsFile file(Name);
    QCOMPARE(file.Read().Played, games * each);
    QCOMPARE(file.TakeDamagedName(), std::string());
}

void TestStatisticsFile::aGameKilledWhileSavingLeavesTheFiguresBeforeOrAfter()
{
    std::mt19937 random(20270104);
    int last = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = CountInChild(Name, 1000000);
        ::usleep(std::uniform_int_distribution<int>(200, 5000)(random));
        ::kill(child, SIGKILL);
        ExitOf(child);
        TStatisticsFile file(Name);
        const TStatistics figures = file.Read();
        QCOMPARE(file.TakeDamagedName(), std::string());
        QVERIFY2(figures.Played >= last, "a count was lost");
        last = figures.Played;
    }
    QVERIFY(last > 0);
}

void TestStatisticsFile::aFileThatCannotBeReadIsAnErrorNotAFreshStart()
{
    QVERIFY(::mkdir(Name.c_str(), 0700) == 0);
    TStatisticsFile file(Name);
    QVERIFY_THROWS_EXCEPTION(EInOutError, file.Change(CountPlayed));
    struct stat st {};
    QVERIFY(::stat(Name.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    QVERIFY(::access((Name + ".damaged").c_str(), F_OK) != 0);
}

QTEST_APPLESS_MAIN(TestStatisticsFile)
#include "test_statistics_file.moc"
