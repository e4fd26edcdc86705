#include "GameFixture.h"

#include "TAccessibleWatch.h"
#include "TFormView.h"
#include "TTopTenBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

#include <functional>

// The words a screen reader hears from the board, read in-process through
// QAccessible: each message once, as a notification, and nothing said twice.

namespace {

QAccessibleInterface* BoardOf(TGameFixture& F)
{
    return QAccessible::queryAccessibleInterface(F.Form->View);
}

QAccessibleInterface* CellList(TGameFixture& F)
{
    QAccessibleInterface* board = BoardOf(F);
    for (int i = 0; i < board->childCount(); ++i)
        if (board->child(i)->role() == QAccessible::List) return board->child(i);
    return nullptr;
}

QAccessibleInterface* CellOf(TGameFixture& F, int Cell)
{
    return CellList(F)->child(Cell - 1);
}

// Shown with the keyboard on the board, as a player finds the game.
bool ShowFocused(TGameFixture& F)
{
    F.Form->show();
    F.Form->activateWindow();
    F.Form->View->setFocus();
    const bool focused = QTest::qWaitForWindowActive(F.Form.get()) && F.Form->View->hasFocus();
    // What the board says as it takes the keyboard is said by now.
    QCoreApplication::processEvents();
    return focused;
}

// The keyboard leaves the board for a menu or a dialog, and comes back.
void FocusAwayAndBack(TGameFixture& F)
{
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(F.Form->View, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(F.Form->View, &in);
    // The board tells its cell once the widget's own focus event has gone out.
    QCoreApplication::processEvents();
}

// 0|0 waits in reserve 1 for its home, row 7, cell 1; the rest is at home.
const TCells NearlySolved = OneMoveFromSolved();

} // namespace

class TestBoardAccessible : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY2(TurnAccessibilityOn(), "no accessibility offscreen"); }
    void theCellsAreOneNamedListAsInAPlainList();
    void eachMessageIsSaidOnceAsANotification_data();
    void eachMessageIsSaidOnceAsANotification();
    void thePickedCellSaysPicked();
    void theCursorCellTakesTheFocusAndReadsItsTile();
    void focusComingBackSaysTheCellAloneAndNotTheLastMessage();
    void beforeTheFirstDealTheBoardSaysToPressF2();
    void aWinIsSaidAsTheMoveAndThenTheResultOnce();
    void theMessagesStandInAStatusBar();
};

void TestBoardAccessible::theCellsAreOneNamedListAsInAPlainList()
{
    TGameFixture f;
    QVERIFY(ShowFocused(f));
    QAccessibleInterface* list = CellList(f);
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Board"));
    QCOMPARE(list->childCount(), CellCount);
    for (int c = 1; c <= CellCount; ++c) {
        QCOMPARE(CellOf(f, c)->role(), QAccessible::ListItem);
        QCOMPARE(CellOf(f, c)->parent(), list);
    }
    // Between the window and the cells, the list is the one level with a name.
    QStringList named;
    for (QAccessibleInterface* up = list; up && up->role() != QAccessible::Window;
         up = up->parent())
        if (!up->text(QAccessible::Name).isEmpty()) named << up->text(QAccessible::Name);
    QCOMPARE(named, QStringList{QStringLiteral("Board")});
    QCOMPARE(CellOf(f, 1)->text(QAccessible::Name),
             QStringLiteral("Row 1, cell 1: six and six, at home"));
    QCOMPARE(CellOf(f, 29)->text(QAccessible::Name),
             QStringLiteral("Reserve 1: empty, takes zero and zero"));
}

void TestBoardAccessible::eachMessageIsSaidOnceAsANotification_data()
{
    QTest::addColumn<bool>("dealt");
    // What the player does, after the deal NearlySolved when dealt.
    QTest::addColumn<std::function<void(TGameFixture&)>>("act");
    QTest::addColumn<QString>("said");
    const auto key = [](int Key) {
        return std::function<void(TGameFixture&)>(
            [Key](TGameFixture& F) { PressKey(*F.Form, Key); });
    };
    const auto keys = [](std::initializer_list<int> Keys) {
        const std::vector<int> all(Keys);
        return std::function<void(TGameFixture&)>([all](TGameFixture& F) {
            for (const int k : all)
                PressKey(*F.Form, k);
        });
    };
    const QString dealFirst = QStringLiteral("Press F2 to deal.");
    QTest::newRow("Enter before the first deal") << false << key(VK_RETURN) << dealFirst;
    QTest::newRow("Space before the first deal") << false << key(VK_SPACE) << dealFirst;
    QTest::newRow("H before the first deal") << false << key('H') << dealFirst;
    QTest::newRow("Backspace before the first deal") << false << key(VK_BACK) << dealFirst;
    QTest::newRow("F2") << false << key(VK_F2) << QStringLiteral("New deal.");
    QTest::newRow("Backspace with nothing to undo")
        << true << key(VK_BACK) << QStringLiteral("Nothing to undo.");
    QTest::newRow("Enter on a tile picks it")
        << true << key(VK_RETURN) << QStringLiteral("Picked six and six.");
    QTest::newRow("Enter again cancels")
        << true << keys({VK_RETURN, VK_RETURN}) << QStringLiteral("Cancelled.");
    // Six and six from row 1, cell 1 onto reserve 2, which waits for one and one.
    QTest::newRow("a refused move")
        << true << std::function<void(TGameFixture&)>([](TGameFixture& F) {
               F.Click(1);
               F.Click(30);
           })
        << QStringLiteral("Six and six cannot go on reserve 2: it takes one and one.");
    QTest::newRow("a move") << true << std::function<void(TGameFixture&)>([](TGameFixture& F) {
        F.Click(26);
        F.Click(30);
    }) << QStringLiteral("Moved one and one to reserve 2. Step 1.");
    QTest::newRow("Backspace after a move")
        << true << std::function<void(TGameFixture&)>([](TGameFixture& F) {
               F.Move(26, 30);
               PressKey(*F.Form, VK_BACK);
           })
        << QStringLiteral("Move taken back. Step 0.");
    QTest::newRow("Again") << true << std::function<void(TGameFixture&)>([](TGameFixture& F) {
        CommandOf(*F.Form, QStringLiteral("&Again"))->trigger();
    }) << QStringLiteral("Same deal again.");
}

void TestBoardAccessible::eachMessageIsSaidOnceAsANotification()
{
    QFETCH(bool, dealt);
    QFETCH(std::function<void(TGameFixture&)>, act);
    QFETCH(QString, said);
    TGameFixture f;
    if (dealt) f.Play(NearlySolved);
    QVERIFY(ShowFocused(f));
    TAccessibleWatch watch;
    act(f);
    // The last thing said is the message, and it is said once, only as the
    // notification: the focused cell does not repeat it.
    QVERIFY2(!watch.Notifications().isEmpty(), "nothing said");
    QCOMPARE(watch.Notifications().last(), said);
    QCOMPARE(watch.Notifications().count(said), qsizetype(1));
    QCOMPARE(watch.Descriptions(), QStringList());
}

void TestBoardAccessible::thePickedCellSaysPicked()
{
    TGameFixture f;
    f.Play(NearlySolved);
    QVERIFY(ShowFocused(f));
    TAccessibleWatch watch;
    PressKey(*f.Form, VK_RETURN);
    QAccessibleInterface* cell = CellOf(f, 1);
    QCOMPARE(cell->text(QAccessible::Name),
             QStringLiteral("Row 1, cell 1: six and six, at home, picked"));
    QVERIFY(cell->state().selected);
    // Its readers learn that the name and the selection changed.
    bool named = false;
    for (const TAccessibleEvent& e : watch.Events)
        named |= e.Type == QAccessible::NameChanged &&
                 e.Name == QStringLiteral("Row 1, cell 1: six and six, at home, picked");
    QVERIFY(named);
    // Only the picked one says so.
    for (int c = 2; c <= CellCount; ++c)
        QVERIFY2(!CellOf(f, c)->text(QAccessible::Name).contains(QStringLiteral("picked")),
                 qPrintable(CellOf(f, c)->text(QAccessible::Name)));
    PressKey(*f.Form, VK_RETURN);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Row 1, cell 1: six and six, at home"));
    QVERIFY(!cell->state().selected);
}

void TestBoardAccessible::theCursorCellTakesTheFocusAndReadsItsTile()
{
    TGameFixture f;
    f.Play(NearlySolved);
    QVERIFY(ShowFocused(f));
    TAccessibleWatch watch;
    PressKey(*f.Form, VK_LEFT);
    PressKey(*f.Form, VK_LEFT);
    PressKey(*f.Form, VK_LEFT);
    QCOMPARE(watch.Focused(),
             (QStringList{QStringLiteral("Reserve 3: empty, takes two and two once reserve 2 "
                                         "holds one and one"),
                          QStringLiteral("Reserve 2: empty, takes one and one"),
                          QStringLiteral("Reserve 1: zero and zero")}));
    QVERIFY(CellOf(f, 29)->state().focused);
    QVERIFY(!CellOf(f, 1)->state().focused);
    QCOMPARE(CellList(f)->focusChild(), CellOf(f, 29));
    // Moving the cursor says nothing more than the cell.
    QCOMPARE(watch.Notifications(), QStringList());
}

void TestBoardAccessible::focusComingBackSaysTheCellAloneAndNotTheLastMessage()
{
    TGameFixture f;
    f.Play(NearlySolved);
    QVERIFY(ShowFocused(f));
    CommandOf(*f.Form, QStringLiteral("&Again"))->trigger();
    TAccessibleWatch watch;
    FocusAwayAndBack(f);
    QCOMPARE(watch.Focused().last(), QStringLiteral("Row 1, cell 1: six and six, at home"));
    QCOMPARE(watch.Notifications(), QStringList());
    QCOMPARE(watch.Descriptions(), QStringList());
}

void TestBoardAccessible::beforeTheFirstDealTheBoardSaysToPressF2()
{
    TGameFixture f;
    QVERIFY(ShowFocused(f));
    // The line beside the board reads it from the start, and it is said as
    // the board takes the keyboard.
    QAccessibleInterface* board = BoardOf(f);
    QString status;
    for (int i = 0; i < board->childCount(); ++i)
        for (int j = 0; j < board->child(i)->childCount(); ++j)
            if (board->child(i)->child(j)->role() == QAccessible::Notification)
                status = board->child(i)->child(j)->text(QAccessible::Name);
    QCOMPARE(status, QStringLiteral("Press F2 to deal."));
    TAccessibleWatch watch;
    FocusAwayAndBack(f);
    QCOMPARE(watch.Notifications(), QStringList{QStringLiteral("Press F2 to deal.")});
    QCOMPARE(watch.Focused().last(), QStringLiteral("Row 1, cell 1: six and six, at home"));
}

void TestBoardAccessible::aWinIsSaidAsTheMoveAndThenTheResultOnce()
{
    TGameFixture f;
    f.Play(NearlySolved);
    QVERIFY(ShowFocused(f));
    f.Click(29);
    TAccessibleWatch watch;
    // What was said by the time the records dialog that follows the win
    // shows; the dialog is closed at once.
    QStringList said;
    std::function<void()> answer = [&] {
        if (auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget())) {
            said = watch.Notifications();
            return (void)AnswerRecords(*box);
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    f.Click(28);
    // One message: a screen reader reads a notification's words when it comes
    // to it, so a second one at once would be heard in place of the first.
    QCOMPARE(said, QStringList{QStringLiteral(
                       "Moved zero and zero to row 7, cell 1. Step 1. Solved in 1 step.")});
}

void TestBoardAccessible::theMessagesStandInAStatusBar()
{
    TGameFixture f;
    f.Play(NearlySolved);
    QVERIFY(ShowFocused(f));
    TAccessibleWatch watch;
    f.Click(26);
    // Orca names the role of a notification unless a status bar holds it.
    QAccessibleInterface* notification = nullptr;
    for (const TAccessibleEvent& e : watch.Events)
        if (e.Type == QAccessible::ObjectShow && e.Role == QAccessible::Notification)
            notification = e.Object;
    QVERIFY(notification);
    QCOMPARE(notification->text(QAccessible::Name), QStringLiteral("Picked one and one."));
    QVERIFY(notification->parent());
    QCOMPARE(notification->parent()->role(), QAccessible::StatusBar);
    QCOMPARE(notification->parent()->parent(), BoardOf(f));
    // The step count is the status bar's other line.
    QAccessibleInterface* bar = notification->parent();
    QCOMPARE(bar->childCount(), 2);
    QCOMPARE(bar->indexOfChild(notification), 1);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Step: 0"));
    QCOMPARE(BoardOf(f)->indexOfChild(bar), 1);
}

QTEST_MAIN(TestBoardAccessible)
#include "test_board_accessible.moc"
