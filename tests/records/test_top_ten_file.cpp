// The records dialog and the file beside it: a file changed, bad or locked
// by another program meanwhile, a folder or descriptor denied.
#include "TopTenBoxTest.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

class TestTopTenFile : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void enterSavesIntoTheFileAsItIsNow();
    void enterSavesTheDialogsTableWhenTheFileCannotBeRead_data();
    void enterSavesTheDialogsTableWhenTheFileCannotBeRead();
    void aResultThatLostItsPlaceMeanwhileShowsWhy();
    void theStartUpLoadWritesAMissingFileAndReportsABadOne_data();
    void theStartUpLoadWritesAMissingFileAndReportsABadOne();
    void aBadFileIsReportedAndNoPlaceOffered();
    void anUnwritableFolderIsReportedAndTheDefaultsShown();
    void aSaveErrorKeepsTheNameBoxWithTheTypedText();
    void enterWaitsForALockHeldElsewhereWhileTheDialogAnswers();
    void aLockNotHadInTimeKeepsTheResultOffered();
    void theTableIsShownWhileItsLockIsHeldElsewhere_data();
    void theTableIsShownWhileItsLockIsHeldElsewhere();
    void aSaveWithoutAFreeDescriptorKeepsTheResultOffered();
    void aTableReadWithoutTheLockIsNeverSavedBack();

  private:
    TTopTenTestState State;
};

void TestTopTenFile::init()
{
    State.Begin();
}

void TestTopTenFile::cleanup()
{
    State.End();
}

void TestTopTenFile::enterSavesIntoTheFileAsItIsNow()
{
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    // Another game saves its result while this one waits for its name.
    TRows meanwhile = Numbered();
    meanwhile.insert(meanwhile.begin() + 1, {"Alice", 120});
    meanwhile.pop_back();
    WriteRecords(FileOf(meanwhile));

    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    TRows saved = meanwhile;
    saved.insert(saved.begin() + 2, {"Bob", 150});
    saved.pop_back();
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(saved));
    QCOMPARE(NewRank, 3);
    QCOMPARE(Describe(box->State().PlayerList), Describe(saved));
    CompareRows(box->State().Canvas, ShownRows(saved));
    QVERIFY(!Offered(*box));
}

void TestTopTenFile::enterSavesTheDialogsTableWhenTheFileCannotBeRead_data()
{
    // What the file turns into while the dialog waits for the name.
    QTest::addColumn<QByteArray>("meanwhile");
    QByteArray first = FileOf(Numbered());
    first.replace("\r\n100\r\n", "\r\nabc\r\n");
    QTest::newRow("a score line abc at rank 1") << first;
    QByteArray later = FileOf(Numbered());
    later.replace("\r\n600\r\n", "\r\n6x0\r\n");
    QTest::newRow("a bad score line at rank 6") << later;
}

void TestTopTenFile::enterSavesTheDialogsTableWhenTheFileCannotBeRead()
{
    QFETCH(QByteArray, meanwhile);
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    WriteRecords(meanwhile);

    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Bob", 150});
    saved.pop_back();
    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadRecords(), FileOf(saved));
    QCOMPARE(NewRank, 2);
    QVERIFY(!Offered(*box));
    CompareRows(box->State().Canvas, ShownRows(saved));
}

void TestTopTenFile::aResultThatLostItsPlaceMeanwhileShowsWhy()
{
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    // Other games save ten results better than this one's.
    TRows better;
    for (int k = 1; k <= TPlayerList::PlayerCount; ++k)
        better.push_back({"Q" + std::to_string(k), 10 * k});
    WriteRecords(FileOf(better));

    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadRecords(), FileOf(better));
    QCOMPARE(NewRank, 0);
    QVERIFY(!Offered(*box));
    QVERIFY(box->isVisible());
    // The rows now show the ten that took the places, so the player sees why.
    CompareRows(box->State().Canvas, ShownRows(better));
}

void TestTopTenFile::theStartUpLoadWritesAMissingFileAndReportsABadOne_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("errors");
    const QByteArray bad("A\r\n7\r\nB\r\n\r\nC\r\n9\r\n");
    const QByteArray good = FileOf(Rows({{"Ann", 40}, {"Bob", 90}}));
    QTest::newRow("missing") << QByteArray() << FileOf(Defaults) << QStringList();
    QTest::newRow("bad score line")
        << bad << bad << QStringList{QStringLiteral("Invalid numeric input.")};
    QTest::newRow("good") << good << good << QStringList();
}

void TestTopTenFile::theStartUpLoadWritesAMissingFileAndReportsABadOne()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, errors);
    if (!file.isEmpty()) WriteRecords(file);
    LoadRecordsAtStartUp(*Desktop, nullptr);
    QCOMPARE(Desktop->Errors, errors);
    QCOMPARE(ReadRecords(), after);
    // Nothing of it is shown, before or after the box.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestTopTenFile::aBadFileIsReportedAndNoPlaceOffered()
{
    const QByteArray file("A\r\n7\r\nB\r\n\r\nC\r\n9\r\n");
    WriteRecords(file);
    const auto box = Open(true, 1);
    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("Invalid numeric input.")});
    QVERIFY(!Offered(*box));
    const TRows table = Rows({{"A", 7}, {"B", 0}}, TPlayer{});
    QCOMPARE(Describe(box->State().PlayerList), Describe(table));
    CompareRows(box->State().Canvas, ShownRows(table));
    QCOMPARE(ReadRecords(), file);
    box->show();
    QVERIFY(box->isVisible());
}

void TestTopTenFile::anUnwritableFolderIsReportedAndTheDefaultsShown()
{
    State.CurrentFolder().SetMode(0555);
    const auto box = Open(true, 1);
    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(!Offered(*box));
    QCOMPARE(Describe(box->State().PlayerList), Describe(Defaults));
    CompareRows(box->State().Canvas, ShownRows(Defaults));
    QVERIFY(State.CurrentFolder().Entries().isEmpty());
}

void TestTopTenFile::aSaveErrorKeepsTheNameBoxWithTheTypedText()
{
    const QByteArray file = FileOf(Defaults);
    WriteRecords(file);
    SetRecordsMode(0444);
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(Offered(*box));
    QCOMPARE(NameBox(*box).text(), QStringLiteral("Bob"));
    QCOMPARE(box->State().PlayerList.Player(1), (TPlayer{"Bob", 480}));
    QCOMPARE(ReadRecords(), file);

    // Enter again tries again, and succeeds once the file may be replaced.
    SetRecordsMode(0644);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors.size(), 1);
    QVERIFY(!Offered(*box));
    QCOMPARE(ReadRecords(), FileOf(Rows({{"Bob", 480}})));
}

void TestTopTenFile::enterWaitsForALockHeldElsewhereWhileTheDialogAnswers()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    THelper holder({QStringLiteral("lock")});
    QCOMPARE(holder.Line(), QByteArray("locked"));
    TypeIn(*box, QStringLiteral("Bob"));

    // Only an event loop that runs while Enter waits lets the other program go.
    bool answered = false;
    QByteArray fileWhenAnswered;
    QTimer::singleShot(200, [&] {
        answered = true;
        fileWhenAnswered = ReadRecords();
        holder.Go();
    });
    KeyIn(*box, Qt::Key_Return);

    QVERIFY2(answered, "the dialog did not answer while it waited for the lock");
    QCOMPARE(fileWhenAnswered, file);
    QVERIFY(Desktop->Errors.isEmpty());
    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Bob", 150});
    saved.pop_back();
    QCOMPARE(ReadRecords(), FileOf(saved));
    QVERIFY(!Offered(*box));
}

void TestTopTenFile::aLockNotHadInTimeKeepsTheResultOffered()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    auto holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")});
    QCOMPARE(holder->Line(), QByteArray("locked"));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors,
             QStringList{QStringLiteral("The records file is in use by another program.")});
    QVERIFY(Offered(*box));
    QCOMPARE(NameBox(*box).text(), QStringLiteral("Bob"));
    QCOMPARE(ReadRecords(), file);

    // Enter tries again, and saves once the other program has let go.
    holder.reset();
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors.size(), 1);
    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Bob", 150});
    saved.pop_back();
    QCOMPARE(ReadRecords(), FileOf(saved));
    QVERIFY(!Offered(*box));
}

void TestTopTenFile::theTableIsShownWhileItsLockIsHeldElsewhere_data()
{
    // Which load meets the lock: the start-up's, a Records dialog's, or the
    // dialog's after a win, which offers the result its place all the same.
    QTest::addColumn<QString>("load");
    QTest::newRow("at start-up") << "start-up";
    QTest::newRow("the Records dialog") << "records";
    QTest::newRow("the dialog after a win") << "win";
}

void TestTopTenFile::theTableIsShownWhileItsLockIsHeldElsewhere()
{
    QFETCH(QString, load);
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    auto holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")});
    QCOMPARE(holder->Line(), QByteArray("locked"));
    const QStringList inUse{QStringLiteral("The records file is in use by another program.")};
    if (load == QLatin1String("start-up")) {
        LoadRecordsAtStartUp(*Desktop, nullptr);
        QCOMPARE(Desktop->Errors, inUse);
        QCOMPARE(ReadRecords(), file);
        return;
    }
    const bool won = load == QLatin1String("win");
    const auto box = Open(won, 150);
    QCOMPARE(Desktop->Errors, inUse);
    QCOMPARE(ReadRecords(), file);
    TRows shown = Numbered();
    if (won) {
        shown.insert(shown.begin() + 1, {"Anonymous", 150});
        shown.pop_back();
    }
    QCOMPARE(Describe(box->State().PlayerList), Describe(shown));
    CompareRows(box->State().Canvas, ShownRows(shown));
    QCOMPARE(Offered(*box), won);
    if (!won) return;

    holder.reset();
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors, inUse);
    shown[1].Name = "Bob";
    QCOMPARE(ReadRecords(), FileOf(shown));
}

void TestTopTenFile::aSaveWithoutAFreeDescriptorKeepsTheResultOffered()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    // The limit at the lowest free descriptor: the next one opened fails.
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = ::dup(0);
    QVERIFY(lowest >= 0);
    ::close(lowest);
    struct rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(lowest);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(Offered(*box));
    QCOMPARE(ReadRecords(), file);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors.size(), 1);
    QVERIFY(!Offered(*box));
}

void TestTopTenFile::aTableReadWithoutTheLockIsNeverSavedBack()
{
    WriteRecords(FileOf(Numbered()));
    auto holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")});
    QCOMPARE(holder->Line(), QByteArray("locked"));
    const auto box = Open(true, 150);
    QVERIFY(Offered(*box));
    holder.reset();
    // The file turns bad before Enter: the table the dialog read without the
    // lock must not take its place, and the result stays offered.
    const QByteArray bad("A\r\nabc\r\n");
    WriteRecords(bad);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors,
             (QStringList{QStringLiteral("The records file is in use by another program."),
                          QStringLiteral("Invalid numeric input.")}));
    QCOMPARE(ReadRecords(), bad);
    QVERIFY(Offered(*box));
}

QTEST_MAIN(TestTopTenFile)
#include "test_top_ten_file.moc"
