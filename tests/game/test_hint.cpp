// Game > Hint: the search runs off the window's thread, so each test waits for
// what the hint says (or for its dropped answer) with a generous limit.
#include "GameFixture.h"

#include "Deal.h"
#include "SolverFixtures.h"
#include "TFormView.h"
#include "THintSearch.h"
#include "TSolver.h"
#include "TTopTenBox.h"
#include "WindowSystem.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <iterator>
#include <set>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TWindowSystem)

namespace {

// Sanitizer builds search several times slower.
constexpr int AnswerLimitMs = 120'000;

const QString NoWinHere =
    QStringLiteral("No win is possible from here. Undo or Again starts over.");
const QString DeadDeal = QStringLiteral("This deal cannot be won. New deals another.");

// The deal the solver proves lost (see the solver's tests).
constexpr std::uint64_t LostSeed = 774;
// A deal no search decides within its budget: each takes its whole second.
constexpr std::uint64_t SlowSeed = 125;
const QString NotInTime = QStringLiteral("No hint found in time.");

// From deal 21, which can be won, these moves lead where no win is left.
constexpr TStep IntoADeadEnd[] = {{19, 29}, {4, 19},  {15, 4},  {13, 30}, {21, 13},
                                  {17, 31}, {29, 15}, {30, 17}, {15, 29}, {10, 21},
                                  {19, 10}, {24, 15}, {8, 19},  {9, 8}};

THintSearch& SearchOf(TMainForm& Form)
{
    return *Form.findChild<THintSearch*>();
}

// Presses H and waits for the answer; what the hint says then.
QString AskHint(TGameFixture& F)
{
    PressKey(*F.Form, 'H');
    if (!QTest::qWaitFor([&] { return !SearchOf(*F.Form).Running(); }, AnswerLimitMs))
        return QStringLiteral("(still searching)");
    return F.Form->HintText();
}

QString Title(const QString& Saying)
{
    return QStringLiteral("Pipstack - %1").arg(Saying);
}

// Closes the records dialog whenever it comes up.
struct TRecordsCloser {
    void Arm()
    {
        QTimer::singleShot(20, [this] {
            if (auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget()))
                AnswerRecords(*box);
            else
                Arm();
        });
    }
};

// The process's threads, by the kernel's ids.
std::set<QString> Threads()
{
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {ids.begin(), ids.end()};
}

std::set<QString> Without(const std::set<QString>& All, const std::set<QString>& Some)
{
    std::set<QString> rest;
    std::set_difference(All.begin(), All.end(), Some.begin(), Some.end(),
                        std::inserter(rest, rest.end()));
    return rest;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PIPSTACK_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PIPSTACK_SANITIZED
#endif
#endif
#ifndef PIPSTACK_SANITIZED
#define PIPSTACK_THREADS_CAN_FAIL
// While set, no thread starts: glibc's answer where no address space is left
// for a thread's stack (ulimit -v).
std::atomic<bool> NoThreads{false};
#endif

// An assistive technology listens while set.
bool Listening = false;

// What the board tells the accessibility bus, read as each event goes out.
struct TAccessibleEvents {
    struct TEvent {
        QAccessible::Event Type;
        QAccessibleInterface* Part;
        QString Name;
        QString Description;
    };
    static inline QList<TEvent>* Seen = nullptr;
    QList<TEvent> Events;

    TAccessibleEvents()
    {
        Seen = &Events;
        Listening = true;
    }
    ~TAccessibleEvents()
    {
        Listening = false;
        Seen = nullptr;
    }
    // The names of what was shown with Type, in turn.
    QStringList Names(QAccessible::Event Type, QAccessible::Role Role) const
    {
        QStringList names;
        for (const TEvent& e : Events)
            if (e.Type == Type && e.Part->role() == Role) names << e.Name;
        return names;
    }
};

QAccessibleInterface* BoardOf(TMainForm& Form)
{
    return QAccessible::queryAccessibleInterface(Form.View);
}

// The message line, in the status bar beside the cells.
QAccessibleInterface* StatusLineOf(TMainForm& Form)
{
    QAccessibleInterface* board = BoardOf(Form);
    for (int i = 0; i < board->childCount(); ++i)
        for (int j = 0; j < board->child(i)->childCount(); ++j)
            if (board->child(i)->child(j)->role() == QAccessible::Notification)
                return board->child(i)->child(j);
    return nullptr;
}

TCells AfterMoves(TCells Cells, const TStep* First, const TStep* Last)
{
    for (const TStep* m = First; m != Last; ++m)
        Cells = Moved(Cells, m->Source, m->Target);
    return Cells;
}

} // namespace

// The offscreen platform has no accessibility bridge: Qt reports no listener
// there and hands events to no one. These two stand in for the bridge, for
// the game and for Qt's widgets alike, and read each event as it goes out.
bool QAccessible::isActive()
{
    return Listening;
}

void QAccessible::updateAccessibility(QAccessibleEvent* Event)
{
    QAccessibleInterface* part = Event->accessibleInterface();
    if (!TAccessibleEvents::Seen || !part) return;
    TAccessibleEvents::Seen->append(
        {Event->type(), part, part->text(QAccessible::Name), part->text(QAccessible::Description)});
}

#ifdef PIPSTACK_THREADS_CAN_FAIL
extern "C" int pthread_create(pthread_t* Thread, const pthread_attr_t* Attributes,
                              void* (*Start)(void*), void* Argument) noexcept
{
    if (NoThreads) return EAGAIN;
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<TCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(Thread, Attributes, Start, Argument);
}
#endif

class TestHint : public QObject {
    Q_OBJECT
  private slots:
    void hintIsOffBeforeTheFirstNewAndDuringTheVictory();
    void hintAndEnterWinInTheFewestSteps_data();
    void hintAndEnterWinInTheFewestSteps();
    void theHintCursorLandsAsTheArrowKeysLandIt_data();
    void theHintCursorLandsAsTheArrowKeysLandIt();
    void hintTellsWhenNoWinIsLeftAndChangesNothing_data();
    void hintTellsWhenNoWinIsLeftAndChangesNothing();
    void aChangeDuringTheSearchLeavesNoStalePickOrCursor_data();
    void aChangeDuringTheSearchLeavesNoStalePickOrCursor();
    void theBusyPointerShowsWhileALongSearchRunsAndGoesWithIt();
    void everyHintOfASessionRunsOnTheOneThreadItsFirstHintStarted();
    void aHintWhoseThreadCannotStartSaysSoAndTheNextOneTriesAgain();
    void whereNoThreadCanStartTheGameStillOpensDealsAndDraws();
    void noWinNamesUndoOnlyWhereThePositionBeforeTheLastMoveCanBeWon_data();
    void noWinNamesUndoOnlyWhereThePositionBeforeTheLastMoveCanBeWon();
    void theAnswerForTheDealsStartIsKeptForTheGame();
    void aNewDealsStartIsLookedAtUnseenAndItsFirstHintIsAnsweredAtOnce();
    void aMoveEndsTheLookAtANewDealsStartUnheard();
    void everyAnswerIsSpokenAsTheGamesOtherMessagesAre_data();
    void everyAnswerIsSpokenAsTheGamesOtherMessagesAre();
    void theFocusFollowsTheHintToTheTargetCell();
    void anAnswerAfterAKeyLeavesTheTileAndCursorWhereThePlayerPutThem();
    void aLookAheadRunsAtTheLowestPriorityAndAHintTakingItOverAtTheUsualOne();
};

void TestHint::hintIsOffBeforeTheFirstNewAndDuringTheVictory()
{
    TGameFixture f(TWindowSystem::Other);
    TMainForm& m = *f.Form;
    QAction* hint = CommandOf(m, QStringLiteral("&Hint      H"));
    QVERIFY(hint);
    QVERIFY(!hint->isEnabled());
    QSignalSpy said(&m, &TMainForm::HintSaid);
    PressKey(m, 'H');
    hint->trigger();
    QVERIFY(!SearchOf(m).Running());
    QVERIFY(m.State().FirstClick);
    QCOMPARE(m.windowTitle(), QStringLiteral("Pipstack"));

    m.show();
    f.Play(OneMoveFromSolved());
    QVERIFY(hint->isEnabled());
    // H during the flash starts nothing; the menu is off as a whole.
    bool checked = false;
    QTimer during;
    connect(&during, &QTimer::timeout, [&] {
        if (checked || !m.State().FlashTimer.isActive()) return;
        checked = true;
        QVERIFY(!MenuOf(m, QStringLiteral("&Game"))->menuAction()->isEnabled());
        PressKey(m, 'H');
        QVERIFY(!SearchOf(m).Running());
    });
    during.start(1);
    TRecordsCloser closer;
    closer.Arm();
    f.Move(29, 28);
    QVERIFY(checked);
    QVERIFY(said.isEmpty());
    QCOMPARE(m.windowTitle(), QStringLiteral("Pipstack"));
    QVERIFY(hint->isEnabled());
}

void TestHint::hintAndEnterWinInTheFewestSteps_data()
{
    QTest::addColumn<std::uint64_t>("seed");
    for (std::uint64_t seed : {1u, 5u, 9u})
        QTest::newRow(qPrintable(QStringLiteral("deal %1").arg(seed))) << seed;
}

void TestHint::hintAndEnterWinInTheFewestSteps()
{
    QFETCH(std::uint64_t, seed);
    const TCells deal = SeededDeal(seed);
    TBudget proof;
    proof.Time = std::chrono::minutes(10);
    const TSolution shortest = Solve(deal, proof);
    QVERIFY(shortest.ProvenShortest);
    const int fewest = static_cast<int>(shortest.Moves.size());

    TGameFixture f(TWindowSystem::Other);
    f.Play(deal);
    for (int left = fewest; left >= 1; --left) {
        const QString expected = left == 1 ? QStringLiteral("A win takes 1 more step.")
                                           : QStringLiteral("A win takes %1 more steps.").arg(left);
        QCOMPARE(AskHint(f), expected);
        QCOMPARE(f.Form->windowTitle(), Title(expected));
        const TMainForm::TState s = f.Form->State();
        // Picked as a click picks: the frame around the tile, the cursor on an
        // empty cell the tile may go to.
        QVERIFY(!s.FirstClick);
        QVERIFY(s.Frame.IsVisible());
        QCOMPARE(s.Frame.GetX(), s.Board.Cells[s.Source].GetX());
        QCOMPARE(s.Frame.GetY(), s.Board.Cells[s.Source].GetY());
        QVERIFY(MoveLegal(f.Values(), s.Source, s.CursorIndex));
        if (left == 1) {
            QVERIFY(IsSolved(Moved(f.Values(), s.Source, s.CursorIndex)));
            break;
        }
        PressKey(*f.Form, VK_RETURN);
        QCOMPARE(f.Form->State().Steps, fewest - left + 1);
        // The move has made the saying go.
        QCOMPARE(f.Form->HintText(), QString());
        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Pipstack"));
    }
    QCOMPARE(f.Form->State().Steps, fewest - 1);
}

void TestHint::theHintCursorLandsAsTheArrowKeysLandIt_data()
{
    QTest::addColumn<TWindowSystem>("system");
    QTest::newRow("X11: the pointer") << TWindowSystem::X11;
    QTest::newRow("Wayland: the outline") << TWindowSystem::Wayland;
}

void TestHint::theHintCursorLandsAsTheArrowKeysLandIt()
{
    QFETCH(TWindowSystem, system);
    TGameFixture f(system);
    f.Form->show();
    f.ResizeOuter(QSize(650, 440));
    // One move from solved: 0|0 from reserve cell 29 to cell 28. The tile in
    // hand, 6|6, is put down first, as a click on it would.
    f.Play(OneMoveFromSolved());
    f.Click(1);
    Repaint(*f.Form);
    f.Desktop.PointerMoves.clear();
    QCOMPARE(AskHint(f), QStringLiteral("A win takes 1 more step."));
    QCOMPARE(f.Form->State().Source, 29);
    QCOMPARE(f.Form->State().Frame.GetX(), HomePlace(29).X);
    QCOMPARE(f.Form->State().Frame.GetY(), HomePlace(29).Y);
    QCOMPARE(f.Form->State().CursorIndex, 28);
    const QList<QPoint> byHint = f.Desktop.PointerMoves;
    const QImage hinted = f.Form->State().Canvas.Image().copy();
    // Away and back with the arrows: the same pointer request, the same picture.
    PressKey(*f.Form, VK_LEFT);
    f.Desktop.PointerMoves.clear();
    PressKey(*f.Form, VK_RIGHT);
    QCOMPARE(f.Form->State().Canvas.Image(), hinted);
    // H is a key, and like every key first puts the pointer on the cursor cell.
    QCOMPARE(byHint.size(), system == TWindowSystem::X11 ? 2 : 0);
    QCOMPARE(f.Desktop.PointerMoves.size(), byHint.size() / 2);
    if (!byHint.isEmpty()) QCOMPARE(byHint.last(), f.Desktop.PointerMoves.last());
    if (system != TWindowSystem::X11) {
        // The yellow outline around cell 28 (87 x 46 pixels, from X - 5, Y - 2).
        const TPlace p = HomePlace(28);
        QCOMPARE(hinted.pixel(p.X - 5, p.Y + 20), ToRgb(clYellow));
        QCOMPARE(hinted.pixel(p.X + 81, p.Y + 20), ToRgb(clYellow));
    }
    // Enter makes the move, as it would after the arrows.
    TRecordsCloser closer;
    closer.Arm();
    PressKey(*f.Form, VK_RETURN);
    QCOMPARE(LastScore, 1);
}

void TestHint::hintTellsWhenNoWinIsLeftAndChangesNothing_data()
{
    QTest::addColumn<std::uint64_t>("seed");
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("saying");
    QTest::newRow("a deal that cannot be won") << std::uint64_t{LostSeed} << 0 << false << DeadDeal;
    QTest::newRow("no win left from a deal that can be won")
        << std::uint64_t{21} << int(std::size(IntoADeadEnd)) << false << NoWinHere;
    QTest::newRow("no win left, a tile in hand")
        << std::uint64_t{21} << int(std::size(IntoADeadEnd)) << true << NoWinHere;
}

void TestHint::hintTellsWhenNoWinIsLeftAndChangesNothing()
{
    QFETCH(std::uint64_t, seed);
    QFETCH(int, moves);
    QFETCH(bool, picked);
    QFETCH(QString, saying);
    const TCells deal = SeededDeal(seed);
    if (moves > 0) {
        // Shown apart from the hint's own search: a win from the deal, none from the end.
        QCOMPARE(Solve(deal).Verdict, TVerdict::Solved);
        const TBreadthFirst rest =
            BreadthFirst(AfterMoves(deal, IntoADeadEnd, IntoADeadEnd + moves), 100'000);
        QVERIFY(rest.Exhausted);
        QVERIFY(!rest.Distance);
    }
    TGameFixture f(TWindowSystem::X11);
    f.Form->show();
    f.Play(deal);
    for (int n = 0; n < moves; ++n)
        f.Move(IntoADeadEnd[n].Source, IntoADeadEnd[n].Target);
    QCOMPARE(f.Form->State().Steps, moves);
    if (picked) f.Click(1);
    Repaint(*f.Form);
    const TCells before = f.Values();
    const TMainForm::TState was = f.Form->State();
    const QImage picture = was.Canvas.Image().copy();
    f.Desktop.PointerMoves.clear();

    QCOMPARE(AskHint(f), saying);
    QCOMPARE(f.Form->windowTitle(), Title(saying));
    const TMainForm::TState s = f.Form->State();
    QCOMPARE(f.Values(), before);
    QCOMPARE(s.FirstClick, was.FirstClick);
    QCOMPARE(s.Source, was.Source);
    QCOMPARE(s.CursorIndex, was.CursorIndex);
    QCOMPARE(s.Steps, moves);
    // Only the key's own request: the pointer stays on the cursor cell.
    QCOMPARE(f.Desktop.PointerMoves.size(), 1);
    PressKey(*f.Form, int('A'));
    QCOMPARE(f.Desktop.PointerMoves.size(), 2);
    QCOMPARE(f.Desktop.PointerMoves.first(), f.Desktop.PointerMoves.last());
    QCOMPARE(s.Canvas.Image(), picture);
    Repaint(*f.Form);
    QCOMPARE(s.Canvas.Image(), picture);

    // Asked again, it says the same; the next pick makes it go.
    QCOMPARE(AskHint(f), saying);
    f.Click(picked ? 1 : 2);
    QCOMPARE(f.Form->HintText(), QString());
    QCOMPARE(f.Form->windowTitle(), QStringLiteral("Pipstack"));
}

void TestHint::aChangeDuringTheSearchLeavesNoStalePickOrCursor_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change : {"pick", "move", "Undo", "Again", "New"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestHint::aChangeDuringTheSearchLeavesNoStalePickOrCursor()
{
    QFETCH(QString, change);
    TGameFixture f(TWindowSystem::X11);
    const TCells deal = SeededDeal(1);
    f.Play(deal);
    const std::vector<TStep> legal = LegalMoves(deal);
    QVERIFY(!legal.empty());
    if (change == QLatin1String("Undo")) f.Move(legal[0].Source, legal[0].Target);
    const int cursor = f.Form->State().CursorIndex;

    QSignalSpy said(f.Form.get(), &TMainForm::HintSaid);
    QSignalSpy answered(&SearchOf(*f.Form), &THintSearch::Answered);
    QSignalSpy dropped(&SearchOf(*f.Form), &THintSearch::Dropped);
    PressKey(*f.Form, 'H');
    QVERIFY(SearchOf(*f.Form).Running());
    // The answer cannot have come in yet: it waits for the event loop.
    if (change == QLatin1String("pick")) {
        f.Click(legal[0].Source);
    } else if (change == QLatin1String("move")) {
        f.Move(legal[0].Source, legal[0].Target);
    } else {
        const QString command = change == QLatin1String("New")     ? QStringLiteral("&New")
                                : change == QLatin1String("Again") ? QStringLiteral("&Again")
                                                                   : QStringLiteral("&Undo");
        CommandOf(*f.Form, command)->trigger();
    }
    const TCells after = f.Values();
    const TMainForm::TState was = f.Form->State();
    // The search's end, whether its answer is dropped or, wrongly, shown.
    QVERIFY(
        QTest::qWaitFor([&] { return !answered.isEmpty() || !dropped.isEmpty(); }, AnswerLimitMs));
    QCoreApplication::processEvents();
    const TMainForm::TState s = f.Form->State();
    for (const QList<QVariant>& saying : said)
        QCOMPARE(saying.at(0).toString(), QString());
    QCOMPARE(f.Form->windowTitle(), QStringLiteral("Pipstack"));
    QCOMPARE(f.Values(), after);
    QCOMPARE(s.FirstClick, was.FirstClick);
    QCOMPARE(s.Source, was.Source);
    QCOMPARE(s.Frame.IsVisible(), change == QLatin1String("pick"));
    QCOMPARE(s.CursorIndex, cursor);
    QCOMPARE(dropped.count(), 1);
    QVERIFY(!SearchOf(*f.Form).Running());
}

void TestHint::theBusyPointerShowsWhileALongSearchRunsAndGoesWithIt()
{
    TGameFixture f(TWindowSystem::Other);
    f.Form->show();
    // A search of this deal takes its whole budget: longer than a moment.
    f.Play(SeededDeal(SlowSeed));
    QCOMPARE(f.Form->View->cursor().shape(), Qt::ArrowCursor);
    QSignalSpy said(f.Form.get(), &TMainForm::HintSaid);
    PressKey(*f.Form, 'H');
    QVERIFY(QTest::qWaitFor(
        [&] { return f.Form->View->cursor().shape() == Qt::BusyCursor || !said.isEmpty(); },
        AnswerLimitMs));
    QVERIFY2(said.isEmpty(), "answered before the busy pointer showed");
    QVERIFY(said.wait(AnswerLimitMs));
    QCOMPARE(said.first().at(0).toString(), NotInTime);
    QCOMPARE(f.Form->View->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!f.Form->View->testAttribute(Qt::WA_SetCursor));
}

void TestHint::everyHintOfASessionRunsOnTheOneThreadItsFirstHintStarted()
{
    TGameFixture f(TWindowSystem::Other);
    f.Play(SeededDeal(1));
    const std::set<QString> before = Threads();
    QVERIFY(AskHint(f).startsWith(QStringLiteral("A win takes")));
    const std::set<QString> started = Without(Threads(), before);
    QCOMPARE(started.size(), 1);
    // Hints answered, hints cancelled by a move, Undo or a new deal, and
    // searches started over one another: all on that thread.
    for (std::uint64_t seed = 2; seed < 14; ++seed) {
        f.Play(SeededDeal(seed));
        PressKey(*f.Form, 'H');
        if (seed % 3 == 0) CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
        if (seed % 3 == 1) {
            const std::vector<TStep> legal = LegalMoves(f.Values());
            f.Move(legal.front().Source, legal.front().Target);
            PressKey(*f.Form, 'H');
            CommandOf(*f.Form, QStringLiteral("&Undo"))->trigger();
        }
        QVERIFY(AskHint(f) != QStringLiteral("(still searching)"));
    }
    const std::set<QString> after = Threads();
    QVERIFY(after.count(*started.begin()));
    QVERIFY(Without(Without(after, before), started).empty());
}

void TestHint::aHintWhoseThreadCannotStartSaysSoAndTheNextOneTriesAgain()
{
#ifndef PIPSTACK_THREADS_CAN_FAIL
    QSKIP("the sanitizer starts threads its own way");
#else
    TGameFixture f(TWindowSystem::Other);
    f.Play(OneMoveFromSolved());
    const QString saying = QStringLiteral("No hint: not enough memory.");
    NoThreads = true;
    PressKey(*f.Form, 'H');
    const bool ended = QTest::qWaitFor([&] { return !SearchOf(*f.Form).Running(); }, AnswerLimitMs);
    NoThreads = false;
    QVERIFY(ended);
    QCOMPARE(f.Form->HintText(), saying);
    QCOMPARE(f.Form->windowTitle(), Title(saying));
    QVERIFY(f.Form->State().FirstClick);
    QVERIFY(!f.Form->State().Frame.IsVisible());
    // With room again, H finds its thread.
    QCOMPARE(AskHint(f), QStringLiteral("A win takes 1 more step."));
    QCOMPARE(f.Form->State().Source, 29);
#endif
}

void TestHint::whereNoThreadCanStartTheGameStillOpensDealsAndDraws()
{
#ifndef PIPSTACK_THREADS_CAN_FAIL
    QSKIP("the sanitizer starts threads its own way");
#else
    // A paint that waits for a thread that never starts waits for ever: end
    // the test with the reason instead of at CTest's limit.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!done.wait_for(hold, std::chrono::milliseconds(AnswerLimitMs),
                           [&] { return finished; })) {
            std::fputs("FAIL: the game waited for a thread that cannot start\n", stderr);
            std::_Exit(1);
        }
    });
    NoThreads = true;
    {
        TGameFixture f(TWindowSystem::X11);
        f.Form->ShowMaximisedAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
        PressKey(*f.Form, VK_F2);
        const TCells dealt = f.Values();
        QVERIFY(dealt != HomeCells());
        // The deal's cells reach the screen as a paint of many rectangles.
        QCoreApplication::processEvents();
        QRegion cells;
        for (int cell = 1; cell <= CellCount; ++cell)
            cells += QRect(f.Form->State().Board.Cells[cell].GetX(),
                           f.Form->State().Board.Cells[cell].GetY(), 80, 40);
        f.Form->View->repaint(cells);
        // The whole picture, drawn and shown without a thread of Qt's pool.
        Repaint(*f.Form);
        const QImage shown = f.Form->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect client(QPoint(0, 0), f.Form->View->size());
        QCOMPARE(shown.copy(client), f.Form->State().Canvas.Image().copy(client));
        PressKey(*f.Form, 'H');
        QVERIFY(QTest::qWaitFor([&] { return !SearchOf(*f.Form).Running(); }, AnswerLimitMs));
        QCOMPARE(f.Form->HintText(), QStringLiteral("No hint: not enough memory."));
        const std::vector<TStep> legal = LegalMoves(dealt);
        f.Move(legal.front().Source, legal.front().Target);
        QCOMPARE(f.Form->State().Steps, 1);
        QCOMPARE(f.Form->HintText(), QString());
    }
    NoThreads = false;
    {
        const std::lock_guard<std::mutex> hold(lock);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
#endif
}

void TestHint::noWinNamesUndoOnlyWhereThePositionBeforeTheLastMoveCanBeWon_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("saying");
    QTest::newRow("the last move lost the game") << QString() << NoWinHere;
    QTest::newRow("a move before the last lost it")
        << QStringLiteral("one more move")
        << QStringLiteral("No win is possible from here. Again starts over.");
    QTest::newRow("the last move already taken back")
        << QStringLiteral("one more move, Undo")
        << QStringLiteral("No win is possible from here. Again starts over.");
}

void TestHint::noWinNamesUndoOnlyWhereThePositionBeforeTheLastMoveCanBeWon()
{
    QFETCH(QString, then);
    QFETCH(QString, saying);
    const TCells deal = SeededDeal(21);
    const int moves = int(std::size(IntoADeadEnd));
    // Shown apart from the hint: the position before the dead end's last move
    // can be won, the dead end cannot.
    const TCells last = AfterMoves(deal, IntoADeadEnd, IntoADeadEnd + moves);
    TBudget proof;
    proof.Time = std::chrono::minutes(2);
    QCOMPARE(Solve(AfterMoves(deal, IntoADeadEnd, IntoADeadEnd + moves - 1), proof).Verdict,
             TVerdict::Solved);
    const TBreadthFirst rest = BreadthFirst(last, 100'000);
    QVERIFY(rest.Exhausted);
    QVERIFY(!rest.Distance);

    TGameFixture f(TWindowSystem::Other);
    f.Play(deal);
    for (int n = 0; n < moves; ++n)
        f.Move(IntoADeadEnd[n].Source, IntoADeadEnd[n].Target);
    if (!then.isEmpty()) {
        const TStep more = LegalMoves(last).front();
        f.Move(more.Source, more.Target);
        QCOMPARE(f.Form->State().Steps, moves + 1);
    }
    if (then.endsWith(QLatin1String("Undo")))
        CommandOf(*f.Form, QStringLiteral("&Undo"))->trigger();
    QCOMPARE(AskHint(f), saying);
}

void TestHint::theAnswerForTheDealsStartIsKeptForTheGame()
{
    // Showing this deal lost takes a long search: asked once, never again.
    TGameFixture f(TWindowSystem::Other);
    f.Play(SeededDeal(LostSeed));
    QCOMPARE(AskHint(f), DeadDeal);
    for (const QString& back : {QStringLiteral("Again"), QStringLiteral("Undo")}) {
        if (back == QLatin1String("Undo")) {
            const std::vector<TStep> legal = LegalMoves(f.Values());
            f.Move(legal.front().Source, legal.front().Target);
        }
        CommandOf(*f.Form, QStringLiteral("&") + back)->trigger();
        QCOMPARE(f.Form->HintText(), QString());
        PressKey(*f.Form, 'H');
        // Answered within the key press: no search, no wait.
        QVERIFY(!SearchOf(*f.Form).Running());
        QCOMPARE(f.Form->HintText(), DeadDeal);
    }
    // Another deal is asked about afresh.
    f.Play(SeededDeal(1));
    PressKey(*f.Form, 'H');
    QVERIFY(SearchOf(*f.Form).Running());
}

void TestHint::aNewDealsStartIsLookedAtUnseenAndItsFirstHintIsAnsweredAtOnce()
{
    TGameFixture f(TWindowSystem::X11);
    f.Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
    QSignalSpy prepared(&SearchOf(*f.Form), &THintSearch::Prepared);
    // Before the player has used Hint, New looks at nothing.
    CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY(prepared.isEmpty());
    QVERIFY(AskHint(f) != QStringLiteral("(still searching)"));
    for (int deal = 0; deal < 3; ++deal) {
        QSignalSpy said(f.Form.get(), &TMainForm::HintSaid);
        f.Desktop.PointerMoves.clear();
        CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
        const QImage dealt = f.Form->State().Canvas.Image().copy();
        const TMainForm::TState was = f.Form->State();
        const int cursor = was.CursorIndex;
        QVERIFY(prepared.wait(AnswerLimitMs));
        QCoreApplication::processEvents();
        // Nothing of it shows: no title, no busy pointer, no pick, no pointer move.
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.first().at(0).toString(), QString());
        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Pipstack"));
        QVERIFY(!f.Form->View->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(f.Form->State().Canvas.Image(), dealt);
        QVERIFY(f.Form->State().FirstClick);
        QCOMPARE(f.Form->State().CursorIndex, cursor);
        QVERIFY(f.Desktop.PointerMoves.isEmpty());
        QVERIFY(!SearchOf(*f.Form).Running());
        // The first H is answered within the key press; only a look that ran out
        // of time (a busy machine) is asked again.
        const bool decided = prepared.last().at(2).value<THint>().Kind != THint::TKind::NotInTime;
        PressKey(*f.Form, 'H');
        QCOMPARE(SearchOf(*f.Form).Running(), !decided);
        QCOMPARE(f.Form->HintText().isEmpty(), !decided);
        if (!decided) QVERIFY(AskHint(f) != QStringLiteral("(still searching)"));
    }
}

void TestHint::aMoveEndsTheLookAtANewDealsStartUnheard()
{
    TGameFixture f(TWindowSystem::Other);
    f.Play(SeededDeal(1));
    QVERIFY(AskHint(f).startsWith(QStringLiteral("A win takes")));
    QSignalSpy prepared(&SearchOf(*f.Form), &THintSearch::Prepared);
    QSignalSpy dropped(&SearchOf(*f.Form), &THintSearch::Dropped);
    CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
    // Before the look can have ended: its answer waits for the event loop.
    const std::vector<TStep> legal = LegalMoves(f.Values());
    f.Move(legal.front().Source, legal.front().Target);
    // The worker takes the next search only once that look has stopped.
    QVERIFY(AskHint(f) != QStringLiteral("(still searching)"));
    QVERIFY(!f.Form->HintText().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(prepared.isEmpty());
    QVERIFY(dropped.isEmpty());
}

void TestHint::everyAnswerIsSpokenAsTheGamesOtherMessagesAre_data()
{
    QTest::addColumn<std::uint64_t>("seed");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("saying");
    QTest::newRow("a win") << std::uint64_t{0} << 0 << QStringLiteral("A win takes 1 more step.");
    QTest::newRow("no win left") << std::uint64_t{21} << int(std::size(IntoADeadEnd)) << NoWinHere;
    QTest::newRow("a deal that cannot be won") << std::uint64_t{LostSeed} << 0 << DeadDeal;
}

void TestHint::everyAnswerIsSpokenAsTheGamesOtherMessagesAre()
{
    QFETCH(std::uint64_t, seed);
    QFETCH(int, moves);
    QFETCH(QString, saying);
    TGameFixture f(TWindowSystem::Other);
    f.Form->show();
    f.Form->activateWindow();
    f.Form->View->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
    TAccessibleEvents heard;
    f.Play(seed == 0 ? OneMoveFromSolved() : SeededDeal(seed));
    for (int n = 0; n < moves; ++n)
        f.Move(IntoADeadEnd[n].Source, IntoADeadEnd[n].Target);
    heard.Events.clear();
    QCOMPARE(AskHint(f), saying);
    // As every message: the notification comes into view with the words, once;
    // the focused cell does not repeat them.
    const QStringList told = heard.Names(QAccessible::ObjectShow, QAccessible::Notification);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), saying);
    QCOMPARE(StatusLineOf(*f.Form)->text(QAccessible::Name), saying);
    QAccessibleInterface* focused = BoardOf(*f.Form)->focusChild();
    QVERIFY(focused);
    QVERIFY(!focused->text(QAccessible::Description).contains(saying));
    QCOMPARE(focused->text(QAccessible::Name), BoardOf(*f.Form)
                                                   ->child(0)
                                                   ->child(f.Form->State().CursorIndex - 1)
                                                   ->text(QAccessible::Name));
}

void TestHint::theFocusFollowsTheHintToTheTargetCell()
{
    TGameFixture f(TWindowSystem::Other);
    f.Form->show();
    f.Form->activateWindow();
    f.Form->View->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
    TAccessibleEvents heard;
    f.Play(OneMoveFromSolved());
    heard.Events.clear();
    QCOMPARE(AskHint(f), QStringLiteral("A win takes 1 more step."));
    QCOMPARE(f.Form->State().CursorIndex, 28);
    // The cell of the cursor, reserve 1's tile going to row 7's cell.
    QAccessibleInterface* target = BoardOf(*f.Form)->child(0)->child(28 - 1);
    QCOMPARE(BoardOf(*f.Form)->focusChild(), target);
    QStringList focused = heard.Names(QAccessible::Focus, QAccessible::ListItem);
    QCOMPARE(focused.size(), 1);
    QCOMPARE(focused.first(), target->text(QAccessible::Name));
    QVERIFY(target->state().focused);
}

void TestHint::anAnswerAfterAKeyLeavesTheTileAndCursorWhereThePlayerPutThem()
{
    TGameFixture f(TWindowSystem::Other);
    f.Form->show();
    f.Form->activateWindow();
    f.Form->View->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
    TAccessibleEvents heard;
    f.Play(OneMoveFromSolved());
    const int cursor = f.Form->State().CursorIndex;
    PressKey(*f.Form, 'H');
    QVERIFY(SearchOf(*f.Form).Running());
    // Before the answer can have come: it waits for the event loop.
    PressKey(*f.Form, VK_RIGHT);
    heard.Events.clear();
    QVERIFY(QTest::qWaitFor([&] { return !SearchOf(*f.Form).Running(); }, AnswerLimitMs));
    // Told, heard, and nothing taken from the player.
    QCOMPARE(f.Form->HintText(), QStringLiteral("A win takes 1 more step."));
    QCOMPARE(heard.Names(QAccessible::ObjectShow, QAccessible::Notification),
             QStringList{QStringLiteral("A win takes 1 more step.")});
    QCOMPARE(f.Form->State().CursorIndex, cursor + 1);
    QVERIFY(f.Form->State().FirstClick);
    QVERIFY(!f.Form->State().Frame.IsVisible());
    QVERIFY(heard.Names(QAccessible::Focus, QAccessible::ListItem).isEmpty());
    // Asked again, it moves the hand at once.
    PressKey(*f.Form, 'H');
    QCOMPARE(f.Form->State().Source, 29);
    QCOMPARE(f.Form->State().CursorIndex, 28);
}

// A thread's nice value, as the kernel lists it; -100 where it cannot be read.
int NiceOf(const QString& Thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(Thread));
    if (!stat.open(QIODevice::ReadOnly)) return -100;
    const QByteArray line = stat.readAll();
    // Past the name in parentheses: state is field 3, nice field 19.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields.at(16).toInt() : -100;
}

void TestHint::aLookAheadRunsAtTheLowestPriorityAndAHintTakingItOverAtTheUsualOne()
{
    THintSearch search;
    QSignalSpy answered(&search, &THintSearch::Answered);
    QSignalSpy prepared(&search, &THintSearch::Prepared);
    const std::set<QString> before = Threads();
    // The worker stands once a hint was asked; before, nothing is looked at.
    search.Prepare(OneMoveFromSolved(), OneMoveFromSolved());
    QCOMPARE(Without(Threads(), before).size(), std::size_t{0});
    search.Start(OneMoveFromSolved(), OneMoveFromSolved(), TDealKnown::Nothing);
    QVERIFY(answered.wait(AnswerLimitMs));
    const std::set<QString> started = Without(Threads(), before);
    QCOMPARE(started.size(), std::size_t{1});
    const QString worker = *started.begin();
    QCOMPARE(NiceOf(worker), 0);
    // A search of this deal takes long enough to look at the worker meanwhile.
    const TCells lost = SeededDeal(SlowSeed);
    search.Prepare(lost, lost);
    // Lowered only where the worker may raise itself again (CAP_SYS_NICE, or RLIMIT_NICE).
    struct rlimit nice {};
    ::getrlimit(RLIMIT_NICE, &nice);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    const bool privileged =
        ::syscall(SYS_capget, &header, capabilities) == 0 &&
        (capabilities[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32)));
    const bool lowers = privileged || nice.rlim_cur >= 20;
    QVERIFY(QTest::qWaitFor(
        [&] { return NiceOf(worker) == (lowers ? 19 : 0) || !prepared.isEmpty(); }, AnswerLimitMs));
    QVERIFY2(prepared.isEmpty(), "the look ahead ended before its priority was seen");
    QCOMPARE(NiceOf(worker), lowers ? 19 : 0);
    // The player asks the same: it goes on, at the usual priority, and is answered.
    search.Start(lost, lost, TDealKnown::Nothing);
    QCOMPARE(NiceOf(worker), 0);
    QVERIFY(answered.wait(AnswerLimitMs));
    QCOMPARE(answered.last().at(1).value<THint>().Kind, THint::TKind::NotInTime);
    QVERIFY(prepared.isEmpty());
}

QTEST_MAIN(TestHint)
#include "test_hint.moc"
