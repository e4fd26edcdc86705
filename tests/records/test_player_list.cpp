/*
 * Runs TPlayerList against a real records file and compares the table, the file's bytes, the
 * folder's entries and the file's owner, mode and links. Each test row works in a folder made by
 * init and dropped by cleanup, and reaches the file by its relative name. What one process can
 * show is called directly through Outcome, which turns an exception into a code and text. What
 * needs another user, a lock held elsewhere, a lowered limit or a killed save is run in the helper
 * program, which answers in single lines. Tests with two programs depend on the order in which
 * those lines are awaited.
 */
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

// Catches just EInOutError. An exception of another type passes through, so it cannot be mistaken
// for a reported code or for success.
template <class F> TOutcome Outcome(F&& Call)
{
    try {
        Call();
    } catch (const EInOutError& e) {
        return {e.ErrorCode, QString::fromUtf8(e.what())};
    }
    return {};
}

// Digits '0', not zero bytes. They pad a score word to an exact length without changing its value:
// Zeros(31) + "79" is a word of 33 characters.
QByteArray Zeros(int Count)
{
    return QByteArray(Count, '0');
}

// The customary id of an unprivileged user on Linux. The tests use the same number as a group id
// when they hand a file over.
constexpr uid_t Nobody = 65534;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by a macro and Clang by __has_feature. The Clang test is
// nested because a preprocessor without __has_feature could not parse the call in the same
// condition.
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

// The effective user is what counts for giving files away and for starting a program as someone
// else. Tests that need either one skip themselves, or leave that step out, when this is false.
bool Root()
{
    return ::geteuid() == 0;
}

// Returns the first line the helper prints. This suits load and save, which answer at once; enter
// prints "loaded" first and then waits for input, so its tests keep the helper object themselves.
QByteArray ProcessAnswer(const QStringList& Arguments, bool Unprivileged = false)
{
    THelper helper(Arguments, Unprivileged);
    return helper.Line();
}

// The same for a helper that needs a particular folder, user or environment.
QByteArray ProcessAnswer(const QStringList& Arguments, const THelperStart& Start)
{
    THelper helper(Arguments, Start);
    return helper.Line();
}

// With Link set the name itself is examined, otherwise what it leads to. On failure the inode is
// 0, so a name that leads nowhere, such as a link to itself, compares equal before and after a
// call instead of comparing leftovers.
struct stat StatOf(const QString& Path, bool Link = false)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(Path);
    if ((Link ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) != 0) st.st_ino = 0;
    return st;
}

// The marker text keeps a file that is missing or cannot be opened apart from an empty one, which
// would give an empty array.
QByteArray Contents(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

} // namespace

// Lets a test table hold a function in a column, so that a row can carry the steps which put its
// file in place.
Q_DECLARE_METATYPE(std::function<void()>)

class TestPlayerList : public QObject {
    Q_OBJECT
  private slots:
    // Called before each row of each test, so no row sees files or modes left by another.
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    // Dropped here and not by the next assignment in init, which would build the new folder object
    // before destroying the old one.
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
    void aLinkIntoAMissingFolderIsReportedAndKept();
    void noTemporaryFileOutlivesItsSave_data();
    void noTemporaryFileOutlivesItsSave();
    void resultsOfGamesSavingAtOnceAreAllKept_data();
    void resultsOfGamesSavingAtOnceAreAllKept();
    void aLockHeldElsewhereIsWaitedForAndThenReported_data();
    void aLockHeldElsewhereIsWaitedForAndThenReported();
    void sharedFilesKeepTheirOwnerGroupModeAndLinks_data();
    void sharedFilesKeepTheirOwnerGroupModeAndLinks();
    void processLimitsAreReportedAsErrors_data();
    void processLimitsAreReportedAsErrors();
    void namesUpToTheBoundComeBackByteForByte_data();
    void namesUpToTheBoundComeBackByteForByte();

  private:
    // Empty between cleanup and the next init; test functions may rely on it being set.
    std::unique_ptr<TCurrentFolder> Folder;
};

// Each row gives the bytes of a file, the ten entries expected after reading it, and the error
// code, 0 for none. Names and scores stand on alternating lines, and the rows go through line
// ends, blanks, the Ctrl-Z end mark, the length of a score word and the range of numbers.
void TestPlayerList::loadFollowsTheReadingRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TRows>("table");
    QTest::addColumn<int>("error");

    // Fills the ranks below a bad score. Where Rows gets no second argument the defaults fill them
    // instead, so a file that merely ends early keeps defaults below its entries, while a bad
    // score leaves blanks there.
    const TPlayer blank;
    const int invalid = EInOutError::InvalidNumericInput;
    QTest::newRow("empty file") << QByteArray() << Defaults << 0;
    QTest::newRow("file of defaults") << FileOf(Defaults) << Defaults << 0;
    QTest::newRow("ten distinct entries") << FileOf(Numbered()) << Numbered() << 0;
    // The file ends where the second score should be. That is no error: B gets 0 and ranks 3 to 10
    // stay at the defaults.
    QTest::newRow("three lines") << QByteArray("A\r\n120\r\nB\r\n") << Rows({{"A", 120}, {"B", 0}})
                                 << 0;
    QTest::newRow("score after spaces, before a word")
        << QByteArray("A\r\n  42 steps\r\n") << Rows({{"A", 42}}) << 0;
    QTest::newRow("plus sign") << QByteArray("A\r\n+7\r\n") << Rows({{"A", 7}}) << 0;
    QTest::newRow("minus sign") << QByteArray("A\r\n-3\r\n") << Rows({{"A", -3}}) << 0;
    QTest::newRow("rest of the score line skipped")
        << QByteArray("A\r\n5 6\r\nB\r\n7\r\n") << Rows({{"A", 5}, {"B", 7}}) << 0;
    // Control characters and line ends before a score are passed over like spaces, so the number
    // may even stand on a later line.
    QTest::newRow("control characters before a score")
        << QByteArray("A\r\n\t\x01\x1f\r\n42\r\n") << Rows({{"A", 42}}) << 0;
    QTest::newRow("spaces stay in a name") << QByteArray(" A \r\n1\r\n") << Rows({{" A ", 1}}) << 0;
    // The empty line is passed over in search of a score, so "B" is taken as the score word and
    // fails; 77 is not reached.
    QTest::newRow("empty score line before a name")
        << QByteArray("A\r\n\r\nB\r\n77\r\n") << Rows({{"A", 0}}, blank) << invalid;
    // Here the search past the empty line finds 77, which becomes A's score, and the names and
    // scores stay in step after it.
    QTest::newRow("empty score line before a number")
        << QByteArray("A\r\n\r\n77\r\nB\r\n5\r\n") << Rows({{"A", 77}, {"B", 5}}) << 0;
    // The name at the failing rank has been stored by then, so C remains with score 0, and D is
    // not read.
    QTest::newRow("bad score at rank 3 keeps ranks 1 and 2")
        << QByteArray("A\r\n1\r\nB\r\n2\r\nC\r\nx\r\nD\r\n4\r\n")
        << Rows({{"A", 1}, {"B", 2}, {"C", 0}}, blank) << invalid;
    // A line feed alone does not end a line. The whole file becomes one name, and the end of the
    // file stands in for its score.
    QTest::newRow("line feeds only: one name")
        << QByteArray("A\n120\nB\n5\n") << Rows({{"A\n120\nB\n5\n", 0}}) << 0;
    QTest::newRow("line feed inside a name")
        << QByteArray("A\nB\r\n9\r\n") << Rows({{"A\nB", 9}}) << 0;
    QTest::newRow("carriage returns alone end lines")
        << QByteArray("A\r9\rB\r8\r") << Rows({{"A", 9}, {"B", 8}}) << 0;
    // CR LF is one line end. The line feed after it is an ordinary byte and goes into the name
    // that follows.
    QTest::newRow("a second line feed starts the next name")
        << QByteArray("A\r\n9\r\n\nB\r\n8\r\n") << Rows({{"A", 9}, {"\nB", 8}}) << 0;
    QTest::newRow("score without a line end") << QByteArray("A\r\n5") << Rows({{"A", 5}}) << 0;
    QTest::newRow("Ctrl-Z ends the file") << QByteArray("A\r\n5\r\n\x1a"
                                                        "B\r\n6\r\n")
                                          << Rows({{"A", 5}}) << 0;
    // The end mark works in the middle of a line: the name is what came before it, and its score
    // is read as at the end of a file, 0 without an error.
    QTest::newRow("Ctrl-Z inside a name") << QByteArray("A\x1a"
                                                        "B\r\n5\r\n")
                                          << Rows({{"A", 0}}) << 0;
    // Ctrl-Z is a control character too, but it must not be passed over like the others, or 7
    // would be read as the score.
    QTest::newRow("Ctrl-Z is no blank before a score") << QByteArray("A\r\n \x1a"
                                                                     "7\r\n")
                                                       << Rows({{"A", 0}}) << 0;
    QTest::newRow("Ctrl-Z ends a score word")
        << QByteArray("A\r\n12\x1a") << Rows({{"A", 12}}) << 0;
    QTest::newRow("lines after the twentieth are not read") << FileOf(Defaults) + "junk\r\nx\r\n"
                                                            << Defaults << 0;
    // A score word is taken up to 32 characters. Here these are 31 zeros and the 7; the 9 is left
    // over and dropped with the rest of the line, so the score is 7 and not 79.
    QTest::newRow("33-character word: the 33rd digit is left") << "A\r\n" + Zeros(31) + "79\r\n"
                                                               << Rows({{"A", 7}}) << 0;
    // The letter is character 33, so it is not part of the word and cannot spoil it. With one zero
    // fewer it would be character 32 and an error, as a row below shows.
    QTest::newRow("33-character word: the 33rd letter is left") << "A\r\n" + Zeros(31) + "7x\r\n"
                                                                << Rows({{"A", 7}}) << 0;
    QTest::newRow("33-character word: only zeros taken") << "A\r\n" + Zeros(32) + "7\r\n"
                                                         << Rows({{"A", 0}}) << 0;
    // 30 zeros, the 7 and the x make exactly 32 characters, so the x is still taken and the word
    // is no number.
    QTest::newRow("32-character word with a letter") << "A\r\n" + Zeros(30) + "7x\r\n"
                                                     << Rows({{"A", 0}}, blank) << invalid;
    QTest::newRow("largest number")
        << QByteArray("A\r\n2147483647\r\n") << Rows({{"A", 2147483647}}) << 0;
    // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
    // sign would have a wider type.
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
    // The literal is broken after the escape so that the digit 2 is not read as part of it.
    QTest::newRow("byte above 127 in a word") << QByteArray("A\r\n4\xe0"
                                                            "2\r\n")
                                              << Rows({{"A", 0}}, blank) << invalid;
}

// Writes the row's bytes, loads them, and compares code, table and file. The table is checked
// after a failure as well, since the entries read before the bad score have to survive it.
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
    // Reading must leave the file alone, even one with a bad score; it is not repaired or replaced
    // by defaults.
    QCOMPARE(ReadRecords(), file);
}

// Load creates a missing file itself, so the file is there without a call of Save.
void TestPlayerList::aMissingFileIsWrittenWithTheDefaults()
{
    TPlayerList list;
    list.Load();
    QCOMPARE(Describe(list), Describe(Defaults));
    // One default entry takes 9 + 2 + 3 + 2 = 16 bytes, ten of them 160.
    const QByteArray defaults = QByteArray("Anonymous\r\n500\r\n").repeated(10);
    QCOMPARE(defaults.size(), 160);
    QCOMPARE(ReadRecords(), defaults);
    // The records file has to be the only entry: nothing used for locking or writing may stay
    // beside it.
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

// The folder has no records file and, by its mode, allows none to be made.
void TestPlayerList::aFileThatCannotBeOpenedOrCreatedLeavesTheDefaults()
{
    Folder->SetMode(0555);
    const QStringList before = Folder->Entries();

    // Starts from another table so that the defaults found afterwards must have been set by the
    // failing load.
    TPlayerList list = ListOf(Numbered());
    const TOutcome outcome = Outcome([&] { list.Load(); });

    QCOMPARE(outcome.Code, 103);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error 103"));
    QCOMPARE(Describe(list), Describe(Defaults));
    QCOMPARE(Folder->Entries(), before);
}

void TestPlayerList::aFileThatExistsButCannotBeReadIsKeptAndReported_data()
{
    // How the file is put in place; every such file gives code 103, as one
    // that can be neither read nor replaced.
    QTest::addColumn<std::function<void()>>("arrange");
    // True for rows where the load has to run in a helper under another user, which is possible
    // just for root.
    QTest::addColumn<bool>("unprivileged");
    // Returns a function instead of acting at once, because the rows are built before the test has
    // set up its folder's mode. The mode is captured by value since the inner function outlives
    // this call.
    const auto withMode = [](mode_t Mode) {
        return std::function<void()>([Mode] {
            WriteRecords(FileOf(Numbered()));
            SetRecordsMode(Mode);
        });
    };
    const auto linkTo = [](const char* Target) {
        return std::function<void()>([Target] { QCOMPARE(::symlink(Target, RecordsFileName), 0); });
    };
    QTest::newRow("writable but unreadable, by its bits") << withMode(0200) << false;
    QTest::newRow("no permission at all, by its bits") << withMode(0000) << false;
    // The file belongs to the user the helper runs as, so the owner bits decide and the system
    // itself refuses the read. The rows above test the same bits in the test's own process.
    QTest::newRow("writable but unreadable, as an unprivileged owner") << std::function<void()>([] {
        WriteRecords(FileOf(Numbered()));
        QCOMPARE(::chown(RecordsFileName, Nobody, Nobody), 0);
        SetRecordsMode(0200);
    }) << true;
    QTest::newRow("no permission at all, as an unprivileged owner") << std::function<void()>([] {
        WriteRecords(FileOf(Numbered()));
        QCOMPARE(::chown(RecordsFileName, Nobody, Nobody), 0);
        SetRecordsMode(0000);
    }) << true;
    QTest::newRow("a folder of the file's name") << std::function<void()>([] {
        QVERIFY(QDir().mkdir(QString::fromLatin1(RecordsFileName)));
    }) << false;
    // Opening a pipe for reading normally waits for a writer, so this row also shows that the load
    // answers instead of hanging.
    QTest::newRow("a pipe of the file's name")
        << std::function<void()>([] { QCOMPARE(::mkfifo(RecordsFileName, 0666), 0); }) << false;
    // Entries of /proc and /sys count as regular files by their type, so a check of the type alone
    // would let them through.
    QTest::newRow("a link to the program's environment in /proc")
        << linkTo("/proc/self/environ") << false;
    QTest::newRow("a link to a file of /proc") << linkTo("/proc/self/status") << false;
    QTest::newRow("a link to a file of /sys") << linkTo("/sys/kernel/uevent_seqnum") << false;
    QTest::newRow("a link to a device") << linkTo("/dev/zero") << false;
    QTest::newRow("a link to itself") << linkTo(RecordsFileName) << false;
}

// Takes a picture of the folder, the file and the name before the load and compares each
// afterwards. A load that took the unreadable file for a missing one would write defaults over it,
// which the inode, the mode and the contents would show.
void TestPlayerList::aFileThatExistsButCannotBeReadIsKeptAndReported()
{
    QFETCH(std::function<void()>, arrange);
    QFETCH(bool, unprivileged);
    if (unprivileged && !Root()) QSKIP("switching to another user needs root");
    // The folder itself allows replacing the file, so the refusal must come from the file. The
    // unprivileged helper also needs this mode to get in.
    Folder->SetMode(0777);
    arrange();
    const QStringList before = Folder->Entries();
    const QString name = QString::fromLatin1(RecordsFileName);
    // Two views of one name: what it leads to, and the name itself. They differ for the rows with
    // links.
    const struct stat old = StatOf(name);
    const struct stat oldName = StatOf(name, true);

    TPlayerList list = ListOf(Numbered());
    TOutcome outcome;
    if (unprivileged) {
        // Drops the six characters "error " and keeps the number.
        outcome.Code = ProcessAnswer({QStringLiteral("load")}, true).sliced(6).toInt();
        // The helper's table cannot be seen from here, so the list is set to what the shared
        // comparison below expects; for these rows that comparison shows nothing more.
        list.SetDefaults();
    } else {
        outcome = Outcome([&] { list.Load(); });
    }

    QCOMPARE(outcome.Code, 103);
    if (!unprivileged) QCOMPARE(outcome.Text, QStringLiteral("I/O error 103"));
    QCOMPARE(Describe(list), Describe(Defaults));
    QCOMPARE(Folder->Entries(), before);
    const struct stat now = StatOf(name);
    // Another inode would mean that a new file had been put in the old one's place.
    QCOMPARE(now.st_ino, old.st_ino);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(StatOf(name, true).st_mode, oldName.st_mode);
    // A regular file is made readable to prove that its bytes are unchanged. This comes after the
    // mode has been compared, because it changes the mode.
    if (S_ISREG(StatOf(name, true).st_mode)) {
        SetRecordsMode(0644);
        QCOMPARE(ReadRecords(), FileOf(Numbered()));
    } else {
        // Nor is anything saved there.
        QCOMPARE(Outcome([] { ListOf(Defaults).Save(); }).Code, 103);
        QCOMPARE(Folder->Entries(), before);
        QCOMPARE(StatOf(name).st_ino, old.st_ino);
    }
}

// The name is cut at the limit, but the rest of its line still has to be consumed: otherwise the
// remaining letters would be taken for the score and fail. Reads from memory, so no file is
// involved.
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
    // The name and its CR fill 4096 bytes. The additional LF is a control character before the
    // score and is passed over, so 7 still belongs to the first name.
    WriteRecords(name + "\r\n\n7\r\nB\r\n8\r\n");
    TPlayerList list;
    list.Load();
    QCOMPARE(list.Player(1), (TPlayer{name.toStdString(), 7}));
    QCOMPARE(list.Player(2), (TPlayer{"B", 8}));
}

// The lowest score is the best, and rank 0 means that the result does not enter the table. An
// equal score goes below the entries already there.
void TestPlayerList::rankOfLetsTiesGoBelow_data()
{
    QTest::addColumn<TRows>("table");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("rank");
    // Four entries and then blanks, to show that free places at the end do not count as places to
    // be won.
    const TRows gaps = Rows({{"a", 100}, {"b", 200}, {"c", 200}, {"d", 300}}, TPlayer{});
    QTest::newRow("defaults, 1") << Defaults << 1 << 1;
    QTest::newRow("defaults, 499") << Defaults << 499 << 1;
    // Ten entries of 500 come before a new 500, which would make it the eleventh.
    QTest::newRow("defaults, 500 ties the tenth") << Defaults << 500 << 0;
    QTest::newRow("defaults, 600") << Defaults << 600 << 0;
    QTest::newRow("defaults, 0") << Defaults << 0 << 0;
    QTest::newRow("defaults, -5") << Defaults << -5 << 0;
    // Only 300 is worse than 200, so the new result takes that entry's place at rank 4.
    QTest::newRow("200 goes below both 200s") << gaps << 200 << 4;
    QTest::newRow("best score") << gaps << 99 << 1;
    // 301 is worse than the four real entries, and the blank ones below do not yield, so there is
    // no rank.
    QTest::newRow("blank entries are never beaten") << gaps << 301 << 0;
    QTest::newRow("all blank") << Rows({}, TPlayer{}) << 1 << 0;
    QTest::newRow("numbered, just under the tenth") << Numbered() << 999 << 10;
    // 900 goes below the ninth entry but still beats the tenth, which gives rank 10.
    QTest::newRow("numbered, tie with the ninth") << Numbered() << 900 << 10;
}

void TestPlayerList::rankOfLetsTiesGoBelow()
{
    QFETCH(TRows, table);
    QFETCH(int, score);
    QFETCH(int, rank);
    QCOMPARE(ListOf(table).RankOf(score), rank);
}

// The expected tables are built with plain vector steps: put the new entry in and drop the last
// one, so that the length stays at ten.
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
    // Index 5 is rank 6, directly below the entry of 500 at rank 5.
    middle.insert(middle.begin() + 5, {"new", 500});
    middle.pop_back();
    QTest::newRow("rank 1 drops the old tenth") << 50 << first;
    QTest::newRow("rank 10 replaces only the tenth") << 950 << tenth;
    QTest::newRow("a tie goes below the 500 of rank 5") << 500 << middle;
    // 1000 ties the tenth entry, so RankOf gives 0 and Insert has to leave the table as it is.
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

// A score of 0 or less marks an entry as blank, even if it has a name. The reverse does not hold:
// an entry with a score but no name still shows its score.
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

// The bytes are spelled out here instead of coming from FileOf, so the file format is checked
// against something independent of the fixture.
void TestPlayerList::saveWritesTheFileBytes_data()
{
    QTest::addColumn<TRows>("table");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("defaults: 160 bytes")
        << Defaults << QByteArray("Anonymous\r\n500\r\n").repeated(10);
    // Name bytes go to the file as they are, whatever their encoding, and the five entries that
    // are not given are defaults.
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

// These names hold a tab, a line feed, nothing but spaces, or bytes that are not UTF-8. The line
// feed survives because it does not end a line by itself when read back.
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
    // 1000 bytes against the 160 to be saved: any left over from the old file would show at the
    // end.
    WriteRecords(QByteArray(1000, 'z'));
    SetRecordsMode(0640);
    ListOf(Defaults).Save();
    QCOMPARE(ReadRecords(), FileOf(Defaults));
    struct stat st {};
    QCOMPARE(::stat(RecordsFileName, &st), 0);
    // The mask takes in the set-id and sticky bits as well as the permissions.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

// Root passes the system's permission checks, so a refusal under root has to come from the save
// looking at the mode bits itself. The rows hold for an ordinary user too.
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
    // Taken after the mode change and compared after the save, so a temporary file left by the
    // refused save would be noticed.
    const QStringList before = Folder->Entries();

    const TOutcome outcome = Outcome([] { ListOf(Defaults).Save(); });

    QCOMPARE(outcome.Code, 103);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error 103"));
    QCOMPARE(Folder->Entries(), before);
    if (hasFile) {
        // The modes are opened up again because the old contents could not be read otherwise by a
        // user who is not root.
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
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Less than the 160 bytes of the defaults, so the save cannot finish.
    small.rlim_cur = 100;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const TOutcome outcome = Outcome([] { ListOf(Defaults).Save(); });

    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are put back before the results are compared, since a failing QCOMPARE
    // returns from the function at once and would leave both in force for later tests.
    std::signal(SIGXFSZ, previousHandler);
    QCOMPARE(outcome.Code, EFBIG);
    QCOMPARE(outcome.Text, QStringLiteral("I/O error %1").arg(EFBIG));
    // The old bytes are complete, so the failed write did not go into the records file itself.
    QCOMPARE(ReadRecords(), old);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

// A new file cannot be made beside the old one here, so the save has to write into the existing
// file.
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
    // With 0755 the folder can be entered by the other user but written by its owner alone; with
    // 0555 its bits forbid writing to everyone.
    Folder->SetMode(unprivileged ? 0755 : 0555);
    const struct stat old = StatOf(QString::fromLatin1(RecordsFileName));

    if (unprivileged)
        QCOMPARE(ProcessAnswer({QStringLiteral("save")}, true), QByteArray("ok"));
    else
        QCOMPARE(Outcome([] { ListOf(Defaults).Save(); }).Code, 0);

    QCOMPARE(ReadRecords(), FileOf(Defaults));
    const struct stat now = StatOf(QString::fromLatin1(RecordsFileName));
    // The same inode shows that the file was written and not replaced; its mode and owner have to
    // stay with it.
    QCOMPARE(now.st_ino, old.st_ino);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
}

// Replacing the name itself would turn a symbolic link into a plain file or part a hard link from
// its other name, and the target would keep the old table.
void TestPlayerList::linksAreWrittenThroughAndNothingTakesAnotherFilesOwner_data()
{
    // The records file's name is made a link of this kind to "shared/target.rdt".
    QTest::addColumn<QString>("kind");
    // Whether the target exists before, the name is still a symbolic link afterwards.
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("stillALink");
    QTest::newRow("symbolic link, absolute") << "absolute" << true << true;
    QTest::newRow("symbolic link, relative") << "relative" << true << true;
    QTest::newRow("symbolic link to a symbolic link") << "chain" << true << true;
    // A hard link is an ordinary name of the file, so lstat does not report a link for it even
    // before the save.
    QTest::newRow("hard link") << "hard" << true << false;
    QTest::newRow("dangling symbolic link: the target is made") << "absolute" << false << true;
    QTest::newRow("dangling relative link: the target is made") << "relative" << false << true;
    QTest::newRow("dangling link to a dangling link: the last target is made")
        << "chain" << false << true;
}

// Sets up the target and a name that leads to it, loads, saves, and then looks at both ends: the
// name must be the same kind of link as before, and the target must hold the new table with its
// owner, mode and link count unchanged.
void TestPlayerList::linksAreWrittenThroughAndNothingTakesAnotherFilesOwner()
{
    QFETCH(QString, kind);
    QFETCH(bool, targetExists);
    QFETCH(bool, stillALink);
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    const QString target = Folder->Path() + QStringLiteral("/shared/target.rdt");
    const QByteArray name = RecordsFileName;
    const QByteArray old = FileOf(Numbered());
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        // Another user's file, of a mode unlike the new file's.
        if (Root()) QCOMPARE(::chown(QFile::encodeName(target).constData(), Nobody, Nobody), 0);
        // A mode that a newly made file would not get by itself, so a target that was replaced
        // without care would be noticed.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    }
    const QByteArray to = QFile::encodeName(target);
    if (kind == QLatin1String("absolute")) QCOMPARE(::symlink(to.constData(), name.constData()), 0);
    if (kind == QLatin1String("relative"))
        QCOMPARE(::symlink("shared/target.rdt", name.constData()), 0);
    if (kind == QLatin1String("chain")) {
        // A relative link is resolved from the folder it lies in, so this one names its neighbour
        // in "shared", while the outer link needs the folder in its text.
        QCOMPARE(::symlink("target.rdt", "shared/middle.rdt"), 0);
        QCOMPARE(::symlink("shared/middle.rdt", name.constData()), 0);
    }
    if (kind == QLatin1String("hard")) QCOMPARE(::link(to.constData(), name.constData()), 0);
    const struct stat before = StatOf(target);

    // A missing target is made by the load, as a missing file would be.
    TPlayerList list;
    QCOMPARE(Outcome([&] { list.Load(); }).Code, 0);
    // An existing target is read through the link; a missing one is created with the defaults,
    // which the table then holds.
    QCOMPARE(Describe(list), Describe(targetExists ? Numbered() : Defaults));
    QCOMPARE(Outcome([] { ListOf(Defaults).Save(); }).Code, 0);

    QCOMPARE(ReadRecords(), FileOf(Defaults));
    QCOMPARE(S_ISLNK(StatOf(QString::fromLatin1(name), true).st_mode), stillALink);
    QCOMPARE(Contents(target), FileOf(Defaults));
    const struct stat after = StatOf(target);
    if (targetExists) {
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_nlink, before.st_nlink);
    } else {
        // A file of its own, owned by who saved it, with the mode of a new file.
        QCOMPARE(after.st_uid, ::geteuid());
        QCOMPARE(after.st_nlink, nlink_t(1));
        // The mask can be read only by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a mask of 022, for example, this is 0644.
        QCOMPARE(after.st_mode & 0777, 0666 & ~mask);
    }
    QStringList entries = Folder->Entries();
    entries.sort();
    QCOMPARE(entries, (QStringList{QString::fromLatin1(name), QStringLiteral("shared")}));
    // The target's folder is listed as well, with hidden names, because a temporary file would be
    // made beside the target and its name starts with a dot.
    QStringList shared =
        QDir(QStringLiteral("shared"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    shared.sort();
    QCOMPARE(shared, kind == QLatin1String("chain")
                         ? (QStringList{QStringLiteral("middle.rdt"), QStringLiteral("target.rdt")})
                         : QStringList{QStringLiteral("target.rdt")});
}

// The link's folder does not exist, so neither load nor save can make the target. Both must report
// this without putting a plain file in the link's place.
void TestPlayerList::aLinkIntoAMissingFolderIsReportedAndKept()
{
    QCOMPARE(::symlink("nowhere/target.rdt", RecordsFileName), 0);
    TPlayerList list = ListOf(Numbered());
    const TOutcome outcome = Outcome([&] { list.Load(); });
    QCOMPARE(outcome.Code, 103);
    QCOMPARE(Describe(list), Describe(Defaults));
    QCOMPARE(Outcome([] { ListOf(Defaults).Save(); }).Code, 103);
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
    QVERIFY(S_ISLNK(StatOf(QString::fromLatin1(RecordsFileName), true).st_mode));
}

// A save clears away the temporary files of saves that died. The rows fix which names count: the
// records name after a dot, then a process number, then an attempt number, and no such process
// running.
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
    // The number in this name belongs to a running process, which might still be writing the file,
    // so it must not be removed.
    QTest::newRow("a running save's file stays") << ".pipstk.rdt.%1.0"
                                                 << "live" << false;
    QTest::newRow("a file of another name stays") << ".pipstk.rdx.%1.0"
                                                  << "dead" << false;
    QTest::newRow("a file without an attempt stays") << ".pipstk.rdt.%1"
                                                     << "dead" << false;
    QTest::newRow("a file without digits stays") << ".pipstk.rdt.x%1.0"
                                                 << "dead" << false;
}

// First kills a helper in the middle of a save and checks the folder, then plants a file by hand
// and saves over it. The row without a name ends after the first part.
void TestPlayerList::noTemporaryFileOutlivesItsSave()
{
    QFETCH(QString, left);
    QFETCH(QString, owner);
    QFETCH(bool, removed);
    const QByteArray old = FileOf(Numbered());
    WriteRecords(old);

    // Killed while it writes, a save leaves the old file as it was, and no other.
    {
        // The block makes the helper go away before the folder is examined and the second part
        // begins.
        THelper killed({QStringLiteral("hold")});
        QCOMPARE(killed.Line(), QByteArray("writing"));
        // SIGKILL cannot be caught, so no clean-up code of the helper can have run.
        QCOMPARE(::kill(pid_t(killed.Pid()), SIGKILL), 0);
        QVERIFY(killed.Process.waitForFinished(30000));
    }
    QCOMPARE(Folder->Entries(), QStringList{QString::fromLatin1(RecordsFileName)});
    QCOMPARE(ReadRecords(), old);
    if (left.isEmpty()) return;

    // Process 1 exists for as long as the system runs, so it serves as the live owner.
    pid_t pid = 1;
    if (owner == QLatin1String("dead")) {
        pid = ::fork();
        // Leaves by _exit so that the child does not run the exit handlers or flush the buffers it
        // shares by copy with the test program.
        if (pid == 0) ::_exit(0);
        QVERIFY(pid > 0);
        // Until it is waited for, an ended child still holds its process number and would look
        // alive.
        QCOMPARE(::waitpid(pid, nullptr, 0), pid);
    }
    const QString stale = left.arg(pid);
    {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The save in this process is the one that has to find the stale file and decide about it.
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
    // Games that load the table, and then enter their results one after the
    // other or all at once; each in a folder of its own, where the file is a
    // hard link to one file; flock failing as on some network file systems.
    QTest::addColumn<int>("games");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("ownFolders");
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("two games, the first saving after both loaded")
        << 2 << false << false << QStringList();
    QTest::newRow("eight games saving at once") << 8 << true << false << QStringList();
    QTest::newRow("eight games in eight folders sharing the file by hard links")
        << 8 << true << true << QStringList();
    // The helper's own flock gives this error, so the games have to keep each other out by some
    // other lock.
    QTest::newRow("eight games saving at once where flock fails")
        << 8 << true << false << QStringList{QStringLiteral("PIPSTACK_FLOCK_FAILS=%1").arg(ENOLCK)};
}

// A game that saved the table it had loaded would wipe out the results entered since. The final
// file holds every result only if each game takes in the current file, under a lock, before it
// writes.
void TestPlayerList::resultsOfGamesSavingAtOnceAreAllKept()
{
    QFETCH(int, games);
    QFETCH(bool, atOnce);
    QFETCH(bool, ownFolders);
    QFETCH(QStringList, environment);
    WriteRecords(FileOf(Defaults));
    const QStringList names{"Alice", "Bob", "Carol", "Dave", "Erin", "Frank", "Grace", "Heidi"};
    // Each game has loaded the table of defaults before any saves.
    std::vector<std::unique_ptr<THelper>> helpers;
    for (int g = 0; g < games; ++g) {
        THelperStart start;
        start.Environment = environment;
        if (ownFolders) {
            start.Folder = Folder->Path() + QStringLiteral("/game%1").arg(g);
            QVERIFY(QDir().mkdir(start.Folder));
            // A hard link is another name in another folder for the same file, so a lock tied to
            // the name or the folder would not keep these games apart.
            QCOMPARE(::link(RecordsFileName,
                            QFile::encodeName(start.Folder + QStringLiteral("/pipstk.rdt"))),
                     0);
        }
        // Scores 34 to 41 all beat the default 500, so each result has a place in the table.
        helpers.push_back(std::make_unique<THelper>(
            QStringList{QStringLiteral("enter"), names[g], QString::number(34 + g)}, start));
    }
    // Waits until all have loaded before any is told to go on; otherwise a late starter might load
    // results already saved, and a lost update could not show.
    for (const auto& helper : helpers)
        QCOMPARE(helper->Line(), QByteArray("loaded"));
    QList<int> ranks;
    // At once means that all get their line before any answer is awaited. In the other case each
    // answer is awaited before the next game goes on.
    if (atOnce) {
        for (const auto& helper : helpers)
            helper->Go();
        for (const auto& helper : helpers)
            ranks << helper->Line().sliced(5).toInt();
        std::sort(ranks.begin(), ranks.end());
    } else {
        for (const auto& helper : helpers) {
            helper->Go();
            // Drops the five characters "rank " before the number.
            ranks << helper->Line().sliced(5).toInt();
        }
    }

    TRows saved;
    QList<int> expectedRanks;
    for (int g = 0; g < games; ++g) {
        saved.push_back({names[g].toStdString(), 34 + g});
        // In turn, Alice with 34 gets rank 1, Bob with 35 rank 2, and so on, as each result is
        // worse than those before it.
        expectedRanks << g + 1;
    }
    QCOMPARE(ReadRecords(), FileOf(Rows(saved)));
    // Saved at once, the ranks depend on who comes first: Heidi with 41 gets rank 1 if she is the
    // first to save. The final table is the same in any order.
    if (!atOnce) QCOMPARE(ranks, expectedRanks);
}

void TestPlayerList::aLockHeldElsewhereIsWaitedForAndThenReported_data()
{
    // What the second program does; by which name it reaches the file held
    // by the first ("" when none holds it); flock and the lock of an open
    // file description failing with these codes in both.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reach");
    QTest::addColumn<int>("flockError");
    QTest::addColumn<int>("ofdError");
    QTest::newRow("a winner's Enter") << "enter"
                                      << "same" << 0 << 0;
    QTest::newRow("a save") << "save"
                            << "same" << 0 << 0;
    QTest::newRow("a load") << "load"
                            << "same" << 0 << 0;
    // Here the holder and the game use different names for one file, so the lock has to belong to
    // the file and not to its name.
    QTest::newRow("a winner's Enter through a hard link in another folder") << "enter"
                                                                            << "hard" << 0 << 0;
    QTest::newRow("a winner's Enter through a symbolic link in another folder")
        << "enter"
        << "symbolic" << 0 << 0;
    QTest::newRow("a winner's Enter where flock is not to be had") << "enter"
                                                                   << "same" << ENOLCK << 0;
    QTest::newRow("a winner's Enter where flock fails on a file open for reading")
        << "enter"
        << "same" << EBADF << 0;
    QTest::newRow("a hard link where flock is not to be had") << "enter"
                                                              << "hard" << ENOLCK << 0;
    // No other program holds the file here. With both kinds of lock failing, the answer must still
    // be the error for a file in use, not a load without a lock.
    QTest::newRow("a load where no lock at all is to be had") << "load"
                                                              << "" << ENOLCK << ENOLCK;
    QTest::newRow("a save where no lock at all is to be had") << "save"
                                                              << "" << ENOLCK << EINVAL;
}

// One helper holds the lock while a second tries the command. The holder lets go after a minute at
// the latest, so the second has to give up waiting before that and report the file as in use.
void TestPlayerList::aLockHeldElsewhereIsWaitedForAndThenReported()
{
    QFETCH(QString, command);
    QFETCH(QString, reach);
    QFETCH(int, flockError);
    QFETCH(int, ofdError);
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    THelperStart start;
    if (flockError) start.Environment << QStringLiteral("PIPSTACK_FLOCK_FAILS=%1").arg(flockError);
    if (ofdError) start.Environment << QStringLiteral("PIPSTACK_OFD_FAILS=%1").arg(ofdError);
    // Copied before the folder is changed, so both programs get the same failing locks while only
    // the second may work from another folder.
    THelperStart second = start;
    if (reach == QLatin1String("hard") || reach == QLatin1String("symbolic")) {
        second.Folder = Folder->Path() + QStringLiteral("/other");
        QVERIFY(QDir().mkdir(second.Folder));
        const QByteArray other = QFile::encodeName(second.Folder + QStringLiteral("/pipstk.rdt"));
        if (reach == QLatin1String("hard"))
            QCOMPARE(::link(RecordsFileName, other.constData()), 0);
        else
            QCOMPARE(::symlink("../pipstk.rdt", other.constData()), 0);
    }

    // The winner loaded the table before the lock was taken.
    const bool enter = command == QLatin1String("enter");
    std::unique_ptr<THelper> game;
    // Starting is put in a function because the moment differs: a winner's game starts before the
    // lock is taken, a plain load or save after it.
    const auto startGame = [&] {
        game = std::make_unique<THelper>(
            enter ? QStringList{command, QStringLiteral("Eve"), QStringLiteral("5")}
                  : QStringList{command},
            second);
    };
    // A load is refused while the lock is held, so the winner has to finish loading first. The
    // wait for "loaded" makes sure of that order.
    if (enter) {
        startGame();
        QCOMPARE(game->Line(), QByteArray("loaded"));
    }
    std::unique_ptr<THelper> holder;
    if (!reach.isEmpty()) {
        holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")}, start);
        // Waiting for this line guarantees that the lock is held before the second program tries
        // for it.
        QCOMPARE(holder->Line(), QByteArray("locked"));
    }
    if (enter)
        game->Go();
    else
        startGame();

    QCOMPARE(game->Line(), QByteArray("error ") + QByteArray::number(EInOutError::FileInUse));
    // Giving up must leave the file untouched and no temporary file beside it.
    QCOMPARE(ReadRecords(), file);
    QCOMPARE(Folder->Entries().filter(QStringLiteral(".pipstk")), QStringList());
    QCOMPARE(EInOutError(EInOutError::FileInUse).what(),
             std::string("The records file is in use by another program."));
}

void TestPlayerList::sharedFilesKeepTheirOwnerGroupModeAndLinks_data()
{
    // The folder "shared" and the file in it, by owner, group and mode; who
    // saves (nobody in the group games, or root); whether the records name
    // in the player's folder is a symbolic link to the shared file.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("throughALink");
    // Members of the group can make and replace files in this folder.
    const QString group = QStringLiteral("root:games:0775");
    // In a sticky folder a user can create files but not rename over or remove those of others, so
    // the save cannot simply swap the file.
    const QString sticky = QStringLiteral("root:root:1777");
    // Search permission alone: a known name can be opened, but the folder can be neither listed
    // nor written.
    const QString passed = QStringLiteral("root:root:0711");
    // Files can be made here but not listed, so the save must manage without looking for old
    // temporary files.
    const QString unread = QStringLiteral("root:root:0733");
    // Every arrangement is tried for both kinds of player, since root could replace a file where
    // others cannot and would then take over its ownership.
    for (const bool root : {false, true}) {
        const char* who = root ? ", saved by root" : ", saved by a player of the group";
        // The text is a temporary that lasts until newRow has returned.
        const auto row = [&](const char* Name) { return QByteArray(Name) + who; };
        QTest::newRow(row("a group file of another user in a group folder"))
            << group << "daemon:games:0664" << root << false;
        QTest::newRow(row("a group file only owner and group may read"))
            << group << "daemon:games:0660" << root << false;
        QTest::newRow(row("a world-writable file of another user in a sticky folder"))
            << sticky << "daemon:daemon:0666" << root << false;
        QTest::newRow(row("a writable file in a folder passed through but not read"))
            << passed << "daemon:games:0666" << root << false;
        QTest::newRow(row("the same through a symbolic link"))
            << passed << "daemon:games:0666" << root << true;
        QTest::newRow(row("the player's own file in a folder written but not read"))
            << unread << "nobody:nogroup:0640" << root << false;
    }
}

void TestPlayerList::sharedFilesKeepTheirOwnerGroupModeAndLinks()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, asRoot);
    QFETCH(bool, throughALink);
    if (!Root()) QSKIP("making files of other users needs root");
    // Splits text such as "daemon:games:0664" into user 1, group 60 and the mode read as octal.
    const auto parse = [](const QString& Spec, uid_t& User, gid_t& Group, mode_t& Mode) {
        const QStringList parts = Spec.split(QLatin1Char(':'));
        // Fixed numbers, so the test does not depend on the accounts of the machine. A new name
        // has to be added here, because value gives 0, which is root, for one it does not find.
        const QHash<QString, uint> ids{
            {"root", 0}, {"daemon", 1}, {"games", 60}, {"nobody", Nobody}, {"nogroup", 65534}};
        User = ids.value(parts[0]);
        Group = ids.value(parts[1]);
        Mode = mode_t(parts[2].toUInt(nullptr, 8));
    };
    uid_t folderUser, fileUser;
    gid_t folderGroup, fileGroup;
    mode_t folderMode, fileMode;
    parse(folder, folderUser, folderGroup, folderMode);
    parse(file, fileUser, fileGroup, fileMode);

    // The other users must be able to pass through the test's folder to reach "shared".
    Folder->SetMode(0755);
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    const QByteArray shared = QFile::encodeName(Folder->Path() + QStringLiteral("/shared"));
    const QByteArray sharedFile = shared + "/pipstk.rdt";
    const QByteArray old = FileOf(Numbered());
    {
        QFile f(QString::fromLocal8Bit(sharedFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    QCOMPARE(::chown(sharedFile.constData(), fileUser, fileGroup), 0);
    QCOMPARE(::chmod(sharedFile.constData(), fileMode), 0);
    QCOMPARE(::chown(shared.constData(), folderUser, folderGroup), 0);
    QCOMPARE(::chmod(shared.constData(), folderMode), 0);
    THelperStart player;
    // The player is neither owner nor in the file's main group by default; group 60, games, is
    // given as an additional one.
    if (!asRoot) player.User = {"--reuid=65534", "--regid=65534", "--groups=60"};
    // With a link the player starts in the test's folder and reaches the file through the name
    // there; otherwise the player starts in the shared folder itself.
    player.Folder =
        QString::fromLocal8Bit(throughALink ? QByteArray(Folder->Path().toLocal8Bit()) : shared);
    if (throughALink) QCOMPARE(::symlink("shared/pipstk.rdt", RecordsFileName), 0);
    const struct stat before = StatOf(QString::fromLocal8Bit(sharedFile));

    // 150 is worse than the first entry and better than the second, so it enters at rank 2.
    THelper game({QStringLiteral("enter"), QStringLiteral("Eve"), QStringLiteral("150")}, player);
    QCOMPARE(game.Line(), QByteArray("loaded"));
    game.Go();
    QCOMPARE(game.Line(), QByteArray("rank 2"));

    TRows saved = Numbered();
    // Index 1 is rank 2; the last entry then drops out to keep ten.
    saved.insert(saved.begin() + 1, {"Eve", 150});
    saved.pop_back();
    QCOMPARE(Contents(QString::fromLocal8Bit(sharedFile)), FileOf(saved));
    const struct stat after = StatOf(QString::fromLocal8Bit(sharedFile));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (throughALink) QVERIFY(S_ISLNK(StatOf(QString::fromLatin1(RecordsFileName), true).st_mode));
    // The owner can still read it, and nothing else is left in the folder.
    THelperStart owner;
    // Without additional groups, so the owner's access rests on the file's own user and group.
    owner.User = {QStringLiteral("--reuid=%1").arg(fileUser),
                  QStringLiteral("--regid=%1").arg(fileGroup), "--clear-groups"};
    owner.Folder = QString::fromLocal8Bit(shared);
    // A file that had been taken over by whoever saved it, with a mode such as 0660, would no
    // longer open for its former owner.
    QCOMPARE(ProcessAnswer({QStringLiteral("load")}, owner), QByteArray("ok"));
    QCOMPARE(QDir(QString::fromLocal8Bit(shared))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("pipstk.rdt")});
    QCOMPARE(::chmod(shared.constData(), 0755), 0);
}

// Running into a limit of the process has to end in an error code, with the helper still alive and
// the file as it was.
void TestPlayerList::processLimitsAreReportedAsErrors_data()
{
    // The file before (empty: none, "link": the numbered table with a second
    // name, so that it is written in place); the command; the limit; its
    // value; the answer.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("resource");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray tooBig = QByteArray("error ") + QByteArray::number(EFBIG);
    // Set by the helper itself, since loading a program takes descriptors.
    QTest::newRow("no file under a file size limit of 0")
        << ""
        << "load" << int(RLIMIT_FSIZE) << 0 << tooBig;
    QTest::newRow("a winner's Enter under a file size limit of 0")
        << "file"
        << "enter" << int(RLIMIT_FSIZE) << 0 << tooBig;
    // A file with two names cannot be replaced without parting them, so it is written in place.
    // There a write cut off at 50 bytes would destroy the old table, yet the file must come out
    // unchanged.
    QTest::newRow("a file of two names, written in place, under a limit below its size")
        << "link"
        << "enter" << int(RLIMIT_FSIZE) << 50 << tooBig;
    // The limit is one above the highest number allowed. With 3, the numbers 0 to 2 are taken by
    // the standard streams and none is left.
    QTest::newRow("no descriptor free for the file")
        << "file"
        << "load" << int(RLIMIT_NOFILE) << 3 << QByteArray("error 103");
    QTest::newRow("no file and no descriptor free")
        << ""
        << "load" << int(RLIMIT_NOFILE) << 3 << QByteArray("error 103");
    // With 4, just number 3 is free, and the lock takes it, so the save has none left to write
    // with.
    QTest::newRow("no descriptor free beside the lock")
        << "file"
        << "save" << int(RLIMIT_NOFILE) << 4 << QByteArray("error 103");
    QTest::newRow("two descriptors free beside the lock")
        << "file"
        << "save" << int(RLIMIT_NOFILE) << 5 << QByteArray("error 103");
}

void TestPlayerList::processLimitsAreReportedAsErrors()
{
    QFETCH(QString, before);
    QFETCH(QString, command);
    QFETCH(int, resource);
    QFETCH(int, limit);
    QFETCH(QByteArray, answer);
    if (resource == RLIMIT_NOFILE && SanitizerBuild)
        QSKIP("the sanitizers' run time itself needs descriptors to report");
    const QByteArray file = FileOf(Numbered());
    if (!before.isEmpty()) WriteRecords(file);
    // The second name raises the link count, which is what makes the save write in place.
    if (before == QLatin1String("link")) QCOMPARE(::link(RecordsFileName, "second.rdt"), 0);
    const QStringList entries = Folder->Entries();
    THelperStart start;
    start.Resource = resource;
    start.Limit = rlim_t(limit);
    const bool enter = command == QLatin1String("enter");
    // The winner's load ran before the limit: a second program loads unlimited.
    THelper game(enter ? QStringList{command, QStringLiteral("Eve"), QStringLiteral("5")}
                       : QStringList{command},
                 start);
    // A file size limit does not hinder reading, so the helper still loads and prints this line;
    // the limit is met when the result is written.
    if (enter) {
        QCOMPARE(game.Line(), QByteArray("loaded"));
        game.Go();
    }
    QCOMPARE(game.Line(), answer);
    QVERIFY(game.Process.waitForFinished(30000));
    // Passing the file size limit raises a signal that ends a process by default, so a normal exit
    // shows that the helper got an error instead.
    QCOMPARE(game.Process.exitStatus(), QProcess::NormalExit);
    // Where there was no file before, none may have been left behind, not even an empty one.
    QCOMPARE(ReadRecords(), before.isEmpty() ? QByteArray("<no file>") : file);
    QCOMPARE(Folder->Entries(), entries);
}

void TestPlayerList::namesUpToTheBoundComeBackByteForByte_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    // One byte more than a piece of 4096 read from the file, so the name runs over into the second
    // piece.
    QTest::newRow("4,097 bytes") << 4097 << 4097;
    QTest::newRow("64 KiB") << 65536 << 65536;
    QTest::newRow("one byte more is cut to 64 KiB") << 65537 << 65536;
}

// Loads a file with a long name and saves it again, so the bytes go through both the reader and
// the writer.
void TestPlayerList::namesUpToTheBoundComeBackByteForByte()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    std::string name;
    // The alphabet repeats every 26 letters and 4096 is no multiple of that, so a piece lost or
    // doubled at the buffer's edge would shift the letters and be seen.
    for (int i = 0; i < length; ++i)
        name += char('a' + i % 26);
    WriteRecords(FileOf(Rows({{name, 7}, {"B", 8}})));
    TPlayerList list;
    list.Load();
    list.Save();
    // The second entry must come back as well, which shows that the excess of a name cut at the
    // bound was not taken for its score.
    QCOMPARE(ReadRecords(), FileOf(Rows({{name.substr(0, std::size_t(kept)), 7}, {"B", 8}})));
}

// Needs an application object for its processes but no display, so it can run on a machine without
// one.
QTEST_GUILESS_MAIN(TestPlayerList)
#include "test_player_list.moc"
