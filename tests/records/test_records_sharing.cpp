// A file shared by several games: saves at once, a lock held elsewhere, and
// files of other users in shared folders.
#include "PlayerListTest.h"

class TestRecordsSharing : public QObject {
    Q_OBJECT
  private slots:
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    void cleanup() { Folder.reset(); }

    void resultsOfGamesSavingAtOnceAreAllKept_data();
    void resultsOfGamesSavingAtOnceAreAllKept();
    void aLockHeldElsewhereIsWaitedForAndThenReported_data();
    void aLockHeldElsewhereIsWaitedForAndThenReported();
    void sharedFilesKeepTheirOwnerGroupModeAndLinks_data();
    void sharedFilesKeepTheirOwnerGroupModeAndLinks();

  private:
    std::unique_ptr<TCurrentFolder> Folder;
};

void TestRecordsSharing::resultsOfGamesSavingAtOnceAreAllKept_data()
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
    QTest::newRow("eight games saving at once where flock fails")
        << 8 << true << false << QStringList{QStringLiteral("PIPSTACK_FLOCK_FAILS=%1").arg(ENOLCK)};
}

void TestRecordsSharing::resultsOfGamesSavingAtOnceAreAllKept()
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
            QCOMPARE(::link(RecordsFileName,
                            QFile::encodeName(start.Folder + QStringLiteral("/pipstk.rdt"))),
                     0);
        }
        helpers.push_back(std::make_unique<THelper>(
            QStringList{QStringLiteral("enter"), names[g], QString::number(34 + g)}, start));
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

void TestRecordsSharing::aLockHeldElsewhereIsWaitedForAndThenReported_data()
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
    QTest::newRow("a load where no lock at all is to be had") << "load"
                                                              << "" << ENOLCK << ENOLCK;
    QTest::newRow("a save where no lock at all is to be had") << "save"
                                                              << "" << ENOLCK << EINVAL;
}

void TestRecordsSharing::aLockHeldElsewhereIsWaitedForAndThenReported()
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
    const auto startGame = [&] {
        game = std::make_unique<THelper>(
            enter ? QStringList{command, QStringLiteral("Eve"), QStringLiteral("5")}
                  : QStringList{command},
            second);
    };
    if (enter) {
        startGame();
        QCOMPARE(game->Line(), QByteArray("loaded"));
    }
    std::unique_ptr<THelper> holder;
    if (!reach.isEmpty()) {
        holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")}, start);
        QCOMPARE(holder->Line(), QByteArray("locked"));
    }
    if (enter)
        game->Go();
    else
        startGame();

    QCOMPARE(game->Line(), QByteArray("error ") + QByteArray::number(EInOutError::FileInUse));
    QCOMPARE(ReadRecords(), file);
    QCOMPARE(Folder->Entries().filter(QStringLiteral(".pipstk")), QStringList());
    QCOMPARE(EInOutError(EInOutError::FileInUse).what(),
             std::string("The records file is in use by another program."));
}

void TestRecordsSharing::sharedFilesKeepTheirOwnerGroupModeAndLinks_data()
{
    // The folder "shared" and the file in it, by owner, group and mode; who
    // saves (nobody in the group games, or root); whether the records name
    // in the player's folder is a symbolic link to the shared file.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("throughALink");
    const QString group = QStringLiteral("root:games:0775");
    const QString sticky = QStringLiteral("root:root:1777");
    const QString passed = QStringLiteral("root:root:0711");
    const QString unread = QStringLiteral("root:root:0733");
    for (const bool root : {false, true}) {
        const char* who = root ? ", saved by root" : ", saved by a player of the group";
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

void TestRecordsSharing::sharedFilesKeepTheirOwnerGroupModeAndLinks()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, asRoot);
    QFETCH(bool, throughALink);
    if (!Root()) QSKIP("making files of other users needs root");
    const auto parse = [](const QString& Spec, uid_t& User, gid_t& Group, mode_t& Mode) {
        const QStringList parts = Spec.split(QLatin1Char(':'));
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
    if (!asRoot) player.User = {"--reuid=65534", "--regid=65534", "--groups=60"};
    player.Folder =
        QString::fromLocal8Bit(throughALink ? QByteArray(Folder->Path().toLocal8Bit()) : shared);
    if (throughALink) QCOMPARE(::symlink("shared/pipstk.rdt", RecordsFileName), 0);
    const struct stat before = StatOf(QString::fromLocal8Bit(sharedFile));

    THelper game({QStringLiteral("enter"), QStringLiteral("Eve"), QStringLiteral("150")}, player);
    QCOMPARE(game.Line(), QByteArray("loaded"));
    game.Go();
    QCOMPARE(game.Line(), QByteArray("rank 2"));

    TRows saved = Numbered();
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
    owner.User = {QStringLiteral("--reuid=%1").arg(fileUser),
                  QStringLiteral("--regid=%1").arg(fileGroup), "--clear-groups"};
    owner.Folder = QString::fromLocal8Bit(shared);
    QCOMPARE(ProcessAnswer({QStringLiteral("load")}, owner), QByteArray("ok"));
    QCOMPARE(QDir(QString::fromLocal8Bit(shared))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("pipstk.rdt")});
    QCOMPARE(::chmod(shared.constData(), 0755), 0);
}

QTEST_GUILESS_MAIN(TestRecordsSharing)
#include "test_records_sharing.moc"
