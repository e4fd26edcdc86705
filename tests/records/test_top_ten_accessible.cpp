#include "TopTenBoxTest.h"

#include "TAccessibleWatch.h"

#include <QLabel>
#include <QLineEdit>

// The records dialog with a screen reader on, read in-process: the keys do
// exactly what they do without it, and the bus reads the table and hears
// what Enter did.

namespace {

// Shown and active, and read whole by a screen reader, as it reads a dialog
// that opens: every interface is made.
bool ShowRead(TTopTenBox& Box)
{
    Box.show();
    Box.activateWindow();
    if (!QTest::qWaitForWindowActive(&Box)) return false;
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&Box);
    for (int i = 0; i < box->childCount(); ++i)
        box->child(i)->text(QAccessible::Name);
    return true;
}

QAccessibleInterface* PartOf(TTopTenBox& Box, QAccessible::Role Role)
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&Box);
    for (int i = 0; i < box->childCount(); ++i)
        if (box->child(i)->role() == Role) return box->child(i);
    return nullptr;
}

} // namespace

class TestTopTenAccessible : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY2(TurnAccessibilityOn(), "no accessibility offscreen"); }
    void init();
    void cleanup();
    void tabLettersAndEnterStoreTheNameAsWithoutAScreenReader_data();
    void tabLettersAndEnterStoreTheNameAsWithoutAScreenReader();
    void fromTheMenuEnterAndTabLeaveTheDialogOpen();
    void enterSaysWhatWasSaved_data();
    void enterSaysWhatWasSaved();
    void theRowsReadAsATableOfRankNameAndSteps();
    void theBusPressesClose();

  private:
    TTopTenTestState State;
};

void TestTopTenAccessible::init()
{
    State.Begin();
}

void TestTopTenAccessible::cleanup()
{
    State.End();
}

void TestTopTenAccessible::tabLettersAndEnterStoreTheNameAsWithoutAScreenReader_data()
{
    QTest::addColumn<Qt::Key>("between");
    QTest::newRow("Tab before the letters") << Qt::Key_Tab;
    QTest::newRow("Shift+Tab before the letters") << Qt::Key_Backtab;
}

void TestTopTenAccessible::tabLettersAndEnterStoreTheNameAsWithoutAScreenReader()
{
    QFETCH(Qt::Key, between);
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QVERIFY(ShowRead(*box));
    const QLabel& close = box->State().CloseButton;
    QCOMPARE(close.focusPolicy(), Qt::NoFocus);

    KeyIn(*box, between);
    QVERIFY(box->State().Name.hasFocus());
    // Typed over the prompt, which the focus selected.
    TypeIn(*box, QStringLiteral("Grace"));
    KeyIn(*box, Qt::Key_Return);
    TRows table = Numbered();
    table.insert(table.begin() + 1, {"Grace", 150});
    table.pop_back();
    QCOMPARE(ReadRecords(), FileOf(table));
    QVERIFY(box->isVisible());
    QVERIFY(!Offered(*box));
    // Nothing else takes the keyboard once the name box is gone.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        KeyIn(*box, key);
    QVERIFY(box->isVisible());
    QVERIFY(!close.hasFocus());
    QCOMPARE(ReadRecords(), FileOf(table));
}

void TestTopTenAccessible::fromTheMenuEnterAndTabLeaveTheDialogOpen()
{
    const auto box = Open(false, 0);
    QVERIFY(ShowRead(*box));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Space})
        KeyIn(*box, key);
    QVERIFY(box->isVisible());
    QVERIFY(!box->State().CloseButton.hasFocus());
}

void TestTopTenAccessible::enterSaysWhatWasSaved_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("said");
    QTest::newRow("rank 3") << 250 << true << QStringLiteral("Saved: rank 3, 250 steps.");
    QTest::newRow("rank 1, one step") << 1 << true << QStringLiteral("Saved: rank 1, 1 step.");
    QTest::newRow("a file that cannot be replaced")
        << 250 << false << QStringLiteral("I/O error 103.");
}

void TestTopTenAccessible::enterSaysWhatWasSaved()
{
    QFETCH(int, score);
    QFETCH(bool, writable);
    QFETCH(QString, said);
    WriteRecords(FileOf(Numbered()));
    if (!writable) SetRecordsMode(0444);
    const auto box = Open(true, score);
    QVERIFY(ShowRead(*box));
    TAccessibleWatch watch;
    TypeIn(*box, QStringLiteral("Ann"));
    QCOMPARE(watch.Notifications(), QStringList());
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(watch.Notifications(), QStringList{said});
    QCOMPARE(Offered(*box), !writable);
    // Orca names the role of a notification unless a status bar holds it.
    for (const TAccessibleEvent& e : watch.Events)
        if (e.Type == QAccessible::ObjectShow && e.Role == QAccessible::Notification) {
            QVERIFY(e.Object->parent());
            QCOMPARE(e.Object->parent()->role(), QAccessible::StatusBar);
            QCOMPARE(e.Object->parent()->parent(),
                     QAccessible::queryAccessibleInterface(box.get()));
            QCOMPARE(e.Object->parent()->child(0), e.Object);
        }
}

void TestTopTenAccessible::theRowsReadAsATableOfRankNameAndSteps()
{
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 250);
    QVERIFY(ShowRead(*box));
    QAccessibleInterface* table = PartOf(*box, QAccessible::Table);
    QVERIFY(table);
    QAccessibleTableInterface* grid = table->tableInterface();
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 10);
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(
        (QStringList{grid->columnDescription(0), grid->columnDescription(1),
                     grid->columnDescription(2)}),
        (QStringList{QStringLiteral("Rank"), QStringLiteral("Name"), QStringLiteral("Steps")}));
    const auto row = [&](int Row) {
        QStringList cells;
        for (int c = 0; c < 3; ++c) {
            QAccessibleInterface* cell = grid->cellAt(Row, c);
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            if (!place || place->rowIndex() != Row || place->columnIndex() != c ||
                place->table() != table)
                return QStringList{QStringLiteral("cell %1, %2 misplaced").arg(Row).arg(c)};
            cells << cell->text(QAccessible::Name);
        }
        return cells;
    };
    QCOMPARE(row(0),
             (QStringList{QStringLiteral("1"), QStringLiteral("P1"), QStringLiteral("100")}));
    QCOMPARE(row(2), (QStringList{QStringLiteral("3"), QStringLiteral("Anonymous"),
                                  QStringLiteral("250")}));
    QCOMPARE(row(9),
             (QStringList{QStringLiteral("10"), QStringLiteral("P9"), QStringLiteral("900")}));
    // The name box stands over the name of rank 3, which is then not seen:
    // a screen reader's review reads the box in its place.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            QVERIFY2(grid->cellAt(r, c)->state().invisible == (r == 2 && c == 1),
                     qPrintable(QStringLiteral("row %1, column %2").arg(r).arg(c)));
    // The stored name is read, and the rows tell that they changed.
    TAccessibleWatch watch;
    TypeIn(*box, QStringLiteral("Ann"));
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(row(2),
             (QStringList{QStringLiteral("3"), QStringLiteral("Ann"), QStringLiteral("250")}));
    bool told = false;
    for (const TAccessibleEvent& e : watch.Events)
        told |= e.Type == QAccessible::NameChanged && e.Role == QAccessible::Cell &&
                e.Name == QLatin1String("Ann");
    QVERIFY(told);
    QVERIFY(!grid->cellAt(2, 1)->state().invisible);
    bool shown = false;
    for (const TAccessibleEvent& e : watch.Events)
        shown |= e.Type == QAccessible::StateChanged && e.Object == grid->cellAt(2, 1);
    QVERIFY2(shown, "the name of rank 3 did not tell that it shows again");
}

void TestTopTenAccessible::theBusPressesClose()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowRead(*box));
    QAccessibleInterface* close = nullptr;
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(box.get());
    for (int i = 0; i < dialog->childCount(); ++i)
        if (dialog->child(i)->text(QAccessible::Name) == QLatin1String("Close"))
            close = dialog->child(i);
    QVERIFY(close);
    QCOMPARE(close->role(), QAccessible::Button);
    QCOMPARE(close->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!box->isVisible());
    // Closed without Enter: the result is not kept, as with a click.
    QCOMPARE(ReadRecords(), FileOf(Defaults));
}

QTEST_MAIN(TestTopTenAccessible)
#include "test_top_ten_accessible.moc"
