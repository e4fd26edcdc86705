// What a records file shared between players keeps through a save: links
// only where they may be trusted, its extended attributes and access control
// list, and the link itself when the system cannot say what the name is.
#include "RecordsFixture.h"

#include "EInOutError.h"
#include "SystemCalls.h"

#include <QProcess>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr uid_t Daemon = 1;
constexpr uid_t Nobody = 65534;

bool Root()
{
    return ::geteuid() == 0;
}

int CodeOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const EInOutError& error) {
        return error.ErrorCode;
    }
    return 0;
}

QByteArray Contents(const QByteArray& Path)
{
    QFile file(QString::fromLocal8Bit(Path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

bool IsLink(const char* Path)
{
    struct stat st {};
    return ::lstat(Path, &st) == 0 && S_ISLNK(st.st_mode);
}

// The bytes of a file's extended attribute, or nothing when it has none of the name.
QByteArray Attribute(const char* Path, const char* Name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(Path, Name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray() : value.left(int(n));
}

// setfacl's answer and its words.
QPair<int, QByteArray> SetAcl(const QStringList& Arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("setfacl"), Arguments);
    if (!process.waitForFinished(30000)) return {-1, "setfacl did not finish"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

} // namespace

class TestSharedFiles : public QObject {
    Q_OBJECT
  private slots:
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    void cleanup()
    {
        SetSystemCallHook({});
        QDir::setCurrent(Folder->Path());
        Folder.reset();
    }

    void linksInStickyFoldersAreFollowedOnlyWhereTheKernelWould_data();
    void linksInStickyFoldersAreFollowedOnlyWhereTheKernelWould();
    void extendedAttributesAndTheAccessListOutliveASave_data();
    void extendedAttributesAndTheAccessListOutliveASave();
    void aNameThatCannotBeLookedAtStaysALink();

  private:
    std::unique_ptr<TCurrentFolder> Folder;
};

void TestSharedFiles::linksInStickyFoldersAreFollowedOnlyWhereTheKernelWould_data()
{
    // The sticky folder's owner and mode; the link's owner; whether its
    // target exists; who plays (root, or nobody); whether it is followed.
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link to a file, for root")
        << 0u << 01777 << uint(Nobody) << true << false << false;
    QTest::newRow("another user's dangling link, for root")
        << 0u << 01777 << uint(Nobody) << false << false << false;
    QTest::newRow("another user's link to a file, for a player")
        << 0u << 01777 << uint(Daemon) << true << true << false;
    QTest::newRow("root's own link") << 0u << 01777 << 0u << true << false << true;
    QTest::newRow("the player's own link") << 0u << 01777 << uint(Nobody) << true << true << true;
    QTest::newRow("a link of the folder's owner")
        << uint(Daemon) << 01777 << uint(Daemon) << true << false << true;
    QTest::newRow("another user's link in a sticky folder only its group may write")
        << 0u << 01775 << uint(Nobody) << true << false << true;
    QTest::newRow("another user's link in a folder open to all but not sticky")
        << 0u << 0777 << uint(Nobody) << true << false << true;
}

void TestSharedFiles::linksInStickyFoldersAreFollowedOnlyWhereTheKernelWould()
{
    QFETCH(uint, folderOwner);
    QFETCH(int, folderMode);
    QFETCH(uint, linkOwner);
    QFETCH(bool, targetExists);
    QFETCH(bool, asNobody);
    QFETCH(bool, followed);
    if (!Root()) QSKIP("planting another user's link needs root");
    Folder->SetMode(0755);
    // The file a planted link aims at: a system's file, say, that a save by root would replace.
    QVERIFY(QDir().mkdir(QStringLiteral("system")));
    const QByteArray target = QFile::encodeName(Folder->Path()) + "/system/accounts";
    const QByteArray old = FileOf(Numbered());
    if (targetExists) {
        QFile file(QString::fromLocal8Bit(target));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
        file.close();
        // Writable by the player who follows it, so that only the link rule stops the save.
        QCOMPARE(::chmod(target.constData(), 0666), 0);
    }
    QVERIFY(QDir().mkdir(QStringLiteral("sticky")));
    QCOMPARE(::chown("sticky", folderOwner, folderOwner), 0);
    QCOMPARE(::chmod("sticky", mode_t(folderMode)), 0);
    QCOMPARE(::symlink(target.constData(), "sticky/pipstk.rdt"), 0);
    QCOMPARE(::lchown("sticky/pipstk.rdt", linkOwner, linkOwner), 0);
    const QString sticky = Folder->Path() + QStringLiteral("/sticky");

    QByteArray load, enter;
    if (asNobody) {
        THelperStart player{AsNobody, sticky, {}, -1, 0};
        THelper loading({QStringLiteral("load")}, player);
        load = loading.Line();
        THelper game({QStringLiteral("enter"), QStringLiteral("Eve"), QStringLiteral("5")}, player);
        const QByteArray loaded = game.Line();
        if (loaded == "loaded") {
            game.Go();
            enter = game.Line();
        } else {
            enter = loaded;
        }
    } else {
        QDir::setCurrent(sticky);
        TPlayerList list;
        const int loadCode = CodeOf([&] { list.Load(); });
        load = loadCode ? "error " + QByteArray::number(loadCode) : "ok";
        if (loadCode == 0)
            QCOMPARE(Describe(list), Describe(targetExists ? Numbered() : Defaults));
        else
            QCOMPARE(Describe(list), Describe(Defaults));
        int rank = 0;
        const int enterCode = CodeOf([&] { rank = list.SaveResult("Eve", 5); });
        enter = enterCode ? "error " + QByteArray::number(enterCode)
                          : "rank " + QByteArray::number(rank);
        // Nor does a plain save go through it.
        if (!followed) QCOMPARE(CodeOf([] { ListOf(Defaults).Save(); }), 103);
        QDir::setCurrent(Folder->Path());
    }

    TRows withEve = targetExists ? Numbered() : Defaults;
    withEve.insert(withEve.begin(), {"Eve", 5});
    withEve.pop_back();
    if (followed) {
        QCOMPARE(load, QByteArray("ok"));
        QCOMPARE(enter, QByteArray("rank 1"));
        QCOMPARE(Contents(target), FileOf(withEve));
    } else {
        // A file that cannot be opened: nothing read, nothing written, nothing made.
        QCOMPARE(load, QByteArray("error 103"));
        QCOMPARE(enter, QByteArray("error 103"));
        QCOMPARE(Contents(target), targetExists ? old : QByteArray("<no file>"));
    }
    QVERIFY(IsLink("sticky/pipstk.rdt"));
    QCOMPARE(QDir(sticky).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("pipstk.rdt")});
    QCOMPARE(QDir(Folder->Path() + QStringLiteral("/system"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             targetExists || followed ? QStringList{QStringLiteral("accounts")} : QStringList());
}

void TestSharedFiles::extendedAttributesAndTheAccessListOutliveASave_data()
{
    // What the file carries: an attribute of the user namespace, an access
    // control list naming another player; or none, in a folder whose default
    // list would give a new file one.
    QTest::addColumn<bool>("attribute");
    QTest::addColumn<bool>("acl");
    QTest::addColumn<bool>("folderDefault");
    QTest::newRow("an extended attribute") << true << false << false;
    QTest::newRow("an access control list") << false << true << false;
    QTest::newRow("both") << true << true << false;
    QTest::newRow("neither, in a folder with a default list") << false << false << true;
}

void TestSharedFiles::extendedAttributesAndTheAccessListOutliveASave()
{
    QFETCH(bool, attribute);
    QFETCH(bool, acl);
    QFETCH(bool, folderDefault);
    const QByteArray name = RecordsFileName;
    WriteRecords(FileOf(Numbered()));
    SetRecordsMode(0644);
    if (attribute && ::setxattr(name.constData(), "user.pipstack", "shared", 6, 0) != 0) {
        if (errno == ENOTSUP || errno == EPERM)
            QSKIP("this file system keeps no attributes of the user namespace");
        QFAIL(qPrintable(
            QStringLiteral("setxattr: %1").arg(QString::fromLocal8Bit(strerror(errno)))));
    }
    const QString user = QString::number(Nobody);
    if (acl || folderDefault) {
        const QStringList arguments =
            acl ? QStringList{"-m", "u:" + user + ":rw", QString::fromLatin1(name)}
                : QStringList{"-d", "-m", "u:" + user + ":rw", Folder->Path()};
        const auto [code, words] = SetAcl(arguments);
        if (code != 0 && words.contains("not supported"))
            QSKIP("this file system keeps no access control lists");
        QVERIFY2(code == 0, words.constData());
    }
    struct stat before {};
    QCOMPARE(::stat(name.constData(), &before), 0);
    const QByteArray access = Attribute(name.constData(), "system.posix_acl_access");
    QCOMPARE(access.isEmpty(), !acl);

    TPlayerList list;
    list.Load();
    QCOMPARE(list.SaveResult("Eve", 5), 1);

    TRows withEve = Numbered();
    withEve.insert(withEve.begin(), {"Eve", 5});
    withEve.pop_back();
    QCOMPARE(ReadRecords(), FileOf(withEve));
    struct stat after {};
    QCOMPARE(::stat(name.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(Attribute(name.constData(), "user.pipstack"),
             attribute ? QByteArray("shared") : QByteArray());
    QCOMPARE(Attribute(name.constData(), "system.posix_acl_access"), access);
    if (acl && Root()) {
        // The player the list names still saves: no "I/O error 103" from then on.
        Folder->SetMode(0755);
        THelper game({QStringLiteral("enter"), QStringLiteral("Kim"), QStringLiteral("3")}, true);
        QCOMPARE(game.Line(), QByteArray("loaded"));
        game.Go();
        QCOMPARE(game.Line(), QByteArray("rank 1"));
    }
    QStringList entries = Folder->Entries();
    QCOMPARE(entries, QStringList{QString::fromLatin1(name)});
}

void TestSharedFiles::aNameThatCannotBeLookedAtStaysALink()
{
    // Each look at a name failing in turn, as on a file system short of
    // memory: the records name stays the link it is, and a save says it
    // failed unless the link's target holds the new table.
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    const QByteArray target = "shared/target.rdt";
    QCOMPARE(::symlink(target.constData(), RecordsFileName), 0);
    int looks = 0;
    {
        WriteRecords(FileOf(Numbered()));
        SetSystemCallHook([&](TSystemCall Call) -> TCallFault {
            looks += Call == TSystemCall::Stat;
            return {};
        });
        ListOf(Defaults).Save();
        SetSystemCallHook({});
    }
    QVERIFY(looks > 2);
    for (int look = 1; look <= looks; ++look) {
        WriteRecords(FileOf(Numbered()));
        int seen = 0;
        SetSystemCallHook([&](TSystemCall Call) -> TCallFault {
            if (Call != TSystemCall::Stat || ++seen != look) return {};
            return {ENOMEM};
        });
        const int code = CodeOf([] { ListOf(Defaults).Save(); });
        SetSystemCallHook({});
        const QString what = QStringLiteral("look %1 failing").arg(look);
        QVERIFY2(IsLink(RecordsFileName), qPrintable(what + QStringLiteral(": no link now")));
        const QByteArray now = Contents(target);
        QVERIFY2(now == FileOf(Numbered()) || now == FileOf(Defaults), qPrintable(what));
        QVERIFY2((code != 0) == (now != FileOf(Defaults)),
                 qPrintable(what + QStringLiteral(": error %1").arg(code)));
        QCOMPARE(
            QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{QString::fromLatin1(RecordsFileName), QStringLiteral("shared")}));
    }
}

QTEST_GUILESS_MAIN(TestSharedFiles)
#include "test_shared_files.moc"
