#include "RecordsFixture.h"

#include "EInOutError.h"
#include "TextFile.h"

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

namespace {

// The error a call raised: its code and text, or 0 and nothing.
struct TOutcome {
    int Code = 0;
    QString Text;
};

template <class F> TOutcome Outcome(F&& Call)
{
    try {
        Call();
    } catch (const EInOutError& e) {
        return {e.ErrorCode, QString::fromUtf8(e.what())};
    }
    return {};
}

QByteArray Zeros(int Count)
{
    return QByteArray(Count, '0');
}

} // namespace

class TestPlayerList : public QObject {
    Q_OBJECT
  private slots:
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    void cleanup() { Folder.reset(); }

    void loadFollowsTheReadingRules_data();
    void loadFollowsTheReadingRules();
    void aMissingFileIsWrittenWithTheDefaults();
    void aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults_data();
    void aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults();
    void aHugeNameLineKeepsOnlyItsStart();
    void aLineEndAcrossTheReadBufferIsOneLineEnd();

    void rankOfLetsTiesGoBelow_data();
    void rankOfLetsTiesGoBelow();
    void insertPushesTheEntriesBelowDown_data();
    void insertPushesTheEntriesBelowDown();
    void blankEntriesShowNoNameAndNoScore();

    void saveWritesTheFileBytes_data();
    void saveWritesTheFileBytes();
    void nameBytesSurviveSaveAndLoad();
    void saveReplacesALongerFileAndKeepsItsMode();
    void saveRefusesWhatMayNotBeReplacedEvenForRoot_data();
    void saveRefusesWhatMayNotBeReplacedEvenForRoot();
    void aSaveFailingPartWayLeavesTheOldFileWhole();

  private:
    std::unique_ptr<TCurrentFolder> Folder;
};

void TestPlayerList::loadFollowsTheReadingRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TRows>("table");
    QTest::addColumn<int>("error");

    const TPlayer blank;
    const int invalid = EInOutError::InvalidNumericInput;
    QTest::newRow("empty file") << QByteArray() << Defaults << 0;
    QTest::newRow("file of defaults") << FileOf(Defaults) << Defaults << 0;
    QTest::newRow("ten distinct entries") << FileOf(Numbered()) << Numbered() << 0;
    QTest::newRow("three lines") << QByteArray("A\r\n120\r\nB\r\n") << Rows({{"A", 120}, {"B", 0}})
                                 << 0;
    QTest::newRow("score after spaces, before a word")
        << QByteArray("A\r\n  42 steps\r\n") << Rows({{"A", 42}}) << 0;
    QTest::newRow("plus sign") << QByteArray("A\r\n+7\r\n") << Rows({{"A", 7}}) << 0;
    QTest::newRow("minus sign") << QByteArray("A\r\n-3\r\n") << Rows({{"A", -3}}) << 0;
    QTest::newRow("rest of the score line skipped")
        << QByteArray("A\r\n5 6\r\nB\r\n7\r\n") << Rows({{"A", 5}, {"B", 7}}) << 0;
    QTest::newRow("control characters before a score")
        << QByteArray("A\r\n\t\x01\x1f\r\n42\r\n") << Rows({{"A", 42}}) << 0;
    QTest::newRow("spaces stay in a name") << QByteArray(" A \r\n1\r\n") << Rows({{" A ", 1}}) << 0;
    QTest::newRow("empty score line before a name")
        << QByteArray("A\r\n\r\nB\r\n77\r\n") << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("empty score line before a number")
        << QByteArray("A\r\n\r\n77\r\nB\r\n5\r\n") << Rows({{"A", 77}, {"B", 5}}) << 0;
    QTest::newRow("bad score at rank 3 keeps ranks 1 and 2")
        << QByteArray("A\r\n1\r\nB\r\n2\r\nC\r\nx\r\nD\r\n4\r\n")
        << Rows({{"A", 1}, {"B", 2}, {"C", 0}}, blank) << invalid;
    QTest::newRow("line feeds only: one name")
        << QByteArray("A\n120\nB\n5\n") << Rows({{"A\n120\nB\n5\n", 0}}) << 0;
    QTest::newRow("line feed inside a name")
        << QByteArray("A\nB\r\n9\r\n") << Rows({{"A\nB", 9}}) << 0;
    QTest::newRow("carriage returns alone end lines")
        << QByteArray("A\r9\rB\r8\r") << Rows({{"A", 9}, {"B", 8}}) << 0;
    QTest::newRow("a second line feed starts the next name")
        << QByteArray("A\r\n9\r\n\nB\r\n8\r\n") << Rows({{"A", 9}, {"\nB", 8}}) << 0;
    QTest::newRow("score without a line end") << QByteArray("A\r\n5") << Rows({{"A", 5}}) << 0;
    QTest::newRow("Ctrl-Z ends the file") << QByteArray("A\r\n5\r\n\x1a"
                                                        "B\r\n6\r\n")
                                          << Rows({{"A", 5}}) << 0;
    QTest::newRow("Ctrl-Z inside a name") << QByteArray("A\x1a"
                                                        "B\r\n5\r\n")
                                          << Rows({{"A", 0}}) << 0;
    QTest::newRow("Ctrl-Z is no blank before a score") << QByteArray("A\r\n \x1a"
                                                                     "7\r\n")
                                                       << Rows({{"A", 0}}) << 0;
    QTest::newRow("Ctrl-Z ends a score word")
        << QByteArray("A\r\n12\x1a") << Rows({{"A", 12}}) << 0;
    QTest::newRow("lines after the twentieth are not read") << FileOf(Defaults) + "junk\r\nx\r\n"
                                                            << Defaults << 0;
    QTest::newRow("33-character word: the 33rd digit is left") << "A\r\n" + Zeros(31) + "79\r\n"
                                                               << Rows({{"A", 7}}) << 0;
    QTest::newRow("33-character word: the 33rd letter is left") << "A\r\n" + Zeros(31) + "7x\r\n"
                                                                << Rows({{"A", 7}}) << 0;
    QTest::newRow("33-character word: only zeros taken") << "A\r\n" + Zeros(32) + "7\r\n"
                                                         << Rows({{"A", 0}}) << 0;
    QTest::newRow("32-character word with a letter") << "A\r\n" + Zeros(30) + "7x\r\n"
                                                     << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("largest number")
        << QByteArray("A\r\n2147483647\r\n") << Rows({{"A", 2147483647}}) << 0;
    QTest::newRow("smallest number")
        << QByteArray("A\r\n-2147483648\r\n") << Rows({{"A", -2147483647 - 1}}) << 0;
    QTest::newRow("one above the range")
        << QByteArray("A\r\n2147483648\r\n") << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("one below the range")
        << QByteArray("A\r\n-2147483649\r\n") << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("twenty digits")
        << QByteArray("A\r\n99999999999999999999\r\n") << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("sign alone") << QByteArray("A\r\n+\r\n") << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("two signs") << QByteArray("A\r\n-+1\r\n") << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("sign inside") << QByteArray("A\r\n1-2\r\n") << Rows({{"A", 0}}, blank)
                                 << invalid;
    QTest::newRow("hexadecimal") << QByteArray("A\r\n$1F\r\n") << Rows({{"A", 0}}, blank)
                                 << invalid;
    QTest::newRow("byte above 127 in a word") << QByteArray("A\r\n4\xe0"
                                                            "2\r\n")
                                              << Rows({{"A", 0}}, blank) << invalid;
}

void TestPlayerList::loadFollowsTheReadingRules()
{
    QFETCH(QByteArray, file);
    QFETCH(TRows, table);
    QFETCH(int, error);
    WriteRecords(file);

    TPlayerList list;
    const TOutcome outcome = Outcome([&] { list.Load(); });

    QCOMPARE(outcome.Code, error);
    if (error == EInOutError::InvalidNumericInput)
        QCOMPARE(outcome.Text, QStringLiteral("Invalid numeric input"));
    QCOMPARE(Describe(list), Describe(table));
    QCOMPARE(ReadRecords(), file);
}

void TestPlayerList::aMissingFileIsWrittenWithTheDefaults()
{
    TPlayerList list;
    list.Load();
    QCOMPARE(Describe(list), Describe(Defaults));
    const QByteArray defaults = QByteArray("Anonymous\r\n500\r\n").repeated(10);
    QCOMPARE(defaults.size(), 160);
    QCOMPARE(ReadRecords(), defaults);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

void TestPlayerList::aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults_data()
{
    QTest::addColumn<bool>("folderInTheWay");
    QTest::newRow("folder not writable, no file") << false;
    QTest::newRow("a folder of the file's name") << true;
}

void TestPlayerList::aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults()
{
    QFETCH(bool, folderInTheWay);
    if (folderInTheWay)
        QVERIFY(QDir().mkdir(QString::fromLatin1(RecordsFileName)));
    else
        Folder->SetMode(0555);
    const QStringList before = Folder->Entries();

    TPlayerList list = ListOf(Numbered());
    const TOutcome outcome = Outcome([&] { list.Load(); });

    QCOMPARE(outcome.Code, 103);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error 103"));
    QCOMPARE(Describe(list), Describe(Defaults));
    QCOMPARE(Folder->Entries(), before);
}

void TestPlayerList::aHugeNameLineKeepsOnlyItsStart()
{
    const std::string bytes = std::string(3'000'000, 'x') + "\r\n7\r\nB\r\n8\r\n";
    TTextReader reader(bytes);
    TPlayerList list;
    list.Read(reader);
    QCOMPARE(list.Player(1).Name, std::string(TPlayerList::NameLimit, 'x'));
    QCOMPARE(list.Player(1).Score, 7);
    QCOMPARE(list.Player(2), (TPlayer{"B", 8}));
    QCOMPARE(list.Player(3), DefaultPlayer);
}

void TestPlayerList::aLineEndAcrossTheReadBufferIsOneLineEnd()
{
    // The reader takes the file 4096 bytes at a time: the CR is the last byte
    // of the first piece and its LF the first of the second.
    const QByteArray name(4095, 'n');
    WriteRecords(name + "\r\n\n7\r\nB\r\n8\r\n");
    TPlayerList list;
    list.Load();
    QCOMPARE(list.Player(1), (TPlayer{name.toStdString(), 7}));
    QCOMPARE(list.Player(2), (TPlayer{"B", 8}));
}

void TestPlayerList::rankOfLetsTiesGoBelow_data()
{
    QTest::addColumn<TRows>("table");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("rank");
    const TRows gaps = Rows({{"a", 100}, {"b", 200}, {"c", 200}, {"d", 300}}, TPlayer{});
    QTest::newRow("defaults, 1") << Defaults << 1 << 1;
    QTest::newRow("defaults, 499") << Defaults << 499 << 1;
    QTest::newRow("defaults, 500 ties the tenth") << Defaults << 500 << 0;
    QTest::newRow("defaults, 600") << Defaults << 600 << 0;
    QTest::newRow("defaults, 0") << Defaults << 0 << 0;
    QTest::newRow("defaults, -5") << Defaults << -5 << 0;
    QTest::newRow("200 goes below both 200s") << gaps << 200 << 4;
    QTest::newRow("best score") << gaps << 99 << 1;
    QTest::newRow("blank entries are never beaten") << gaps << 301 << 0;
    QTest::newRow("all blank") << Rows({}, TPlayer{}) << 1 << 0;
    QTest::newRow("numbered, just under the tenth") << Numbered() << 999 << 10;
    QTest::newRow("numbered, tie with the ninth") << Numbered() << 900 << 10;
}

void TestPlayerList::rankOfLetsTiesGoBelow()
{
    QFETCH(TRows, table);
    QFETCH(int, score);
    QFETCH(int, rank);
    QCOMPARE(ListOf(table).RankOf(score), rank);
}

void TestPlayerList::insertPushesTheEntriesBelowDown_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<TRows>("table");
    TRows first = Numbered();
    first.insert(first.begin(), {"new", 50});
    first.pop_back();
    TRows tenth = Numbered();
    tenth.back() = {"new", 950};
    TRows middle = Numbered();
    middle.insert(middle.begin() + 5, {"new", 500});
    middle.pop_back();
    QTest::newRow("rank 1 drops the old tenth") << 50 << first;
    QTest::newRow("rank 10 replaces only the tenth") << 950 << tenth;
    QTest::newRow("a tie goes below the 500 of rank 5") << 500 << middle;
    QTest::newRow("no rank, no change") << 1000 << Numbered();
}

void TestPlayerList::insertPushesTheEntriesBelowDown()
{
    QFETCH(int, score);
    QFETCH(TRows, table);
    TPlayerList list = ListOf(Numbered());
    list.Insert("new", score);
    QCOMPARE(Describe(list), Describe(table));
}

void TestPlayerList::blankEntriesShowNoNameAndNoScore()
{
    const TPlayerList list = ListOf(Rows({{"A", 0}, {"B", -3}, {"C", 1}, {"", 42}}));
    QCOMPARE(list.NameText(1), std::string());
    QCOMPARE(list.ScoreText(1), std::string());
    QCOMPARE(list.NameText(2), std::string());
    QCOMPARE(list.ScoreText(2), std::string());
    QCOMPARE(list.NameText(3), std::string("C"));
    QCOMPARE(list.ScoreText(3), std::string("1"));
    QCOMPARE(list.NameText(4), std::string());
    QCOMPARE(list.ScoreText(4), std::string("42"));
}

void TestPlayerList::saveWritesTheFileBytes_data()
{
    QTest::addColumn<TRows>("table");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("defaults: 160 bytes")
        << Defaults << QByteArray("Anonymous\r\n500\r\n").repeated(10);
    QTest::newRow("blank, negative, extreme and non-ASCII entries")
        << Rows({{"", 0},
                 {"neg", -3},
                 {"min", -2147483647 - 1},
                 {"\xc8\xe2\xe0\xed", 2147483647},
                 {"Zo\xc3\xab", 7}})
        << QByteArray("\r\n0\r\nneg\r\n-3\r\nmin\r\n-2147483648\r\n\xc8\xe2\xe0\xed\r\n"
                      "2147483647\r\nZo\xc3\xab\r\n7\r\n") +
               QByteArray("Anonymous\r\n500\r\n").repeated(5);
}

void TestPlayerList::saveWritesTheFileBytes()
{
    QFETCH(TRows, table);
    QFETCH(QByteArray, file);
    ListOf(table).Save();
    QCOMPARE(ReadRecords(), file);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

void TestPlayerList::nameBytesSurviveSaveAndLoad()
{
    const TRows table = Rows(
        {{"\xc8\xe2\xe0\xed", 1}, {"tab\there", 2}, {"lf\ninside", 3}, {"  ", 4}, {"\xff\xfe", 5}});
    ListOf(table).Save();
    TPlayerList list;
    list.Load();
    QCOMPARE(Describe(list), Describe(table));
}

void TestPlayerList::saveReplacesALongerFileAndKeepsItsMode()
{
    WriteRecords(QByteArray(1000, 'z'));
    SetRecordsMode(0640);
    ListOf(Defaults).Save();
    QCOMPARE(ReadRecords(), FileOf(Defaults));
    struct stat st {};
    QCOMPARE(::stat(RecordsFileName, &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestPlayerList::saveRefusesWhatMayNotBeReplacedEvenForRoot_data()
{
    QTest::addColumn<int>("fileMode"); // -1: no file
    QTest::addColumn<int>("folderMode");
    QTest::newRow("read-only file") << 0444 << 0755;
    QTest::newRow("file without any permission") << 0000 << 0755;
    QTest::newRow("read-only folder with a file") << 0644 << 0555;
    QTest::newRow("read-only folder without a file") << -1 << 0555;
}

void TestPlayerList::saveRefusesWhatMayNotBeReplacedEvenForRoot()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    const bool hasFile = fileMode >= 0;
    const QByteArray old = FileOf(Numbered());
    if (hasFile) {
        WriteRecords(old);
        SetRecordsMode(mode_t(fileMode));
    }
    Folder->SetMode(mode_t(folderMode));
    const QStringList before = Folder->Entries();

    const TOutcome outcome = Outcome([] { ListOf(Defaults).Save(); });

    QCOMPARE(outcome.Code, 103);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error 103"));
    QCOMPARE(Folder->Entries(), before);
    if (hasFile) {
        Folder->SetMode(0755);
        SetRecordsMode(0644);
        QCOMPARE(ReadRecords(), old);
    }
}

void TestPlayerList::aSaveFailingPartWayLeavesTheOldFileWhole()
{
    // A file size limit makes the write itself fail, for root as for anyone.
    const QByteArray old = FileOf(Numbered());
    WriteRecords(old);
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const TOutcome outcome = Outcome([] { ListOf(Defaults).Save(); });

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QCOMPARE(outcome.Code, EFBIG);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error %1").arg(EFBIG));
    QCOMPARE(ReadRecords(), old);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

QTEST_GUILESS_MAIN(TestPlayerList)
#include "test_player_list.moc"
