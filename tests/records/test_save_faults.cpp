// Every system call of a winner's save failed in turn, as SQLite's test file
// system fails its writer: the file is then the old table or the new one,
// never a mix; an error is reported exactly when it is not the new one; and
// Enter pressed again stores the result once.
#include "RecordsFixture.h"

#include "EInOutError.h"
#include "SystemCalls.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How a call is failed: with the error, or, for "partial", a write that
// moves a few bytes and the next write failing with ENOSPC, as a disk
// filling up part-way.
struct TFaultPlan {
    int Index = 0; // 1-based among the calls of the save; 0: none
    int Error = 0;
    bool Partial = false;
    // Every call of this kind fails with this error, as where the file
    // system cannot reserve space.
    std::optional<TSystemCall> Always;
    int AlwaysError = 0;
    // Once the fault has struck, every later write fails too.
    bool WritesFailAfter = false;
};

// Installs a hook for as long as it lives and records the calls it saw.
class TFaults {
  public:
    explicit TFaults(const TFaultPlan& Given) : Plan(Given)
    {
        SetSystemCallHook([this](TSystemCall Call) { return Next(Call); });
    }
    ~TFaults() { SetSystemCallHook({}); }
    TFaults(const TFaults&) = delete;
    TFaults& operator=(const TFaults&) = delete;

    std::vector<TSystemCall> Calls;
    bool Struck = false;

  private:
    TCallFault Next(TSystemCall Call)
    {
        Calls.push_back(Call);
        if (Plan.Always && Call == *Plan.Always) return {Plan.AlwaysError};
        const int index = int(Calls.size());
        if (Struck && Call == TSystemCall::Write && (PartialPending || Plan.WritesFailAfter)) {
            PartialPending = false;
            return {ENOSPC};
        }
        if (index != Plan.Index) return {};
        Struck = true;
        if (Plan.Partial) {
            PartialPending = true;
            return {0, 12};
        }
        return {Plan.Error};
    }

    TFaultPlan Plan;
    bool PartialPending = false;
};

// The table after Eve's 150 steps took rank 2 of the numbered table.
TRows WithEve()
{
    TRows rows = Numbered();
    rows.insert(rows.begin() + 1, {"Eve", 150});
    rows.pop_back();
    return rows;
}

struct TAttempt {
    int Code = 0;
    int Rank = 0;
};

// As the records dialog does it: the table loaded, the result inserted and
// named in memory, then Enter.
TAttempt Enter(TPlayerList& List)
{
    TAttempt attempt;
    try {
        attempt.Rank = List.SaveResult("Eve", 150, 2);
    } catch (const EInOutError& error) {
        attempt.Code = error.ErrorCode;
    }
    return attempt;
}

TPlayerList LoadedWithEve()
{
    TPlayerList list;
    list.Load();
    list.Insert(DefaultPlayer.Name, 150);
    list.SetName(2, "Eve");
    return list;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<TSystemCall>)

class TestSaveFaults : public QObject {
    Q_OBJECT
  private slots:
    void init() { Folder = std::make_unique<TCurrentFolder>(); }
    void cleanup()
    {
        SetSystemCallHook({});
        Folder.reset();
    }

    void everyCallFailedLeavesTheOldOrTheNewTableAndSaysWhich_data();
    void everyCallFailedLeavesTheOldOrTheNewTableAndSaysWhich();
    void everyCallOfWritingTheDefaultsFailedLeavesNoFileOrTheDefaults();
    void aRetryFindingItsTableOnDiskStoresTheResultOnce();
    void aFullDiskInPlaceLeavesTheOldTableWhole_data();
    void aFullDiskInPlaceLeavesTheOldTableWhole();

  private:
    // The numbered table in the file; with a second name, so that it is written in place.
    void Arrange(bool SecondName) const
    {
        for (const QString& entry : Folder->Entries())
            QVERIFY(QFile::remove(entry));
        WriteRecords(FileOf(Numbered()));
        if (SecondName) QCOMPARE(::link(RecordsFileName, "second.rdt"), 0);
    }

    std::unique_ptr<TCurrentFolder> Folder;
};

void TestSaveFaults::everyCallFailedLeavesTheOldOrTheNewTableAndSaysWhich_data()
{
    // Whether the file has a second name; a kind of call that always fails,
    // with its error, as on a file system or in a folder that refuses it;
    // whether the save then writes the file in place.
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<std::optional<TSystemCall>>("always");
    QTest::addColumn<int>("alwaysError");
    QTest::addColumn<bool>("inPlace");
    const std::optional<TSystemCall> none;
    QTest::newRow("a new file put in the old one's place") << false << none << 0 << false;
    QTest::newRow("a file of two names, written in place") << true << none << 0 << true;
    QTest::newRow("in place where no space can be reserved")
        << true << std::optional(TSystemCall::Allocate) << int(EOPNOTSUPP) << true;
    QTest::newRow("a new file where no unnamed file can be made")
        << false << std::optional(TSystemCall::OpenUnnamed) << int(EOPNOTSUPP) << false;
    QTest::newRow("a file whose attributes the new one cannot take, written in place")
        << false << std::optional(TSystemCall::Attributes) << int(EIO) << true;
    QTest::newRow("a file another player owns in a sticky folder, written in place")
        << false << std::optional(TSystemCall::Rename) << int(EPERM) << true;
}

void TestSaveFaults::everyCallFailedLeavesTheOldOrTheNewTableAndSaysWhich()
{
    QFETCH(bool, secondName);
    QFETCH(std::optional<TSystemCall>, always);
    QFETCH(int, alwaysError);
    QFETCH(bool, inPlace);
    const QByteArray old = FileOf(Numbered());
    const QByteArray saved = FileOf(WithEve());
    QStringList names{QString::fromLatin1(RecordsFileName)};
    if (secondName) names << QStringLiteral("second.rdt");
    names.sort();

    // The calls of a save that nothing fails, counted and named.
    Arrange(secondName);
    std::vector<TSystemCall> calls;
    {
        TPlayerList list = LoadedWithEve();
        TFaultPlan none;
        none.Always = always;
        none.AlwaysError = alwaysError;
        const TFaults counting(none);
        QCOMPARE(Enter(list).Code, 0);
        calls = counting.Calls;
    }
    QCOMPARE(ReadRecords(), saved);
    QVERIFY(calls.size() > 10);
    // Only a save in place reserves room.
    QCOMPARE(std::count(calls.begin(), calls.end(), TSystemCall::Allocate) > 0, inPlace);

    int failed = 0;
    for (int index = 1; index <= int(calls.size()); ++index) {
        const TSystemCall call = calls[std::size_t(index - 1)];
        if (always && call == *always) continue;
        const auto planOf = [&](int Error, bool Partial) {
            TFaultPlan plan;
            plan.Index = index;
            plan.Error = Error;
            plan.Partial = Partial;
            plan.Always = always;
            plan.AlwaysError = alwaysError;
            return plan;
        };
        std::vector<TFaultPlan> plans{planOf(EIO, false), planOf(ENOSPC, false)};
        if (call == TSystemCall::Write) plans.push_back(planOf(0, true));
        for (const TFaultPlan& plan : plans) {
            const QString what =
                QStringLiteral("call %1 (%2) failing with %3")
                    .arg(index)
                    .arg(QLatin1String(NameOf(call)))
                    .arg(plan.Partial ? QStringLiteral("a short write, then ENOSPC")
                                      : QString::fromLatin1(strerror(plan.Error)));
            Arrange(secondName);
            TPlayerList list = LoadedWithEve();
            TAttempt attempt;
            {
                const TFaults faults(plan);
                attempt = Enter(list);
                QVERIFY2(faults.Struck, qPrintable(what + QStringLiteral(": not reached")));
            }
            const QByteArray now = ReadRecords();
            QVERIFY2(now == old || now == saved,
                     qPrintable(what + QStringLiteral(": the file is neither table: ") +
                                QString::fromLatin1(now.toPercentEncoding())));
            QVERIFY2((attempt.Code != 0) == (now != saved),
                     qPrintable(what + QStringLiteral(": error %1 with the %2 table")
                                           .arg(attempt.Code)
                                           .arg(now == saved ? "new" : "old")));
            if (attempt.Code == 0) QCOMPARE(attempt.Rank, 2);
            QStringList entries = Folder->Entries();
            entries.sort();
            QVERIFY2(entries == names,
                     qPrintable(what + QStringLiteral(": left ") + entries.join(QLatin1Char(' '))));
            if (secondName) {
                struct stat st {};
                QCOMPARE(::stat(RecordsFileName, &st), 0);
                QVERIFY2(st.st_nlink == 2, qPrintable(what + QStringLiteral(": a name lost")));
            }
            if (attempt.Code == 0) continue;
            ++failed;
            // Enter again, with nothing failing.
            const TAttempt retry = Enter(list);
            QVERIFY2(retry.Code == 0 && retry.Rank == 2,
                     qPrintable(what + QStringLiteral(": the retry gave error %1, rank %2")
                                           .arg(retry.Code)
                                           .arg(retry.Rank)));
            QVERIFY2(ReadRecords() == saved,
                     qPrintable(what + QStringLiteral(": after the retry the file holds ") +
                                Describe(list)));
        }
    }
    // Faults that changed nothing would make the table above pass unseen.
    QVERIFY2(failed > int(calls.size()), qPrintable(QString::number(failed)));
}

void TestSaveFaults::everyCallOfWritingTheDefaultsFailedLeavesNoFileOrTheDefaults()
{
    // A start-up without a file, which makes the file of defaults only where
    // none is: each call failed in turn leaves no file or the 160 bytes of
    // defaults, and the next start-up makes or reads them.
    std::vector<TSystemCall> calls;
    {
        TFaults counting{TFaultPlan{}};
        TPlayerList list;
        list.Load();
        calls = counting.Calls;
    }
    QCOMPARE(ReadRecords(), FileOf(Defaults));
    QVERIFY(calls.size() > 10);
    for (int index = 1; index <= int(calls.size()); ++index) {
        for (const int error : {EIO, ENOSPC}) {
            const QString what = QStringLiteral("call %1 (%2) failing with %3")
                                     .arg(index)
                                     .arg(QLatin1String(NameOf(calls[std::size_t(index - 1)])))
                                     .arg(QString::fromLatin1(strerror(error)));
            for (const QString& entry : Folder->Entries())
                QVERIFY(QFile::remove(entry));
            TPlayerList list;
            int code = 0;
            {
                TFaultPlan plan;
                plan.Index = index;
                plan.Error = error;
                const TFaults faults(plan);
                try {
                    list.Load();
                } catch (const EInOutError& e) {
                    code = e.ErrorCode;
                }
                QVERIFY2(faults.Struck, qPrintable(what + QStringLiteral(": not reached")));
            }
            const QByteArray now = ReadRecords();
            QVERIFY2(now == "<no file>" || now == FileOf(Defaults),
                     qPrintable(what + QStringLiteral(": ") +
                                QString::fromLatin1(now.toPercentEncoding())));
            QVERIFY2(Describe(list) == Describe(Defaults), qPrintable(what));
            // No file, and no error said: the table would be lost at the next save.
            QVERIFY2(code != 0 || now == FileOf(Defaults),
                     qPrintable(what + QStringLiteral(": no file and no error")));
            QVERIFY2(Folder->Entries().size() <= 1,
                     qPrintable(what + QStringLiteral(": left ") +
                                Folder->Entries().join(QLatin1Char(' '))));
            TPlayerList next;
            next.Load();
            QVERIFY2(ReadRecords() == FileOf(Defaults), qPrintable(what));
        }
    }
}

void TestSaveFaults::aRetryFindingItsTableOnDiskStoresTheResultOnce()
{
    // The sync of a file written in place fails, and so does putting the old
    // text back: the new table stands in the file, but whether it is on disk
    // is not known, so the save says it failed.
    Arrange(true);
    TPlayerList list = LoadedWithEve();
    // Where the sync comes in this save.
    TFaultPlan plan;
    {
        TPlayerList dry = list;
        const TFaults counting(plan);
        QCOMPARE(Enter(dry).Code, 0);
        const auto sync =
            std::find(counting.Calls.begin(), counting.Calls.end(), TSystemCall::Sync);
        QVERIFY(sync != counting.Calls.end());
        plan.Index = int(sync - counting.Calls.begin()) + 1;
    }
    plan.Error = EIO;
    plan.WritesFailAfter = true;
    Arrange(true);
    list = LoadedWithEve();
    TAttempt attempt;
    {
        const TFaults faults(plan);
        attempt = Enter(list);
        QVERIFY(faults.Struck);
    }
    QCOMPARE(attempt.Code, EIO);
    QCOMPARE(ReadRecords(), FileOf(WithEve()));

    const TAttempt retry = Enter(list);
    QCOMPARE(retry.Code, 0);
    QCOMPARE(retry.Rank, 2);
    QCOMPARE(ReadRecords(), FileOf(WithEve()));
    QCOMPARE(Describe(list), Describe(WithEve()));
}

void TestSaveFaults::aFullDiskInPlaceLeavesTheOldTableWhole_data()
{
    // Whether the file system can reserve space; the old file's length
    // against the new text's.
    QTest::addColumn<bool>("reserves");
    QTest::addColumn<int>("padding");
    QTest::newRow("space reserved, an old file shorter than the new") << true << 0;
    QTest::newRow("space reserved, an old file longer than the new") << true << 500;
    QTest::newRow("no reservation: the new text past the old end first") << false << 0;
    QTest::newRow("no reservation, an old file longer than the new") << false << 500;
}

void TestSaveFaults::aFullDiskInPlaceLeavesTheOldTableWhole()
{
    QFETCH(bool, reserves);
    QFETCH(int, padding);
    // A disk that is full for every write and every reservation: nothing of
    // the old may be touched.
    Arrange(true);
    const QByteArray old = FileOf(Numbered()) + QByteArray(padding, ' ');
    WriteRecords(old);
    TPlayerList list = LoadedWithEve();
    // Every write a full disk refuses, after the few bytes it had room for.
    const int allocation = reserves ? ENOSPC : EOPNOTSUPP;
    SetSystemCallHook([allocation, written = false](TSystemCall Call) mutable -> TCallFault {
        if (Call == TSystemCall::Allocate) return {allocation};
        if (Call != TSystemCall::Write) return {};
        if (written) return {ENOSPC};
        written = true;
        return {0, 12};
    });
    const TAttempt attempt = Enter(list);
    SetSystemCallHook({});
    QCOMPARE(attempt.Code, ENOSPC);
    QCOMPARE(ReadRecords(), old);
    const TAttempt retry = Enter(list);
    QCOMPARE(retry.Code, 0);
    QCOMPARE(ReadRecords(), FileOf(WithEve()));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "test_save_faults.moc"
