// The table itself: reading the file by its rules, ranking, inserting, the
// bytes a save writes and what comes back.
#include "PlayerListTest.h"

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
