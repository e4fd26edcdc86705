#include "TBusClient.h"
#include "TDesktop.h"

#include "SpokenWords.h"

#include "FullSet.h"
#include "Layout.h"
#include "TSolver.h"
#include "WonGame.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <deque>
#include <memory>

// The game as a screen reader sees it: the real game in its own X server with
// accessibility on, a real accessibility bus, and a client of that bus with
// the library Orca uses (pyatspi). The keys are real; what is checked is what
// a screen reader would read and speak, word for word.

namespace {

// Points at the object in main, set before the test object is made. It is a global because
// TBusClient and the test class both need its environment, and Qt Test gives the slots no
// arguments.
TDesktop* Desktop = nullptr;

// Every wait is for a condition; sanitizer builds on a small machine are slow.
constexpr int Patience = 60000;

// The conditions passed here often assign to captured variables, such as the nodes just read. The
// code after the wait then works on the very reading that met the condition, not on a later one.
template <class TCondition> bool Eventually(TCondition Condition, int TimeoutMs = Patience)
{
    return WaitUntil(Condition, TimeoutMs);
}

// The name a cell holding Value reads, when the test knows the whole of it.
QString TileCellName(int Cell, int Value)
{
    QString name = Capital(Place(Cell)) + QStringLiteral(": ") + Tile(Value);
    // The reserve cells are left out, as "at home" belongs to the 28 cells of the rows. Cell 1
    // with 66 reads "Row 1, cell 1: six and six, at home".
    if (Cell < 29 && Value == HomeCells()[Cell]) name += QStringLiteral(", at home");
    return name;
}

// One accessible object as it was when the client answered; it does not follow later changes. Raw
// keeps the whole answer for the parts that just some objects have, such as "text" and "table".
struct TNode {
    QJsonArray Path;
    QString Role;
    QString Name;
    QString Description;
    QStringList States;
    QRect Extents;
    QStringList Actions;
    QJsonObject Raw;
};

// Keys that are absent give empty fields, so a node without a description or actions needs no
// special case.
TNode ToNode(const QJsonObject& Object)
{
    TNode node;
    node.Raw = Object;
    node.Path = Object.value(QStringLiteral("path")).toArray();
    node.Role = Object.value(QStringLiteral("role")).toString();
    node.Name = Object.value(QStringLiteral("name")).toString();
    node.Description = Object.value(QStringLiteral("description")).toString();
    for (const QJsonValue s : Object.value(QStringLiteral("states")).toArray())
        node.States << s.toString();
    const QJsonArray e = Object.value(QStringLiteral("extents")).toArray();
    // An object without a full set of four numbers keeps the default empty rectangle, which cannot
    // equal a painted cell.
    if (e.size() == 4) node.Extents = QRect(e[0].toInt(), e[1].toInt(), e[2].toInt(), e[3].toInt());
    for (const QJsonValue a : Object.value(QStringLiteral("actions")).toArray())
        node.Actions << a.toString();
    return node;
}

// A path lists the steps down the tree, so a direct child has its parent's path plus one more
// step: [0,2,5] is a child of [0,2], while [0,2,5,1] lies too deep. Comparing the sizes first also
// keeps the index in range.
bool IsChildOf(const TNode& Child, const TNode& Parent)
{
    if (Child.Path.size() != Parent.Path.size() + 1) return false;
    for (qsizetype i = 0; i < Parent.Path.size(); ++i)
        if (Child.Path[i] != Parent.Path[i]) return false;
    return true;
}

// Filled by position in WaitForEvent, so the order of the fields there and here must agree.
struct TEvent {
    QString Type;
    QString Name;
    QString Role;
    int Detail1 = 0;
    QString Description;
    QString Text() const
    {
        return QStringLiteral("%1 on %2 '%3' (%4, '%5')")
            .arg(Type, Role, Name)
            .arg(Detail1)
            .arg(Description);
    }
};

// Event types in AT-SPI's spelling, compared as whole strings. State events come both when a state
// is gained and when it is lost; Detail1 is 1 for gained, which is why the waits on focus and
// showing test it as well.
const QString FocusEvent = QStringLiteral("object:state-changed:focused");
const QString DescriptionEvent = QStringLiteral("object:property-change:accessible-description");
const QString NameEvent = QStringLiteral("object:property-change:accessible-name");
const QString ShowingEvent = QStringLiteral("object:state-changed:showing");

} // namespace

class E2eScreenReader : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void theBoardReadsAsThirtyOneNamedCells();
    void theArrowKeysMoveTheFocusFromCellToCell();
    void aNewDealIsAnnouncedAndEveryCellNamesItsTile();
    void enterSaysPickedCancelledAndRefused();
    void aGameIsPlayedToTheVictoryByEarAndKeyboard();
    void theRecordsDialogIsFilledInThroughTheBus();
    void theAboutBoxNamesEveryTextAndTheBusPressesItsLinks();
    void theHelpViewerReadsAndFollowsItsLinksByKeyboard();

  private:
    QList<TNode> Window(const QString& Title, bool Prefix = false);
    QStringList Opened() const;
    QList<TNode> Cells(QList<TNode>* All = nullptr);
    QString StepLine();
    // Waits for an event that Match accepts; the events before it are passed over.
    bool WaitForEvent(const std::function<bool(const TEvent&)>& Match, int TimeoutMs = Patience);
    bool WaitForNews(const QString& Words, int TimeoutMs = Patience);
    bool WaitForFocusOn(const QString& Name, int TimeoutMs = Patience);
    void Keys(const QStringList& Names);
    // A menu's command by its letters; on a loaded machine the item's letter
    // may come before the menu has opened and be lost, so the menu is closed
    // and both pressed again until Done, which waits, holds; three times at most.
    template <class TDone> bool MenuCommand(const QString& Menu, const QString& Item, TDone Done);
    void WalkCursorTo(int Cell);
    std::array<int, 32> ScreenCells();
    QString CellsFailure(const std::array<int, 32>& Values, const QList<TNode>& Cells);

    std::unique_ptr<QProcess> BusLauncher;
    // Holds the recording xdg-open script and its log. It has to live as long as the game, whose
    // PATH begins with it.
    QTemporaryDir Bin;
    std::unique_ptr<TBusClient> Client;
    TGameWindow Game;
    // Events fetched from the client but not yet looked at. They outlast a wait, so several events
    // from one burst can be waited for one after the other.
    std::deque<TEvent> Pending;
    // The last few events looked at, kept for the warning when a wait runs out of time.
    QStringList LastEvents;
    // The cell the test believes the cursor is on, counted from the keys it sent and not read from
    // the game. Code that sends arrow keys through Keys directly must bring it up to date itself.
    int Cursor = 1;
    // The tile in each cell, indexed by cell number from 1 to 31, with a negative value for an
    // empty cell. Taken from the screen after a deal, then kept in step by swapping after each
    // move.
    std::array<int, 32> Values{};
    // The number of moves in the won game; 0 means it has not been won yet.
    int Steps = 0;
};

void E2eScreenReader::initTestCase()
{
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    QString problem;
    BusLauncher = StartAccessibilityBus(Desktop->Environment(), &problem);
    QVERIFY2(BusLauncher, qPrintable(problem));
    Client = std::make_unique<TBusClient>();
    QVERIFY2(Client->Start(Desktop->Environment(), &problem), qPrintable(problem));
    // The desktop's opener, recorded: each call a line, every argument in brackets.
    QVERIFY(Bin.isValid());
    QFile opener(Bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nline=\nfor a in \"$@\"; do line=\"$line[$a]\"; done\n"
                 "printf '%s\\n' \"$line\" >> '" +
                 Bin.filePath(QStringLiteral("opened.log")).toUtf8() + "'\n");
    opener.close();
    QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    const QString path = Bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH");
    QVERIFY(StartAtHome(
        *Desktop, Game,
        {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"), QStringLiteral("PATH=") + path},
        60000));
}

// Stops things in the reverse order of their start, the bus last because the client and the game
// both use it. BusLauncher is null if initTestCase ended before making it.
void E2eScreenReader::cleanupTestCase()
{
    Client.reset();
    Desktop->StopGame();
    if (BusLauncher && BusLauncher->state() != QProcess::NotRunning) {
        BusLauncher->terminate();
        if (!BusLauncher->waitForFinished(5000)) BusLauncher->kill();
        BusLauncher->waitForFinished(2000);
    }
}

// Takes a snapshot of the window with this title, or, with Prefix, of one whose title begins so.
// The list is empty when the answer holds no nodes, which the tests use to see that a window is
// not open.
QList<TNode> E2eScreenReader::Window(const QString& Title, bool Prefix)
{
    const QJsonObject answer = Client->Ask({{QStringLiteral("cmd"), QStringLiteral("window")},
                                            {QStringLiteral("title"), Title},
                                            {QStringLiteral("prefix"), Prefix}});
    QList<TNode> nodes;
    for (const QJsonValue n : answer.value(QStringLiteral("nodes")).toArray())
        nodes << ToNode(n.toObject());
    return nodes;
}

// Finds the list named "Board" and keeps its direct children in the order of the answer, so cell c
// is at index c - 1. All, if given, receives the nodes of the whole window from the same reading.
// Without a board the result is empty, so a caller that indexes it relies on the board being
// there.
QList<TNode> E2eScreenReader::Cells(QList<TNode>* All)
{
    const QList<TNode> nodes = Window(QStringLiteral("Pipstack"));
    if (All) *All = nodes;
    QList<TNode> cells;
    for (const TNode& list : nodes) {
        if (list.Role != QLatin1String("list") || list.Name != QLatin1String("Board")) continue;
        for (const TNode& n : nodes)
            if (IsChildOf(n, list)) cells << n;
    }
    return cells;
}

// Gives the first label that begins with "Step", or an empty string, which then fails the caller's
// comparison.
QString E2eScreenReader::StepLine()
{
    for (const TNode& n : Window(QStringLiteral("Pipstack")))
        if (n.Role == QLatin1String("label") && n.Name.startsWith(QLatin1String("Step")))
            return n.Name;
    return {};
}

// Looks at events in the order they came and uses them up, the matching one included; those after
// it stay in Pending. Waits must therefore be written in the order the game sends the events: one
// that was passed over cannot be found by a later wait.
bool E2eScreenReader::WaitForEvent(const std::function<bool(const TEvent&)>& Match, int TimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        while (!Pending.empty()) {
            const TEvent e = Pending.front();
            Pending.pop_front();
            LastEvents << e.Text();
            if (LastEvents.size() > 8) LastEvents.removeFirst();
            if (Match(e)) return true;
        }
        // Checked after the queue has been emptied, so events already fetched are still looked at
        // when the time is up.
        if (timer.elapsed() > TimeoutMs) {
            qWarning("the last events seen: %s", qPrintable(LastEvents.join(QStringLiteral("; "))));
            return false;
        }
        const QJsonObject answer = Client->Ask({{QStringLiteral("cmd"), QStringLiteral("events")}});
        for (const QJsonValue v : answer.value(QStringLiteral("events")).toArray()) {
            const QJsonObject o = v.toObject();
            Pending.push_back({o.value(QStringLiteral("type")).toString(),
                               o.value(QStringLiteral("name")).toString(),
                               o.value(QStringLiteral("role")).toString(),
                               o.value(QStringLiteral("detail1")).toInt(),
                               o.value(QStringLiteral("description")).toString()});
        }
        // Pauses when the answer brought nothing, so that an idle wait does not flood the client
        // with requests; a burst is handled at once.
        if (Pending.empty()) QThread::msleep(30);
    }
}

bool E2eScreenReader::WaitForNews(const QString& Words, int TimeoutMs)
{
    // What a screen reader speaks whatever has the focus: a notification that
    // comes into view with the words. The focused cell does not repeat them.
    const bool shown = WaitForEvent(
        [&](const TEvent& e) {
            if (e.Type == DescriptionEvent && !e.Description.isEmpty())
                qWarning("said twice, as a description too: %s", qPrintable(e.Text()));
            return e.Type == ShowingEvent && e.Detail1 == 1 &&
                   e.Role == QLatin1String("notification") && e.Name == Words;
        },
        TimeoutMs);
    if (!shown) qWarning("no notification \"%s\" came into view", qPrintable(Words));
    return shown;
}

// Goes by name and not by role, so it serves cells, links and buttons alike.
bool E2eScreenReader::WaitForFocusOn(const QString& Name, int TimeoutMs)
{
    const bool focused = WaitForEvent(
        [&](const TEvent& e) { return e.Type == FocusEvent && e.Detail1 == 1 && e.Name == Name; },
        TimeoutMs);
    if (!focused) qWarning("waited for the focus on \"%s\"", qPrintable(Name));
    return focused;
}

template <class TDone>
bool E2eScreenReader::MenuCommand(const QString& Menu, const QString& Item, TDone Done)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1) Keys({QStringLiteral("Escape")});
        Keys({QStringLiteral("alt+") + Menu, Item});
        if (Done()) return true;
    }
    return false;
}

// The names are sent one after the other with a delay of 15 ms; a name such as alt+g is a chord.
// An empty list comes from WalkCursorTo when the cursor is already in place, and then no command
// is run.
void E2eScreenReader::Keys(const QStringList& Names)
{
    if (Names.isEmpty()) return;
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15")};
    Desktop->Run(args + Names);
}

// The cells form a ring, so the shorter way round is taken. From 1 to 29, forward is 28, more than
// 31 / 2 = 15, so it presses Left 31 - 28 = 3 times: 31, 30, 29. Adding CellCount keeps the
// remainder from being negative. It does not wait for the focus events; a later wait passes over
// them.
void E2eScreenReader::WalkCursorTo(int Cell)
{
    const int forward = (Cell - Cursor + CellCount) % CellCount;
    const bool right = forward <= CellCount / 2;
    const int presses = right ? forward : CellCount - forward;
    Keys(QStringList(presses, right ? QStringLiteral("Right") : QStringLiteral("Left")));
    Cursor = Cell;
}

// Reads the board from the pixels of a screenshot, which makes it a witness independent of the
// accessibility bus.
std::array<int, 32> E2eScreenReader::ScreenCells()
{
    return ReadCells(Desktop->Screenshot(), Game);
}

// Compares every cell on the bus with the board given and describes the first difference; an empty
// string means that all agree. The count is checked first because the loop indexes Read by cell
// number.
QString E2eScreenReader::CellsFailure(const std::array<int, 32>& Shown, const QList<TNode>& Read)
{
    if (Read.size() != CellCount) return QStringLiteral("%1 cells on the bus").arg(Read.size());
    for (int c = 1; c <= CellCount; ++c) {
        const TNode& n = Read[c - 1];
        const QString expected = Shown[c] >= 0
                                     ? TileCellName(c, Shown[c])
                                     : Capital(Place(c)) + QStringLiteral(": empty, takes");
        // For an empty cell just the beginning is compared, as the rest of its name depends on
        // which tile it takes at the moment.
        const bool good = Shown[c] >= 0 ? n.Name == expected : n.Name.startsWith(expected);
        if (!good || n.Role != QLatin1String("list item"))
            return QStringLiteral("cell %1 reads '%2' (%3), the screen shows '%4'")
                .arg(c)
                .arg(n.Name, n.Role, expected);
        // Where the cell is painted: the face and the raised edge left of and below it.
        const QRect painted(Game.ClientOrigin + QPoint(HomePlace(c).X - 3, HomePlace(c).Y),
                            QSize(83, 43));
        // The bus reports screen coordinates, so the window's origin is part of the sum, and the
        // match must be exact to the pixel. With the origin at 100,50 and a place at 10,20, the
        // cell must stand at 107,70 and measure 83 by 43.
        if (n.Extents != painted)
            return QStringLiteral("cell %1 stands at %2,%3 %4x%5 on the bus, at %6,%7 on screen")
                .arg(c)
                .arg(n.Extents.x())
                .arg(n.Extents.y())
                .arg(n.Extents.width())
                .arg(n.Extents.height())
                .arg(painted.x())
                .arg(painted.y());
    }
    return {};
}

// Runs before any deal, while the game shows the solved layout, so HomeCells can serve as the
// expected board.
void E2eScreenReader::theBoardReadsAsThirtyOneNamedCells()
{
    QList<TNode> cells;
    QString failure;
    QVERIFY2(Eventually(
                 [&] {
                     // Kept outside the lambda, so the checks below look at the same reading that
                     // passed.
                     cells = Cells();
                     failure = CellsFailure(HomeCells(), cells);
                     return failure.isEmpty();
                 },
                 Patience),
             qPrintable(failure));
    // The solved layout, word for word, and what the empty reserve cells take.
    QCOMPARE(cells[0].Name, QStringLiteral("Row 1, cell 1: six and six, at home"));
    QCOMPARE(cells[15].Name, QStringLiteral("Row 3, cell 3: four and two, at home"));
    QCOMPARE(cells[27].Name, QStringLiteral("Row 7, cell 1: zero and zero, at home"));
    QCOMPARE(cells[28].Name, QStringLiteral("Reserve 1: empty, takes zero and zero"));
    QCOMPARE(
        cells[29].Name,
        QStringLiteral("Reserve 2: empty, takes one and one once reserve 1 holds zero and zero"));
    QCOMPARE(
        cells[30].Name,
        QStringLiteral("Reserve 3: empty, takes two and two once reserve 2 holds one and one"));
    for (const TNode& c : cells)
        QVERIFY2(!c.States.contains(QStringLiteral("selected")), qPrintable(c.Name));
    QTRY_COMPARE_WITH_TIMEOUT(StepLine(), QStringLiteral("Step: 0"), Patience);
}

void E2eScreenReader::theArrowKeysMoveTheFocusFromCellToCell()
{
    // The game learns that a client listens a moment after it registers: the
    // first keys may go unspoken, so step on until one is.
    bool heard = false;
    for (int tries = 0; tries < 20 && !heard; ++tries) {
        Keys({QStringLiteral("Right")});
        // The game moves its cursor even when no event is heard, so the count goes on before the
        // wait; after 31 it returns to 1. Starting from cell 1, twenty tries reach cell 21 at
        // most, so the expected name is always that of a cell with a tile.
        Cursor = Cursor % CellCount + 1;
        heard = WaitForFocusOn(TileCellName(Cursor, HomeCells()[Cursor]), 3000);
    }
    QVERIFY2(heard, "no focus event for the cursor cell");
    // Back to cell 1, one by one, then round to reserve 3 and back.
    while (Cursor > 1) {
        Keys({QStringLiteral("Left")});
        --Cursor;
        QVERIFY(WaitForFocusOn(TileCellName(Cursor, HomeCells()[Cursor])));
    }
    // Left from cell 1 wraps round to cell 31. Cursor stays at 1 meanwhile, because the Right
    // further down undoes the step.
    Keys({QStringLiteral("Left")});
    QVERIFY(WaitForFocusOn(
        QStringLiteral("Reserve 3: empty, takes two and two once reserve 2 holds one and one")));
    QList<TNode> cells = Cells();
    QVERIFY(cells.size() == CellCount);
    QVERIFY2(cells[30].States.contains(QStringLiteral("focused")), qPrintable(cells[30].Name));
    QVERIFY(!cells[0].States.contains(QStringLiteral("focused")));
    Keys({QStringLiteral("Right")});
    QVERIFY(WaitForFocusOn(QStringLiteral("Row 1, cell 1: six and six, at home")));
    // Seven steps sent in one go, from cell 1 to cell 8. The wait for cell 7 leaves the event for
    // cell 8 in the queue, where the next wait finds it.
    Keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
          QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
          QStringLiteral("Right")});
    // From the last cell of the top row to the first of the second.
    QVERIFY(WaitForFocusOn(QStringLiteral("Row 1, cell 7: six and zero, at home")));
    QVERIFY(WaitForFocusOn(QStringLiteral("Row 2, cell 1: five and five, at home")));
    // Set by hand, since Keys does not count the presses.
    Cursor = 8;
    cells = Cells();
    QVERIFY(cells[7].States.contains(QStringLiteral("focused")));
    WalkCursorTo(1);
    QVERIFY(WaitForFocusOn(QStringLiteral("Row 1, cell 1: six and six, at home")));
}

void E2eScreenReader::aNewDealIsAnnouncedAndEveryCellNamesItsTile()
{
    Keys({QStringLiteral("F2")});
    QVERIFY(WaitForNews(QStringLiteral("New deal.")));
    QVERIFY(Eventually(
        [&] {
            Values = ScreenCells();
            // A full set rules out a screen that is only partly drawn. The old board is a full set
            // too, so it must also differ from the solved layout to prove that the deal was
            // painted.
            return IsFullSet(Values) && Values != HomeCells();
        },
        Patience));
    QString failure;
    QVERIFY2(Eventually([&] { return (failure = CellsFailure(Values, Cells())).isEmpty(); }),
             qPrintable(failure));
    QCOMPARE(StepLine(), QStringLiteral("Step: 0"));
    QList<TNode> all;
    // Called for the nodes of the whole window; the cells themselves are not needed here.
    Cells(&all);
    bool status = false;
    for (const TNode& n : all)
        status |= n.Role == QLatin1String("notification") && n.Name == QLatin1String("New deal.");
    QVERIFY2(status, "no status line reads \"New deal.\"");
}

void E2eScreenReader::enterSaysPickedCancelledAndRefused()
{
    QCOMPARE(Cursor, 1);
    // Cell 1 holds a tile after a deal; the refusal needs one that is not 0|0.
    const int source = Values[1] != 0 ? 1 : 2;
    WalkCursorTo(source);
    const int value = Values[source];
    Keys({QStringLiteral("Return")});
    QVERIFY(WaitForNews(QStringLiteral("Picked %1.").arg(Tile(value))));
    QVERIFY(Cells()[source - 1].States.contains(QStringLiteral("selected")));
    QCOMPARE(Cells()[source - 1].Name, TileCellName(source, value) + QStringLiteral(", picked"));
    Keys({QStringLiteral("Return")});
    QVERIFY(WaitForNews(QStringLiteral("Cancelled.")));
    QVERIFY(!Cells()[source - 1].States.contains(QStringLiteral("selected")));

    Keys({QStringLiteral("Return")});
    QVERIFY(WaitForNews(QStringLiteral("Picked %1.").arg(Tile(value))));
    WalkCursorTo(29);
    QVERIFY(WaitForFocusOn(QStringLiteral("Reserve 1: empty, takes zero and zero")));
    Keys({QStringLiteral("Return")});
    QVERIFY(WaitForNews(QStringLiteral("%1 cannot go on reserve 1: it takes zero and zero.")
                            .arg(Capital(Tile(value)))));
    QCOMPARE(ScreenCells(), Values);
    QCOMPARE(StepLine(), QStringLiteral("Step: 0"));
    // Again, from the menu by keyboard, says so and deals the same tiles.
    QVERIFY(MenuCommand(QStringLiteral("g"), QStringLiteral("a"),
                        [&] { return WaitForNews(QStringLiteral("Same deal again."), 10000); }));
    QCOMPARE(ScreenCells(), Values);
}

void E2eScreenReader::aGameIsPlayedToTheVictoryByEarAndKeyboard()
{
    // Deal until the solver wins one quickly; nothing in the game is seeded.
    TSolution solution;
    for (int deal = 0; deal < 40; ++deal) {
        solution = SolveQuickly(Values);
        if (solution.Verdict == TVerdict::Solved) break;
        const std::array<int, 32> before = Values;
        Keys({QStringLiteral("F2")});
        QVERIFY(WaitForNews(QStringLiteral("New deal.")));
        QVERIFY(Eventually([&] {
            Values = ScreenCells();
            return IsFullSet(Values) && Values != before;
        }));
    }
    QVERIFY2(solution.Verdict == TVerdict::Solved, "no quickly solvable deal in 40");
    const int count = static_cast<int>(solution.Moves.size());
    for (int i = 0; i < count; ++i) {
        const TMove& move = solution.Moves[i];
        const int value = Values[move.Source];
        WalkCursorTo(move.Source);
        Keys({QStringLiteral("Return")});
        QVERIFY(WaitForNews(QStringLiteral("Picked %1.").arg(Tile(value))));
        WalkCursorTo(move.Target);
        Keys({QStringLiteral("Return")});
        std::swap(Values[move.Source], Values[move.Target]);
        // The winning move is said with the win, in one message.
        if (i == count - 1) {
            QVERIFY(WaitForNews(QStringLiteral("Moved %1 to %2. Step %3. Solved in %3 steps.")
                                    .arg(Tile(value), Place(move.Target))
                                    .arg(count)));
            break;
        }
        // The step display tells its change, and then the move is said.
        QVERIFY(WaitForEvent([&](const TEvent& e) {
            return e.Type == NameEvent && e.Role == QLatin1String("label") &&
                   e.Name == QStringLiteral("Step: %1").arg(i + 1);
        }));
        QVERIFY(WaitForNews(QStringLiteral("Moved %1 to %2. Step %3.")
                                .arg(Tile(value), Place(move.Target))
                                .arg(i + 1)));
        QCOMPARE(StepLine(), QStringLiteral("Step: %1").arg(i + 1));
        if (i == 0) {
            // Taken back and made again.
            Keys({QStringLiteral("BackSpace")});
            QVERIFY(WaitForNews(QStringLiteral("Move taken back. Step 0.")));
            QCOMPARE(Cells()[move.Target - 1].Name.left(Capital(Place(move.Target)).size() + 7),
                     Capital(Place(move.Target)) + QStringLiteral(": empty"));
            WalkCursorTo(move.Source);
            Keys({QStringLiteral("Return")});
            QVERIFY(WaitForNews(QStringLiteral("Picked %1.").arg(Tile(value))));
            WalkCursorTo(move.Target);
            Keys({QStringLiteral("Return")});
            QVERIFY(WaitForNews(
                QStringLiteral("Moved %1 to %2. Step 1.").arg(Tile(value), Place(move.Target))));
        }
    }
    Steps = count;
}

void E2eScreenReader::theRecordsDialogIsFilledInThroughTheBus()
{
    QVERIFY2(Steps > 0, "the game was not won");
    QList<TNode> box;
    QVERIFY2(Eventually([&] { return !(box = Window(QStringLiteral("Records"))).isEmpty(); }),
             "no Records window on the bus");
    // Ten rows of rank, name and steps; the new result at rank 1.
    const TNode* table = nullptr;
    const TNode* name = nullptr;
    const TNode* close = nullptr;
    QVERIFY(Eventually([&] {
        box = Window(QStringLiteral("Records"));
        table = name = close = nullptr;
        for (const TNode& n : box) {
            if (n.Role == QLatin1String("table")) table = &n;
            if (n.Role == QLatin1String("text")) name = &n;
            if (n.Name == QLatin1String("Close")) close = &n;
        }
        return table && name && close && name->States.contains(QStringLiteral("focused"));
    }));
    const QJsonObject grid = table->Raw.value(QStringLiteral("table")).toObject();
    QCOMPARE(grid.value(QStringLiteral("columns")).toArray(),
             QJsonArray({QStringLiteral("Rank"), QStringLiteral("Name"), QStringLiteral("Steps")}));
    const QJsonArray rows = grid.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows[0].toArray(), QJsonArray({QStringLiteral("1"), QStringLiteral("Anonymous"),
                                            QString::number(Steps)}));
    QCOMPARE(rows[9].toArray(), QJsonArray({QStringLiteral("10"), QStringLiteral("Anonymous"),
                                            QStringLiteral("500")}));
    // The name box is labelled, has the focus and stands over the name of rank 1.
    QCOMPARE(name->Name, QStringLiteral("Your name, rank 1"));
    QCOMPARE(name->Raw.value(QStringLiteral("text")).toString(), QStringLiteral("Enter your name"));
    QCOMPARE(name->Extents.top() - box.first().Extents.top(), 60);
    QVERIFY2(close->Actions.contains(QStringLiteral("Press")),
             qPrintable(close->Actions.join(',')));

    const QList<TWindowId> records = Desktop->FindWindows(QStringLiteral("^Records$"));
    QCOMPARE(records.size(), 1);
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(records.first())});
    Desktop->Type(QStringLiteral("Grace"));
    Keys({QStringLiteral("Return")});
    const QString file = RecordsFile(*Desktop);
    const QByteArray expectedStart = "Grace\r\n" + QByteArray::number(Steps) + "\r\n";
    QVERIFY(Eventually([&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll().startsWith(expectedStart);
    }));
    QJsonArray first;
    QVERIFY2(Eventually([&] {
                 for (const TNode& n : Window(QStringLiteral("Records")))
                     if (n.Role == QLatin1String("table"))
                         first = n.Raw.value(QStringLiteral("table"))
                                     .toObject()
                                     .value(QStringLiteral("rows"))
                                     .toArray()[0]
                                     .toArray();
                 return first == QJsonArray({QStringLiteral("1"), QStringLiteral("Grace"),
                                             QString::number(Steps)});
             }),
             QJsonDocument(first).toJson(QJsonDocument::Compact).constData());
    // The name stored, it is said so; Tab and Enter leave the dialog open,
    // and the screen reader presses Close.
    QVERIFY(WaitForNews(QStringLiteral("Saved: rank 1, %1 steps.").arg(Steps)));
    Keys({QStringLiteral("Tab"), QStringLiteral("Return")});
    QTest::qWait(500);
    box = Window(QStringLiteral("Records"));
    QVERIFY2(!box.isEmpty(), "Tab and Enter closed the dialog");
    const auto closeButton = std::find_if(
        box.begin(), box.end(), [](const TNode& n) { return n.Name == QLatin1String("Close"); });
    QVERIFY(closeButton != box.end());
    QVERIFY2(!closeButton->States.contains(QStringLiteral("focused")), "Close took the focus");
    QVERIFY(Client
                ->Ask({{QStringLiteral("cmd"), QStringLiteral("action")},
                       {QStringLiteral("title"), QStringLiteral("Records")},
                       {QStringLiteral("path"), closeButton->Path},
                       {QStringLiteral("action"), QStringLiteral("Press")}})
                .value(QStringLiteral("done"))
                .toBool());
    QVERIFY(Eventually([&] { return Window(QStringLiteral("Records")).isEmpty(); }));
    QVERIFY(WaitForNews(QStringLiteral("New deal.")));
    QCOMPARE(StepLine(), QStringLiteral("Step: 0"));
}

// No log file means that nothing has been opened yet. The last line break would leave an empty
// piece at the end; skipping it makes the size equal the number of calls.
QStringList E2eScreenReader::Opened() const
{
    QFile file(Bin.filePath(QStringLiteral("opened.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void E2eScreenReader::theAboutBoxNamesEveryTextAndTheBusPressesItsLinks()
{
    QList<TNode> box;
    QVERIFY2(MenuCommand(QStringLiteral("h"), QStringLiteral("a"),
                         [&] {
                             return Eventually(
                                 [&] { return !(box = Window(QStringLiteral("About"))).isEmpty(); },
                                 10000);
                         }),
             "no About window on the bus");
    const QString mail = QStringLiteral(PIPSTACK_SUPPORT_MAIL);
    const QString home = QStringLiteral(PIPSTACK_HOME_PAGE);
    QStringList texts;
    for (const TNode& n : box) {
        if (n.Role == QLatin1String("label") || n.Role == QLatin1String("link") ||
            n.Role == QLatin1String("image") || n.Role == QLatin1String("push button")) {
            QVERIFY2(!n.Name.isEmpty(), qPrintable(n.Role + QStringLiteral(" without a name")));
            texts << n.Role + QLatin1Char(' ') + n.Name;
        }
        if (n.Role == QLatin1String("link"))
            QVERIFY2(n.Actions.contains(QStringLiteral("Press")), qPrintable(n.Name));
    }
    for (const QString& expected :
         {QStringLiteral("label Pipstack"),
          QStringLiteral("label ") + QStringLiteral(PIPSTACK_COPYRIGHT),
          QStringLiteral("label E-mail :"), QStringLiteral("link ") + mail,
          QStringLiteral("link ") + home, QStringLiteral("image Three domino tiles"),
          QStringLiteral("push button OK")})
        QVERIFY2(texts.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") +
                                                      texts.join(QStringLiteral(", "))));
    QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(QLatin1String("label Version "));
    }));

    // The box opens with OK focused and Tab keeps it there, as without a
    // screen reader; the bus presses each link.
    QVERIFY(WaitForFocusOn(QStringLiteral("OK")));
    Keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
    QVERIFY2(!WaitForEvent(
                 [&](const TEvent& e) {
                     return e.Type == FocusEvent && e.Detail1 == 1 &&
                            (e.Name == mail || e.Name == home);
                 },
                 2000),
             "Tab took the focus to a link");
    box = Window(QStringLiteral("About"));
    QVERIFY(std::any_of(box.begin(), box.end(), [](const TNode& n) {
        return n.Role == QLatin1String("push button") && n.Name == QLatin1String("OK") &&
               n.States.contains(QStringLiteral("focused"));
    }));
    const int before = static_cast<int>(Opened().size());
    int links = 0;
    for (const QString& link : {mail, home}) {
        const auto node = std::find_if(box.begin(), box.end(), [&](const TNode& n) {
            return n.Role == QLatin1String("link") && n.Name == link;
        });
        QVERIFY(node != box.end());
        const QJsonObject done = Client->Ask({{QStringLiteral("cmd"), QStringLiteral("action")},
                                              {QStringLiteral("title"), QStringLiteral("About")},
                                              {QStringLiteral("path"), node->Path},
                                              {QStringLiteral("action"), QStringLiteral("Press")}});
        QVERIFY(done.value(QStringLiteral("done")).toBool());
        ++links;
        QVERIFY(Eventually([&] { return Opened().size() == before + links; }));
    }
    QCOMPARE(Opened().mid(before), (QStringList{QStringLiteral("[mailto:%1]").arg(mail),
                                                QStringLiteral("[%1]").arg(home)}));
    QVERIFY2(!Window(QStringLiteral("About")).isEmpty(), "pressing a link closed the box");
    // And the bus presses the OK button.
    box = Window(QStringLiteral("About"));
    const auto ok = std::find_if(box.begin(), box.end(), [](const TNode& n) {
        return n.Role == QLatin1String("push button") && n.Name == QLatin1String("OK");
    });
    QVERIFY(ok != box.end());
    const QJsonObject pressed = Client->Ask({{QStringLiteral("cmd"), QStringLiteral("action")},
                                             {QStringLiteral("title"), QStringLiteral("About")},
                                             {QStringLiteral("path"), ok->Path},
                                             {QStringLiteral("action"), QStringLiteral("Press")}});
    QVERIFY(pressed.value(QStringLiteral("done")).toBool());
    QVERIFY(Eventually([&] { return Window(QStringLiteral("About")).isEmpty(); }));
    QVERIFY(WaitForFocusOn(Cells()[Cursor - 1].Name));
}

void E2eScreenReader::theHelpViewerReadsAndFollowsItsLinksByKeyboard()
{
    Keys({QStringLiteral("F1")});
    QList<TNode> help;
    const QString title = QStringLiteral("Pipstack Help - The main window");
    // The title is matched as a prefix, so it may go on after these words.
    QVERIFY2(Eventually([&] { return !(help = Window(title, true)).isEmpty(); }),
             "no help window on the bus");
    const auto text = std::find_if(help.begin(), help.end(), [](const TNode& n) {
        return n.Raw.contains(QStringLiteral("text")) && n.Name == QLatin1String("Help text");
    });
    QVERIFY2(text != help.end(), "no text named \"Help text\"");
    QVERIFY(text->Raw.value(QStringLiteral("text"))
                .toString()
                .contains(QStringLiteral("The main window")));
    QVERIFY2(text->States.contains(QStringLiteral("focused")), qPrintable(text->States.join(',')));
    // No window manager hands the viewer the keyboard.
    const QList<TWindowId> viewer = Desktop->FindWindows(QStringLiteral("^Pipstack Help"));
    QCOMPARE(viewer.size(), 1);
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(viewer.first())});
    // Setting the input focus takes effect a little later; keys sent before the window is active
    // could go elsewhere. The first node of the answer stands for the window itself.
    QVERIFY(Eventually([&] {
        const QList<TNode> now = Window(title, true);
        return !now.isEmpty() && now.first().States.contains(QStringLiteral("active"));
    }));
    // Tab walks the links from the top of the file, the contents first: the
    // second leads to how to play.
    for (const QString& key :
         {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")}) {
        // Sent one at a time with a pause, because nothing is waited for between the keys and the
        // viewer needs time to move to the next link before Enter follows it.
        Keys({key});
        QThread::msleep(300);
    }
    QStringList windows;
    QVERIFY2(Eventually([&] {
                 // Emptied on each try, so that a failure message lists the titles of the last try
                 // alone.
                 windows.clear();
                 for (const QJsonValue w :
                      Client->Ask({{QStringLiteral("cmd"), QStringLiteral("windows")}})
                          .value(QStringLiteral("windows"))
                          .toArray())
                     windows << w.toString();
                 return windows.contains(QStringLiteral("Pipstack Help - How to play"));
             }),
             qPrintable(QStringLiteral("Tab and Enter did not follow the link: ") +
                        windows.join(QStringLiteral(", ")) + QStringLiteral("; on screen: ") +
                        Desktop->WindowName(viewer.first()) + QStringLiteral(", focus on ") +
                        Desktop->WindowName(Desktop->FocusedWindow())));
}

// The desktop is made first and so destroyed last, after the test object with its client process
// and temporary directory. A QCoreApplication is enough, because the test shows no window of its
// own.
int main(int argc, char* argv[])
{
    TDesktop desktop;
    Desktop = &desktop;
    QCoreApplication application(argc, argv);
    E2eScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_screen_reader.moc"
