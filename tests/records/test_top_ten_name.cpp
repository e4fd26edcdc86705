// The records dialog's name box: what typing and pasting leave in it, and
// the name Enter stores in the file.
#include "TopTenBoxTest.h"

#include <QClipboard>
#include <QGuiApplication>

class TestTopTenName : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void enterStoresTheNameAndSavesTheFile_data();
    void enterStoresTheNameAndSavesTheFile();
    void theNameBoxTakesAtMostThirteenCharacters_data();
    void theNameBoxTakesAtMostThirteenCharacters();
    void typingKeepsTheUndoHistory();
    void theNameBoxShowsWhatEnterStores_data();
    void theNameBoxShowsWhatEnterStores();
    void keysAfterTheNameIsStoredDoNothing();

  private:
    TTopTenTestState State;
};

void TestTopTenName::init()
{
    State.Begin();
}

void TestTopTenName::cleanup()
{
    State.End();
}

void TestTopTenName::enterStoresTheNameAndSavesTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty box") << QString() << false << QByteArray("Anonymous");
    QTest::newRow("typed over the prompt") << QStringLiteral("Bob") << false << QByteArray("Bob");
    QTest::newRow("spaces are not trimmed") << QStringLiteral("  ") << false << QByteArray("  ");
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("Ёжик") << false << QByteArray("\xd0\x81\xd0\xb6\xd0\xb8\xd0\xba");
    QTest::newRow("pasted line breaks removed") << QStringLiteral("Ann\r\nB\x1a"
                                                                  "ob")
                                                << true << QByteArray("AnnBob");
    QTest::newRow("nothing but a pasted line break")
        << QStringLiteral("\n") << true << QByteArray("Anonymous");
}

void TestTopTenName::enterStoresTheNameAndSavesTheFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QByteArray, stored);
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));

    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        KeyIn(*box, Qt::Key_V, Qt::ControlModifier);
    } else if (typed.isEmpty()) {
        KeyIn(*box, Qt::Key_Backspace);
    } else {
        TypeIn(*box, typed);
    }
    KeyIn(*box, Qt::Key_Return);

    TRows table = Numbered();
    table.insert(table.begin() + 1, {stored.toStdString(), 150});
    table.pop_back();
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(table));
    QCOMPARE(QByteArray::fromStdString(NewName), stored);
    QVERIFY(NameBox(*box).isHidden());
    QVERIFY(!NameBox(*box).isEnabled());
    QVERIFY(box->isVisible());
    // The row shows the confirmed name over the "Anonymous" it showed before.
    TShownRows rows = ShownRows(table);
    rows[1].Name = QString::fromUtf8(stored);
    CompareRows(box->State().Canvas, rows);
}

void TestTopTenName::theNameBoxTakesAtMostThirteenCharacters_data()
{
    // Keys pressed (see Press) after the prompt has been selected by the
    // focus, with the clipboard holding "pasted"; the text, the caret and
    // the name line the file gets at Enter.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("stored");
    const QString letters = QStringLiteral("abcdefghijklmnopqrst");
    QTest::newRow("typed over the prompt") << QStringLiteral("ЁabcdefghijklmnopqrstЁ") << QString()
                                           << QStringLiteral("Ёabcdefghijkl") << 13
                                           << QByteArray("\xd0\x81"
                                                         "abcdefghijkl");
    QTest::newRow("the whole prompt is kept")
        << QString() << QString() << QStringLiteral("Enter your name") << 15
        << QByteArray("Enter your name");
    QTest::newRow("nothing more after the prompt")
        << QStringLiteral(">xy") << QString() << QStringLiteral("Enter your name") << 15
        << QByteArray("Enter your name");
    QTest::newRow("the prompt may get shorter")
        << QStringLiteral("><") << QString() << QStringLiteral("Enter your nam") << 14
        << QByteArray("Enter your nam");
    QTest::newRow("shorter and then full again")
        << QStringLiteral(">"
                          "<<<<<"
                          "abcdef")
        << QString() << QStringLiteral("Enter yourabc") << 13 << QByteArray("Enter yourabc");
    QTest::newRow("pasted text is cut")
        << QStringLiteral("<|") << letters << QStringLiteral("abcdefghijklm") << 13
        << QByteArray("abcdefghijklm");
    QTest::newRow("the caret stays where Home put it")
        << QStringLiteral("Jon^XY") << QString() << QStringLiteral("XYJon") << 2
        << QByteArray("XYJon");
    QTest::newRow("the caret stays inside the prompt as it gets shorter")
        << QStringLiteral(">[[[<<") << QString() << QStringLiteral("Enter yourame") << 10
        << QByteArray("Enter yourame");
    QTest::newRow("an emoji that does not fit whole is dropped")
        << QStringLiteral("abcdefghijkl") + Emoji << QString() << QStringLiteral("abcdefghijkl")
        << 12 << QByteArray("abcdefghijkl");
    QTest::newRow("an emoji that fits is kept whole")
        << QStringLiteral("abcdefghijk") + Emoji << QString()
        << QStringLiteral("abcdefghijk") + Emoji << 13 << QByteArray("abcdefghijk\xf0\x9f\x98\x80");
    QTest::newRow("a paste is cut before an emoji that does not fit")
        << QStringLiteral("|") << QStringLiteral("abcdefghijkl") + Emoji + QStringLiteral("xyz")
        << QStringLiteral("abcdefghijkl") << 12 << QByteArray("abcdefghijkl");
    QTest::newRow("a long paste over the selected prompt takes its first 13")
        << QStringLiteral("|") << letters.repeated(5000) << QStringLiteral("abcdefghijklm") << 13
        << QByteArray("abcdefghijklm");
    QTest::newRow("a paste of the prompt and more over the prompt")
        << QStringLiteral("|") << QStringLiteral("Enter your name, please")
        << QStringLiteral("Enter your na") << 13 << QByteArray("Enter your na");
    QTest::newRow("a paste in the middle takes what fits there")
        << QStringLiteral("abcdef[[[|") << QStringLiteral("XYZXYZXYZXYZ")
        << QStringLiteral("abcXYZXYZXdef") << 10 << QByteArray("abcXYZXYZXdef");
    QTest::newRow("a paste into a full box changes nothing")
        << QStringLiteral("abcdefghijklm^|") << letters << QStringLiteral("abcdefghijklm") << 0
        << QByteArray("abcdefghijklm");
}

void TestTopTenName::theNameBoxTakesAtMostThirteenCharacters()
{
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QByteArray, stored);
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QGuiApplication::clipboard()->setText(pasted);
    Press(*box, keys);
    QCOMPARE(NameBox(*box).text(), text);
    QCOMPARE(NameBox(*box).cursorPosition(), caret);
    KeyIn(*box, Qt::Key_Return);
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(Rows({{stored.toStdString(), 480}})));
}

void TestTopTenName::typingKeepsTheUndoHistory()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    Press(*box, QStringLiteral("Jon^XY"));
    QVERIFY(NameBox(*box).isUndoAvailable());
    KeyIn(*box, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(NameBox(*box).text() != QStringLiteral("XYJon"));
}

void TestTopTenName::theNameBoxShowsWhatEnterStores_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line break") << QStringLiteral("line1\nline2") << QStringLiteral("line1line2");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\r\tb") << QStringLiteral("ab");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("ab");
    QTest::newRow("object replacement character")
        << QStringLiteral("a\uFFFCb") << QStringLiteral("ab");
    QTest::newRow("the cut counts what is kept")
        << QStringLiteral("abc\n\n\ndefghijklmnop") << QStringLiteral("abcdefghijklm");
}

void TestTopTenName::theNameBoxShowsWhatEnterStores()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QGuiApplication::clipboard()->setText(pasted);
    KeyIn(*box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(NameBox(*box).displayText(), shown);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadRecords(), FileOf(Rows({{shown.toStdString(), 480}})));
}

void TestTopTenName::keysAfterTheNameIsStoredDoNothing()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);
    QVERIFY(!Offered(*box));

    const QByteArray later = FileOf(Numbered());
    WriteRecords(later);
    TypeIn(*box, QStringLiteral("Eve"));
    KeyIn(*box, Qt::Key_Return);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(ReadRecords(), later);
    QVERIFY(!Offered(*box));
    QCOMPARE(box->State().PlayerList.Player(1), (TPlayer{"Bob", 480}));
}

QTEST_MAIN(TestTopTenName)
#include "test_top_ten_name.moc"
