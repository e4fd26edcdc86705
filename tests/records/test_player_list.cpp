#include "RecordsFixture.h"

#include "EInOutError.h"
#include "TextFile.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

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

constexpr uid_t Nobody = 65534;

bool Root()
{
    return ::geteuid() == 0;
}

// The records code as another program in the current folder, answering line
// by line; unprivileged, it runs as the user nobody.
class THelper {
  public:
    explicit THelper(const QStringList& Arguments, bool Unprivileged = false)
    {
        Process.setWorkingDirectory(QDir::currentPath());
        if (Unprivileged)
            Process.start(QStringLiteral("setpriv"),
                          QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                      QStringLiteral(RECORDS_HELPER)} +
                              Arguments);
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

QByteArray ProcessAnswer(const QStringList& Arguments, bool Unprivileged = false)
{
    THelper helper(Arguments, Unprivileged);
    return helper.Line();
}

struct stat StatOf(const QString& Path, bool Link = false)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(Path);
    if ((Link ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) != 0) st.st_ino = 0;
    return st;
}

QByteArray Contents(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

} // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class TestPlayerList : public QObject {
    Q_OBJECT
  private slots:
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    void cleanup() { Folder.reset(); }

    void loadFollowsTheReadingRules_data();
    void loadFollowsTheReadingRules();
    void aMissingFileIsWrittenWithTheDefaults();
    void aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults();
    void aFileThatExistsButCannotBeReadIsKeptAndReported_data();
    void aFileThatExistsButCannotBeReadIsKeptAndReported();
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
    void aWritableFileInAFolderThatCannotBeWrittenIsWrittenInPlace_data();
    void aWritableFileInAFolderThatCannotBeWrittenIsWrittenInPlace();
    void linksAreWrittenThroughAndNothingTakesAnotherFilesOwner_data();
    void linksAreWrittenThroughAndNothingTakesAnotherFilesOwner();
    void noTemporaryFileOutlivesItsSave_data();
    void noTemporaryFileOutlivesItsSave();
    void resultsOfGamesSavingAtOnceAreAllKept_data();
    void resultsOfGamesSavingAtOnceAreAllKept();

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

void TestPlayerList::aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults()
{
    Folder->SetMode(0555);
    const QStringList before = Folder->Entries();

    TPlayerList list = ListOf(Numbered());
    const TOutcome outcome = Outcome([&] { list.Load(); });

    QCOMPARE(outcome.Code, 103);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error 103"));
    QCOMPARE(Describe(list), Describe(Defaults));
    QCOMPARE(Folder->Entries(), before);
}

void TestPlayerList::aFileThatExistsButCannotBeReadIsKeptAndReported_data()
{
    // How the file is put in place; the error Load raises.
    QTest::addColumn<std::function<void()>>("arrange");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("unprivileged");
    const auto withMode = [](mode_t Mode) {
        return std::function<void()>([Mode] {
            WriteRecords(FileOf(Numbered()));
            SetRecordsMode(Mode);
        });
    };
    QTest::newRow("writable but unreadable, by its bits") << withMode(0200) << EACCES << false;
    QTest::newRow("no permission at all, by its bits") << withMode(0000) << EACCES << false;
    QTest::newRow("writable but unreadable, as an unprivileged owner") << std::function<void()>([] {
        WriteRecords(FileOf(Numbered()));
        QCOMPARE(::chown(RecordsFileName, Nobody, Nobody), 0);
        SetRecordsMode(0200);
    }) << EACCES << true;
    QTest::newRow("a folder of the file's name") << std::function<void()>([] {
        QVERIFY(QDir().mkdir(QString::fromLatin1(RecordsFileName)));
    }) << EISDIR << false;
    QTest::newRow("a pipe of the file's name")
        << std::function<void()>([] { QCOMPARE(::mkfifo(RecordsFileName, 0666), 0); }) << EINVAL
        << false;
}

void TestPlayerList::aFileThatExistsButCannotBeReadIsKeptAndReported()
{
    QFETCH(std::function<void()>, arrange);
    QFETCH(int, error);
    QFETCH(bool, unprivileged);
    if (unprivileged && !Root()) QSKIP("switching to another user needs root");
    Folder->SetMode(0777);
    arrange();
    const QStringList before = Folder->Entries();
    const struct stat old = StatOf(QString::fromLatin1(RecordsFileName));

    TPlayerList list = ListOf(Numbered());
    TOutcome outcome;
    if (unprivileged) {
        outcome.Code = ProcessAnswer({QStringLiteral("load")}, true).sliced(6).toInt();
        list.SetDefaults();
    } else {
        outcome = Outcome([&] { list.Load(); });
    }

    QCOMPARE(outcome.Code, error);
    if (!unprivileged) QCOMPARE(outcome.Text, QStringLiteral("I/O error %1").arg(error));
    QCOMPARE(Describe(list), Describe(Defaults));
    QCOMPARE(Folder->Entries(), before);
    const struct stat now = StatOf(QString::fromLatin1(RecordsFileName));
    QCOMPARE(now.st_ino, old.st_ino);
    QCOMPARE(now.st_mode, old.st_mode);
    if (S_ISREG(now.st_mode)) {
        SetRecordsMode(0644);
        QCOMPARE(ReadRecords(), FileOf(Numbered()));
    }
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
    QTest::newRow("read-only folder with a read-only file") << 0444 << 0555;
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

void TestPlayerList::aWritableFileInAFolderThatCannotBeWrittenIsWrittenInPlace_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("a read-only folder, by its bits") << false;
    QTest::newRow("a folder the unprivileged owner of the file cannot write") << true;
}

void TestPlayerList::aWritableFileInAFolderThatCannotBeWrittenIsWrittenInPlace()
{
    QFETCH(bool, unprivileged);
    if (unprivileged && !Root()) QSKIP("switching to another user needs root");
    // Longer than what is saved, so that the rest must be cut off.
    WriteRecords(FileOf(Numbered()) + QByteArray(500, 'z'));
    SetRecordsMode(0640);
    if (unprivileged) QCOMPARE(::chown(RecordsFileName, Nobody, Nobody), 0);
    Folder->SetMode(unprivileged ? 0755 : 0555);
    const struct stat old = StatOf(QString::fromLatin1(RecordsFileName));

    if (unprivileged)
        QCOMPARE(ProcessAnswer({QStringLiteral("save")}, true), QByteArray("ok"));
    else
        QCOMPARE(Outcome([] { ListOf(Defaults).Save(); }).Code, 0);

    QCOMPARE(ReadRecords(), FileOf(Defaults));
    const struct stat now = StatOf(QString::fromLatin1(RecordsFileName));
    QCOMPARE(now.st_ino, old.st_ino);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

void TestPlayerList::linksAreWrittenThroughAndNothingTakesAnotherFilesOwner_data()
{
    // The records file's name is made a link of this kind to "shared/target.rdt".
    QTest::addColumn<QString>("kind");
    // Whether the name is still a symbolic link afterwards, and the target holds what was saved.
    QTest::addColumn<bool>("stillALink");
    QTest::addColumn<bool>("targetWritten");
    QTest::newRow("symbolic link, absolute") << "absolute" << true << true;
    QTest::newRow("symbolic link, relative") << "relative" << true << true;
    QTest::newRow("symbolic link to a symbolic link") << "chain" << true << true;
    QTest::newRow("hard link") << "hard" << false << true;
    QTest::newRow("dangling symbolic link: replaced by the file") << "dangling" << false << false;
}

void TestPlayerList::linksAreWrittenThroughAndNothingTakesAnotherFilesOwner()
{
    QFETCH(QString, kind);
    QFETCH(bool, stillALink);
    QFETCH(bool, targetWritten);
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    const QString target = Folder->Path() + QStringLiteral("/shared/target.rdt");
    const QByteArray name = RecordsFileName;
    const QByteArray old = FileOf(Numbered());
    if (kind != QLatin1String("dangling")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        // Another user's file, of a mode unlike the new file's.
        if (Root()) QCOMPARE(::chown(QFile::encodeName(target).constData(), Nobody, Nobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    }
    const QByteArray to = QFile::encodeName(target);
    if (kind == QLatin1String("absolute") || kind == QLatin1String("dangling"))
        QCOMPARE(::symlink(to.constData(), name.constData()), 0);
    if (kind == QLatin1String("relative"))
        QCOMPARE(::symlink("shared/target.rdt", name.constData()), 0);
    if (kind == QLatin1String("chain")) {
        QCOMPARE(::symlink("target.rdt", "shared/middle.rdt"), 0);
        QCOMPARE(::symlink("shared/middle.rdt", name.constData()), 0);
    }
    if (kind == QLatin1String("hard")) QCOMPARE(::link(to.constData(), name.constData()), 0);
    const struct stat before = StatOf(target);

    ListOf(Defaults).Save();

    QCOMPARE(ReadRecords(), FileOf(Defaults));
    QCOMPARE(S_ISLNK(StatOf(QString::fromLatin1(name), true).st_mode), stillALink);
    if (targetWritten) {
        QCOMPARE(Contents(target), FileOf(Defaults));
        const struct stat after = StatOf(target);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_nlink, before.st_nlink);
    } else {
        QVERIFY(!QFileInfo::exists(target));
        // A file of its own, owned by who saved it, with the mode of a new file.
        const struct stat own = StatOf(QString::fromLatin1(name), true);
        QCOMPARE(own.st_uid, ::geteuid());
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(own.st_mode & 0777, 0666 & ~mask);
    }
    QCOMPARE(QDir(QStringLiteral("shared"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".target")),
             QStringList());
}

void TestPlayerList::noTemporaryFileOutlivesItsSave_data()
{
    // A file left in the folder before the save, by its name's pid: "dead"
    // or "live" stands for such a process, "" for none.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a killed save leaves nothing") << QString() << QString() << false;
    QTest::newRow("a dead save's file goes") << ".pipstk.rdt.%1.0"
                                             << "dead" << true;
    QTest::newRow("a dead save's later attempt goes") << ".pipstk.rdt.%1.17"
                                                      << "dead" << true;
    QTest::newRow("a running save's file stays") << ".pipstk.rdt.%1.0"
                                                 << "live" << false;
    QTest::newRow("a file of another name stays") << ".pipstk.rdx.%1.0"
                                                  << "dead" << false;
    QTest::newRow("a file without an attempt stays") << ".pipstk.rdt.%1"
                                                     << "dead" << false;
    QTest::newRow("a file without digits stays") << ".pipstk.rdt.x%1.0"
                                                 << "dead" << false;
}

void TestPlayerList::noTemporaryFileOutlivesItsSave()
{
    QFETCH(QString, left);
    QFETCH(QString, owner);
    QFETCH(bool, removed);
    const QByteArray old = FileOf(Numbered());
    WriteRecords(old);

    // Killed while it writes, a save leaves the old file as it was, and no other.
    {
        THelper killed({QStringLiteral("hold")});
        QCOMPARE(killed.Line(), QByteArray("writing"));
        QCOMPARE(::kill(pid_t(killed.Pid()), SIGKILL), 0);
        QVERIFY(killed.Process.waitForFinished(30000));
    }
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
    QCOMPARE(ReadRecords(), old);
    if (left.isEmpty()) return;

    pid_t pid = 1;
    if (owner == QLatin1String("dead")) {
        pid = ::fork();
        if (pid == 0) ::_exit(0);
        QVERIFY(pid > 0);
        QCOMPARE(::waitpid(pid, nullptr, 0), pid);
    }
    const QString stale = left.arg(pid);
    {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ListOf(Defaults).Save();
    QCOMPARE(ReadRecords(), FileOf(Defaults));
    QStringList expected{QString::fromLatin1(RecordsFileName)};
    if (!removed) expected << stale;
    expected.sort();
    QStringList entries = Folder->Entries();
    entries.sort();
    QCOMPARE(entries, expected);
}

void TestPlayerList::resultsOfGamesSavingAtOnceAreAllKept_data()
{
    // Games that load the table, and then enter their results one after the other or all at once.
    QTest::addColumn<int>("games");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("two games, the first saving after both loaded") << 2 << false;
    QTest::newRow("eight games saving at once") << 8 << true;
}

void TestPlayerList::resultsOfGamesSavingAtOnceAreAllKept()
{
    QFETCH(int, games);
    QFETCH(bool, atOnce);
    WriteRecords(FileOf(Defaults));
    const QStringList names{"Alice", "Bob", "Carol", "Dave", "Erin", "Frank", "Grace", "Heidi"};
    // Each game has loaded the table of defaults before any saves.
    std::vector<std::unique_ptr<THelper>> helpers;
    for (int g = 0; g < games; ++g) {
        helpers.push_back(std::make_unique<THelper>(
            QStringList{QStringLiteral("enter"), names[g], QString::number(34 + g)}));
    }
    for (const auto& helper : helpers)
        QCOMPARE(helper->Line(), QByteArray("loaded"));
    QList<int> ranks;
    if (atOnce) {
        for (const auto& helper : helpers)
            helper->Go();
        for (const auto& helper : helpers)
            ranks << helper->Line().sliced(5).toInt();
        std::sort(ranks.begin(), ranks.end());
    } else {
        for (const auto& helper : helpers) {
            helper->Go();
            ranks << helper->Line().sliced(5).toInt();
        }
    }

    TRows saved;
    QList<int> expectedRanks;
    for (int g = 0; g < games; ++g) {
        saved.push_back({names[g].toStdString(), 34 + g});
        expectedRanks << g + 1;
    }
    QCOMPARE(ReadRecords(), FileOf(Rows(saved)));
    if (!atOnce) QCOMPARE(ranks, expectedRanks);
}

QTEST_GUILESS_MAIN(TestPlayerList)
#include "test_player_list.moc"
