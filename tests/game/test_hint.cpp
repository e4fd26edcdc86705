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

#include <QApplication>
#include <QDir>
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
#include <pthread.h>

Q_DECLARE_METATYPE(TWindowSystem)

namespace {

// Sanitizer builds search several times slower.
constexpr int AnswerLimitMs = 120'000;

const QString NoWinHere =
    QStringLiteral("No win is possible from here. Undo or Again starts over.");
const QString DeadDeal = QStringLiteral("This deal cannot be won. New deals another.");

// The deal the solver proves lost (see the solver's tests).
constexpr std::uint64_t LostSeed = 774;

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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define PIPSTACK_THREADS_CAN_FAIL
// While set, no thread starts: glibc's answer where no address space is left
// for a thread's stack (ulimit -v).
std::atomic<bool> NoThreads{false};
#endif

TCells AfterMoves(TCells Cells, const TStep* First, const TStep* Last)
{
    for (const TStep* m = First; m != Last; ++m)
        Cells = Moved(Cells, m->Source, m->Target);
    return Cells;
}

} // namespace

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
    // Showing this deal lost takes the whole budget over kinds: longer than a moment.
    f.Play(SeededDeal(LostSeed));
    QCOMPARE(f.Form->View->cursor().shape(), Qt::ArrowCursor);
    QSignalSpy said(f.Form.get(), &TMainForm::HintSaid);
    PressKey(*f.Form, 'H');
    QVERIFY(QTest::qWaitFor(
        [&] { return f.Form->View->cursor().shape() == Qt::BusyCursor || !said.isEmpty(); },
        AnswerLimitMs));
    QVERIFY2(said.isEmpty(), "answered before the busy pointer showed");
    QVERIFY(said.wait(AnswerLimitMs));
    QCOMPARE(said.first().at(0).toString(), DeadDeal);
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

QTEST_MAIN(TestHint)
#include "test_hint.moc"
