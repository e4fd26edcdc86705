// A save: what it may replace, what it refuses, links written through, and
// nothing left behind by a save that failed or was killed.
#include "PlayerListTest.h"

class TestRecordsSaving : public QObject {
    Q_OBJECT
  private slots:
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    void cleanup() { Folder.reset(); }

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
    void processLimitsAreReportedAsErrors_data();
    void processLimitsAreReportedAsErrors();

  private:
    std::unique_ptr<TCurrentFolder> Folder;
};

void TestRecordsSaving::saveReplacesALongerFileAndKeepsItsMode()
{
    WriteRecords(QByteArray(1000, 'z'));
    SetRecordsMode(0640);
    ListOf(Defaults).Save();
    QCOMPARE(ReadRecords(), FileOf(Defaults));
    struct stat st {};
    QCOMPARE(::stat(RecordsFileName, &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestRecordsSaving::saveRefusesWhatMayNotBeReplacedEvenForRoot_data()
{
    QTest::addColumn<int>("fileMode"); // -1: no file
    QTest::addColumn<int>("folderMode");
    QTest::newRow("read-only file") << 0444 << 0755;
    QTest::newRow("file without any permission") << 0000 << 0755;
    QTest::newRow("read-only folder with a read-only file") << 0444 << 0555;
    QTest::newRow("read-only folder without a file") << -1 << 0555;
}

void TestRecordsSaving::saveRefusesWhatMayNotBeReplacedEvenForRoot()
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

void TestRecordsSaving::aSaveFailingPartWayLeavesTheOldFileWhole()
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

void TestRecordsSaving::aWritableFileInAFolderThatCannotBeWrittenIsWrittenInPlace_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("a read-only folder, by its bits") << false;
    QTest::newRow("a folder the unprivileged owner of the file cannot write") << true;
}

void TestRecordsSaving::aWritableFileInAFolderThatCannotBeWrittenIsWrittenInPlace()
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

void TestRecordsSaving::linksAreWrittenThroughAndNothingTakesAnotherFilesOwner_data()
{
    // The records file's name is made a link of this kind to "shared/target.rdt".
    QTest::addColumn<QString>("kind");
    // Whether the target exists before, the name is still a symbolic link afterwards.
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("stillALink");
    QTest::newRow("symbolic link, absolute") << "absolute" << true << true;
    QTest::newRow("symbolic link, relative") << "relative" << true << true;
    QTest::newRow("symbolic link to a symbolic link") << "chain" << true << true;
    QTest::newRow("hard link") << "hard" << true << false;
    QTest::newRow("dangling symbolic link: the target is made") << "absolute" << false << true;
    QTest::newRow("dangling relative link: the target is made") << "relative" << false << true;
    QTest::newRow("dangling link to a dangling link: the last target is made")
        << "chain" << false << true;
}

void TestRecordsSaving::linksAreWrittenThroughAndNothingTakesAnotherFilesOwner()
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
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    }
    const QByteArray to = QFile::encodeName(target);
    if (kind == QLatin1String("absolute")) QCOMPARE(::symlink(to.constData(), name.constData()), 0);
    if (kind == QLatin1String("relative"))
        QCOMPARE(::symlink("shared/target.rdt", name.constData()), 0);
    if (kind == QLatin1String("chain")) {
        QCOMPARE(::symlink("target.rdt", "shared/middle.rdt"), 0);
        QCOMPARE(::symlink("shared/middle.rdt", name.constData()), 0);
    }
    if (kind == QLatin1String("hard")) QCOMPARE(::link(to.constData(), name.constData()), 0);
    const struct stat before = StatOf(target);

    // A missing target is made by the load, as a missing file would be.
    TPlayerList list;
    QCOMPARE(Outcome([&] { list.Load(); }).Code, 0);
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(after.st_mode & 0777, 0666 & ~mask);
    }
    QStringList entries = Folder->Entries();
    entries.sort();
    QCOMPARE(entries, (QStringList{QString::fromLatin1(name), QStringLiteral("shared")}));
    QStringList shared =
        QDir(QStringLiteral("shared"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    shared.sort();
    QCOMPARE(shared, kind == QLatin1String("chain")
                         ? (QStringList{QStringLiteral("middle.rdt"), QStringLiteral("target.rdt")})
                         : QStringList{QStringLiteral("target.rdt")});
}

void TestRecordsSaving::aLinkIntoAMissingFolderIsReportedAndKept()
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

void TestRecordsSaving::noTemporaryFileOutlivesItsSave_data()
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

void TestRecordsSaving::noTemporaryFileOutlivesItsSave()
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

void TestRecordsSaving::processLimitsAreReportedAsErrors_data()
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
    QTest::newRow("a file of two names, written in place, under a limit below its size")
        << "link"
        << "enter" << int(RLIMIT_FSIZE) << 50 << tooBig;
    QTest::newRow("no descriptor free for the file")
        << "file"
        << "load" << int(RLIMIT_NOFILE) << 3 << QByteArray("error 103");
    QTest::newRow("no file and no descriptor free")
        << ""
        << "load" << int(RLIMIT_NOFILE) << 3 << QByteArray("error 103");
    QTest::newRow("no descriptor free beside the lock")
        << "file"
        << "save" << int(RLIMIT_NOFILE) << 4 << QByteArray("error 103");
    QTest::newRow("two descriptors free beside the lock")
        << "file"
        << "save" << int(RLIMIT_NOFILE) << 5 << QByteArray("error 103");
}

void TestRecordsSaving::processLimitsAreReportedAsErrors()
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
    if (enter) {
        QCOMPARE(game.Line(), QByteArray("loaded"));
        game.Go();
    }
    QCOMPARE(game.Line(), answer);
    QVERIFY(game.Process.waitForFinished(30000));
    QCOMPARE(game.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ReadRecords(), before.isEmpty() ? QByteArray("<no file>") : file);
    QCOMPARE(Folder->Entries(), entries);
}

QTEST_GUILESS_MAIN(TestRecordsSaving)
#include "test_records_saving.moc"
