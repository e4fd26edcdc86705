// Enter in the records dialog after a save that failed: the name box stays,
// and Enter again stores the result once, whether the failed save had
// reached the file or not.
#include "RecordsFixture.h"

#include "GameResult.h"
#include "SystemCalls.h"
#include "TRecordingDesktop.h"
#include "TTopTenBox.h"
#include "WindowInput.h"

#include <QLineEdit>

#include <cerrno>

class TestTopTenRetry : public QObject {
    Q_OBJECT
  private slots:
    void init()
    {
        Folder = std::make_unique<TCurrentFolder>();
        GameWon = true;
        LastScore = 150;
        NewRank = 0;
        NewName.clear();
    }
    void cleanup()
    {
        SetSystemCallHook({});
        GameWon = false;
        LastScore = 0;
        Folder.reset();
    }

    void enterAgainAfterAFailedSaveStoresTheResultOnce_data();
    void enterAgainAfterAFailedSaveStoresTheResultOnce();

  private:
    std::unique_ptr<TCurrentFolder> Folder;
};

void TestTopTenRetry::enterAgainAfterAFailedSaveStoresTheResultOnce_data()
{
    // Whether the old text could be put back after the failed sync: if not,
    // the file holds the new table, of which the save could not say whether
    // it is on disk.
    QTest::addColumn<bool>("restored");
    QTest::newRow("the old table put back") << true;
    QTest::newRow("the new table left in the file") << false;
}

void TestTopTenRetry::enterAgainAfterAFailedSaveStoresTheResultOnce()
{
    QFETCH(bool, restored);
    // A file of two names is written in place.
    WriteRecords(FileOf(Numbered()));
    QCOMPARE(::link(RecordsFileName, "second.rdt"), 0);
    TRecordingDesktop desktop;
    TTopTenBox box(desktop, nullptr);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QVERIFY(box.State().Name.isVisible());
    TypeIn(box, QStringLiteral("Eve"));

    // The sync fails, and, unless restored, every write after it.
    bool synced = false;
    SetSystemCallHook([&](TSystemCall Call) -> TCallFault {
        if (Call == TSystemCall::Sync && !synced) {
            synced = true;
            return {EIO};
        }
        if (Call == TSystemCall::Write && synced && !restored) return {EIO};
        return {};
    });
    KeyIn(box, Qt::Key_Return);
    SetSystemCallHook({});
    QVERIFY(synced);
    QCOMPARE(desktop.Errors, QStringList{QStringLiteral("I/O error 5.")});
    QVERIFY(box.State().Name.isVisible());
    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Eve", 150});
    saved.pop_back();
    QCOMPARE(ReadRecords(), restored ? FileOf(Numbered()) : FileOf(saved));

    KeyIn(box, Qt::Key_Return);
    QCOMPARE(desktop.Errors.size(), 1);
    QVERIFY(!box.State().Name.isVisible());
    QCOMPARE(ReadRecords(), FileOf(saved));
    QCOMPARE(Describe(box.State().PlayerList), Describe(saved));
    QCOMPARE(NewRank, 2);
}

QTEST_MAIN(TestTopTenRetry)
#include "test_top_ten_retry.moc"
