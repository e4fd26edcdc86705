// The real main window takes a long seeded stream of random input, all of it
// as a player gives it: clicks in and around the client area, key presses,
// menu commands, and now and then a board one move from solved that
// is won. Beside it runs a model of the game built from the rules alone;
// after every event the window must agree with the model, and its picture
// must be what a fresh repaint of the same state draws.
//
// PIPSTACK_SOAK_SEED and PIPSTACK_SOAK_EVENTS replay or lengthen a run;
// PIPSTACK_SOAK_SESSION=wayland plays it where keys mark the cursor cell.
#include "FullSet.h"
#include "GameFixture.h"

#include "MoveRule.h"
#include "TBoard.h"
#include "TFormView.h"
#include "TTopTenBox.h"
#include "VictoryProbe.h"
#include "VirtualKeys.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <random>

namespace {

constexpr int StepLimit = 600;

// The game as a player sees it, kept from the events alone and written from
// the rules of play rather than from the window's code: the phase of the game,
// what a click on a cell does in each phase, the one move Undo offers to take
// back, and a cursor that walks the 31 cells as a ring.
struct TModel {
    enum class TPhase { Idle, ChoosingTile, ChoosingTarget };

    struct TMove {
        int From, To;
    };

    TPhase Phase = TPhase::Idle;
    TCells Values = HomeCells();
    TCells LastDeal{};
    bool AgainOffered = false;     // from the first New on
    int Picked = 0;                // the framed cell, while choosing a target
    std::optional<TMove> LastMove; // what Undo takes back, while it is offered
    int Steps = 0;
    int Cursor = 1;
    int Accepted = 0;
    // Set when a move solved the board: the victory sequence ran.
    std::optional<int> WonWith;

    TModel() { Layout.Reset(); }

    // The cell under a client point, by the board's own hit test; -1 for none.
    int CellUnder(QPoint At) const { return Layout.CellAt(At.x(), At.y()); }

    // The window deals; the model takes the deal from it.
    void NewDeal(const TCells& Dealt)
    {
        AgainOffered = true;
        PlayDeal(Dealt);
    }

    // A game from a given deal, as Again starts one.
    void PlayDeal(const TCells& Deal)
    {
        LastDeal = Deal;
        Begin(Deal);
    }

    void Again()
    {
        if (AgainOffered) Begin(LastDeal);
    }

    void Undo()
    {
        if (!LastMove) return;
        Values[LastMove->From] = Values[LastMove->To];
        Values[LastMove->To] = EmptyCell;
        --Steps;
        LastMove.reset();
    }

    void LeftClick(int Cell)
    {
        if (Phase == TPhase::Idle || Cell == -1) return;
        const bool holdsTile = Values[Cell] != EmptyCell;
        if (Phase == TPhase::ChoosingTile) {
            if (holdsTile) {
                Phase = TPhase::ChoosingTarget;
                Picked = Cell;
            }
            return;
        }
        // Any click on a cell ends the pick; only an allowed empty cell takes the tile.
        Phase = TPhase::ChoosingTile;
        if (holdsTile || !PlacementAllowed(Values, Picked, Cell)) return;
        Values[Cell] = Values[Picked];
        Values[Picked] = EmptyCell;
        LastMove = TMove{Picked, Cell};
        if (Steps < StepLimit) ++Steps;
        ++Accepted;
        if (IsSolved(Values)) WonWith = Steps;
    }

    void Key(int VirtualKey)
    {
        switch (VirtualKey) {
        case VK_BACK: Undo(); break;
        case VK_RETURN:
        case VK_SPACE: LeftClick(Cursor); break;
        case VK_LEFT: Cursor = (Cursor + CellCount - 2) % CellCount + 1; break;
        case VK_RIGHT: Cursor = Cursor % CellCount + 1; break;
        default: break;
        }
    }

  private:
    TBoard Layout;

    void Begin(const TCells& Deal)
    {
        Values = Deal;
        Phase = TPhase::ChoosingTile;
        Steps = 0;
        LastMove.reset();
    }
};

// Real key presses: the key table but F1, which opens the help viewer, F2,
// which the soak presses at a rate of its own, H, which asks the solver, and
// the modifiers, which alone do nothing the soak looks at.
const std::vector<TKeyRow>& RealKeys()
{
    static const std::vector<TKeyRow> keys = [] {
        std::vector<TKeyRow> rows;
        for (const TKeyRow& row : KeyTable)
            if (row.Key != Qt::Key_F1 && row.Key != Qt::Key_F2 && row.Key != Qt::Key_H &&
                row.Key != Qt::Key_Shift && row.Key != Qt::Key_Control && row.Key != Qt::Key_Alt)
                rows.push_back(row);
        return rows;
    }();
    return keys;
}

// Keys pressed through their virtual-key codes; F1 is left out, since it
// opens the help viewer.
constexpr int GameKeys[] = {VK_BACK, VK_RETURN, VK_SPACE,  VK_LEFT, VK_RIGHT, VK_UP,
                            VK_DOWN, VK_TAB,    VK_ESCAPE, 'A',     VK_NONE};

// Answers every records dialog that comes up: sometimes with a name, then closes it.
class TDialogAnswerer : public QObject {
  public:
    explicit TDialogAnswerer(std::mt19937& ARandom) : Random(ARandom)
    {
        Poll.setInterval(5);
        connect(&Poll, &QTimer::timeout, this, [this] { Answer(); });
        Poll.start();
    }
    int Answered = 0;
    int Named = 0;

  private:
    void Answer()
    {
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (!box->isVisible()) return;
        const bool name = Random() % 2 == 0;
        if (AnswerRecords(*box, name ? QStringLiteral("Soak %1").arg(Answered) : QString()) && name)
            ++Named;
        ++Answered;
    }

    std::mt19937& Random;
    QTimer Poll;
};

class TSoak {
  public:
    TSoak(TGameFixture& Fixture, std::uint32_t ASeed)
        : F(Fixture), Form(*Fixture.Form), Seed(ASeed), Random(ASeed)
    {
    }

    QString Failure;
    int Victories = 0;
    int Event = 0;
    int AcceptedMoves() const { return Model.Accepted; }

    void Run(int Events)
    {
        // Its own generator, since when it runs depends on the timers.
        std::mt19937 answers(Seed);
        TDialogAnswerer answerer(answers);
        Check();
        for (Event = 1; Event <= Events && Failure.isEmpty(); ++Event) {
            if (Event % 4000 == 0)
                WinNearlySolvedBoard();
            else
                RandomEvent();
            if (Event % 64 == 0) QCoreApplication::processEvents();
            Check();
        }
        if (Failure.isEmpty() && answerer.Answered != Victories + RecordsShown)
            Fail(QStringLiteral("%1 records dialogs answered, %2 expected")
                     .arg(answerer.Answered)
                     .arg(Victories + RecordsShown));
    }

  private:
    int Below(int N) { return static_cast<int>(Random() % static_cast<std::uint32_t>(N)); }
    bool OneIn(int N) { return Below(N) == 0; }

    void Note(const QString& What)
    {
        History.push_back(QStringLiteral("#%1 %2").arg(Event).arg(What));
        if (History.size() > 25) History.pop_front();
    }

    void Fail(const QString& What)
    {
        if (!Failure.isEmpty()) return;
        Failure = QStringLiteral("event %1: %2\nlast events:\n").arg(Event).arg(What);
        for (const QString& line : History)
            Failure += line + QLatin1Char('\n');
    }

    // A point near a cell most of the time, else anywhere in and around the client area.
    QPoint RandomPoint()
    {
        if (Below(10) < 7) {
            const TPlace p = HomePlace(1 + Below(CellCount));
            return {p.X - 6 + Below(95), p.Y - 6 + Below(55)};
        }
        return {-30 + Below(710), -30 + Below(500)};
    }

    // A point in the hit box of a cell where a click can make progress: a tile
    // that has a legal move, or with a tile picked, an empty cell (most often
    // one the rule allows).
    QPoint GuidedPoint()
    {
        std::vector<int> cells;
        const TCells& v = Model.Values;
        for (int c = 1; c <= CellCount; ++c) {
            if (Model.Phase != TModel::TPhase::ChoosingTarget) {
                for (int t = 1; t <= CellCount && (cells.empty() || cells.back() != c); ++t)
                    if (MoveLegal(v, c, t)) cells.push_back(c);
            } else if (v[c] < 0 && (OneIn(4) || PlacementAllowed(v, Model.Picked, c))) {
                cells.push_back(c);
            }
        }
        if (cells.empty()) return RandomPoint();
        const TPlace p =
            HomePlace(cells[static_cast<std::size_t>(Below(static_cast<int>(cells.size())))]);
        return {p.X - 2 + Below(85), p.Y - 2 + Below(45)};
    }

    QPoint InsideTheView(QPoint At) const
    {
        return {std::clamp(At.x(), 0, Form.View->width() - 1),
                std::clamp(At.y(), 0, Form.View->height() - 1)};
    }

    Qt::MouseButton RandomButton()
    {
        const int n = Below(20);
        return n < 17 ? Qt::LeftButton : n < 19 ? Qt::RightButton : Qt::MiddleButton;
    }

    void Press(Qt::MouseButton Button, QPoint At)
    {
        if (Button == Qt::LeftButton) Model.LeftClick(Model.CellUnder(At));
    }

    void RandomEvent()
    {
        const int kind = Below(100);
        if (kind < 25) {
            const Qt::MouseButton button = RandomButton();
            const QPoint at = OneIn(2) ? GuidedPoint() : RandomPoint();
            Note(QStringLiteral("press %1 at %2,%3").arg(int(button)).arg(at.x()).arg(at.y()));
            Press(button, at);
            ClickAt(Form, button, QPoint(at.x(), at.y()));
            Won();
        } else if (kind < 40) {
            const Qt::MouseButton button = RandomButton();
            const QPoint at = OneIn(2) ? GuidedPoint() : RandomPoint();
            Note(QStringLiteral("click %1 at %2,%3").arg(int(button)).arg(at.x()).arg(at.y()));
            Press(button, at);
            QTest::mouseClick(Form.View, button, {}, at);
            Won();
        } else if (kind < 42) {
            // Through the window system's path, which adds a double-click event
            // to the second press; each press counts once.
            const QPoint at = InsideTheView(RandomPoint());
            Note(QStringLiteral("double click at %1,%2").arg(at.x()).arg(at.y()));
            Press(Qt::LeftButton, at);
            if (!Model.WonWith) Press(Qt::LeftButton, at);
            QTest::mouseDClick(Form.windowHandle(), Qt::LeftButton, {},
                               Form.View->mapTo(&Form, at));
            Won();
        } else if (kind < 64) {
            const int key = OneIn(60) ? int(VK_F2) : GameKeys[Below(std::size(GameKeys))];
            Note(QStringLiteral("virtual key %1").arg(key));
            Key(key, [&] { PressKey(Form, key, OneIn(4) ? Qt::ShiftModifier : Qt::NoModifier); });
        } else if (kind < 88) {
            const TKeyRow key =
                OneIn(60) ? TKeyRow{Qt::Key_F2, VK_F2, "F2"} : RealKeys()[Below(RealKeys().size())];
            const Qt::KeyboardModifiers shift = OneIn(4) ? Qt::ShiftModifier : Qt::NoModifier;
            Note(QStringLiteral("key event %1").arg(key.Key, 0, 16));
            Key(key.VirtualKey, [&] { QTest::keyClick(Form.View, key.Key, shift); });
        } else if (kind < 96) {
            MenuCommand();
        } else if (kind < 98 && OneIn(20)) {
            PlayUpToTheLimit();
        } else if (kind < 99 && OneIn(30)) {
            Resize();
        } else if (OneIn(30)) {
            Note(QStringLiteral("Records..."));
            ++RecordsShown;
            CommandOf(Form, QStringLiteral("&Records..."))->trigger();
        }
    }

    template <class TDo> void Key(int VirtualKey, TDo&& Do)
    {
        if (VirtualKey == VK_F2) {
            Do();
            Model.NewDeal(Form.State().Board.Values());
            return;
        }
        Model.Key(VirtualKey);
        Do();
        Won();
    }

    void MenuCommand()
    {
        // Triggered also while disabled: a disabled command must do nothing.
        const int which = Below(40);
        if (which < 2) {
            Note(QStringLiteral("New"));
            CommandOf(Form, QStringLiteral("&New"))->trigger();
            Model.NewDeal(Form.State().Board.Values());
        } else if (which < 12) {
            Note(QStringLiteral("Again"));
            Model.Again();
            CommandOf(Form, QStringLiteral("&Again"))->trigger();
        } else {
            Note(QStringLiteral("Undo"));
            Model.Undo();
            CommandOf(Form, QStringLiteral("&Undo"))->trigger();
        }
    }

    // Brings the count to the limit or just below it as a player would: one
    // tile moved to another cell and back, an even number of times, so the
    // position is left as it was.
    void PlayUpToTheLimit()
    {
        if (Model.Phase != TModel::TPhase::ChoosingTile) return;
        const TCells& v = Model.Values;
        std::optional<std::pair<int, int>> toggle;
        for (int s = 1; s <= CellCount && !toggle; ++s)
            for (int t = 1; t <= CellCount && !toggle; ++t) {
                if (!MoveLegal(v, s, t)) continue;
                TCells after = v;
                std::swap(after[s], after[t]);
                if (MoveLegal(after, t, s) && !IsSolved(after)) toggle = {s, t};
            }
        int moves = StepLimit - Below(4) - Model.Steps;
        if (!toggle || moves <= 0) return;
        moves += moves % 2;
        Note(QStringLiteral("%1 moves between cells %2 and %3")
                 .arg(moves)
                 .arg(toggle->first)
                 .arg(toggle->second));
        for (int n = 0; n < moves; ++n) {
            const bool there = n % 2 == 0;
            for (const int cell :
                 {there ? toggle->first : toggle->second, there ? toggle->second : toggle->first}) {
                const QPoint at(HomePlace(cell).X + 10, HomePlace(cell).Y + 10);
                Press(Qt::LeftButton, at);
                ClickAt(Form, Qt::LeftButton, QPoint(at.x(), at.y()));
            }
        }
    }

    void Resize()
    {
        const QSize outer(TMainForm::MinOuterSize.width() + Below(301),
                          TMainForm::MinOuterSize.height() + Below(201));
        Note(QStringLiteral("resize to %1 x %2").arg(outer.width()).arg(outer.height()));
        F.ResizeOuter(outer);
        QCoreApplication::processEvents();
    }

    // After a winning move the window has run the victory sequence and dealt anew.
    void Won()
    {
        if (!Model.WonWith) return;
        const int wonWith = *Model.WonWith;
        Model.WonWith.reset();
        ++Victories;
        if (LastScore != wonWith)
            Fail(QStringLiteral("LastScore %1, the winning move made it %2")
                     .arg(LastScore)
                     .arg(wonWith));
        Model.NewDeal(Form.State().Board.Values());
    }

    // A board one move (or a few) from solved, started through Again, then the
    // moves back home made through one of the ways the player has.
    void WinNearlySolvedBoard()
    {
        TCells cells = HomeCells();
        std::vector<std::pair<int, int>> way;
        const int depth = 1 + Below(3);
        for (int d = 0; d < depth; ++d) {
            std::vector<std::pair<int, int>> moves;
            for (int s = 1; s <= CellCount; ++s)
                for (int t = 1; t <= CellCount; ++t) {
                    if (!MoveLegal(cells, s, t)) continue;
                    TCells after = cells;
                    std::swap(after[s], after[t]);
                    if (MoveLegal(after, t, s) && !IsSolved(after)) moves.push_back({s, t});
                }
            if (moves.empty()) break;
            const auto [s, t] =
                moves[static_cast<std::size_t>(Below(static_cast<int>(moves.size())))];
            std::swap(cells[s], cells[t]);
            way.push_back({t, s});
        }
        std::reverse(way.begin(), way.end());
        Note(QStringLiteral("deal %1 moves from solved").arg(way.size()));
        Model.PlayDeal(cells);
        Form.PlayDeal(cells);
        if (OneIn(3)) PlayUpToTheLimit();
        Check();
        const bool probe = OneIn(2);
        QMetaObject::Connection flash, burst;
        if (probe) {
            flash = QObject::connect(&Form.State().FlashTimer, &QTimer::timeout, &Form,
                                     [this] { Probe(); });
            burst = QObject::connect(&Form.State().BurstTimer, &QTimer::timeout, &Form,
                                     [this] { Probe(); });
        }
        const int victoriesBefore = Victories;
        const int how = Below(3);
        for (const auto& [from, to] : way) {
            for (int cell : {from, to}) {
                const TPlace p = HomePlace(cell);
                const QPoint at(p.X + Below(80), p.Y + Below(40));
                if (how == 0) {
                    Note(QStringLiteral("winning press on cell %1").arg(cell));
                    Press(Qt::LeftButton, at);
                    ClickAt(Form, Qt::LeftButton, QPoint(at.x(), at.y()));
                } else if (how == 1) {
                    Note(QStringLiteral("winning click on cell %1").arg(cell));
                    Press(Qt::LeftButton, at);
                    QTest::mouseClick(Form.View, Qt::LeftButton, {}, at);
                } else {
                    WalkTheCursorTo(cell);
                    Note(QStringLiteral("winning Enter on cell %1").arg(cell));
                    Key(VK_RETURN, [&] { QTest::keyClick(Form.View, Qt::Key_Return); });
                }
                Won();
            }
        }
        if (probe) {
            QObject::disconnect(flash);
            QObject::disconnect(burst);
        }
        if (Victories != victoriesBefore + 1) Fail(QStringLiteral("the winning moves won no game"));
    }

    void WalkTheCursorTo(int Cell)
    {
        while (Model.Cursor != Cell) {
            const int key = Below(2) ? VK_RIGHT : VK_LEFT;
            Model.Key(key);
            PressKey(Form, key, {});
        }
    }

    // Input while the flash or the burst runs changes nothing.
    void Probe()
    {
        const QString changed = InputDuringVictoryChanges(Form, F.Desktop, {RandomPoint()});
        if (!changed.isEmpty())
            Fail(QStringLiteral("input during the victory sequence: ") + changed);
    }

    void Check()
    {
        if (!Failure.isEmpty()) return;
        const TCells values = Form.State().Board.Values();
        if (!IsFullSet(values))
            return Fail(QStringLiteral("the cells hold no full set with three empty cells"));
        if (!InRange(Form.State().Steps, 0, StepLimit))
            return Fail(QStringLiteral("Steps is %1").arg(Form.State().Steps));
        if (CommandOf(Form, QStringLiteral("&Undo"))->isEnabled() != Model.LastMove.has_value())
            return Fail(QStringLiteral("Undo enabled is %1")
                            .arg(CommandOf(Form, QStringLiteral("&Undo"))->isEnabled()));
        if (values != Model.Values) return Fail(QStringLiteral("the board differs from the model"));
        if (Form.State().Steps != Model.Steps)
            return Fail(QStringLiteral("Steps %1, the model counts %2")
                            .arg(Form.State().Steps)
                            .arg(Model.Steps));
        const bool choosingTarget = Model.Phase == TModel::TPhase::ChoosingTarget;
        if (Form.State().Playing != (Model.Phase != TModel::TPhase::Idle) ||
            Form.State().FirstClick == choosingTarget ||
            (choosingTarget && Form.State().Source != Model.Picked))
            return Fail(QStringLiteral("the pick differs from the model"));
        if (Form.State().Frame.IsVisible() == Form.State().FirstClick)
            return Fail(QStringLiteral("the frame shows while no tile is picked, or the reverse"));
        if (CommandOf(Form, QStringLiteral("&Again"))->isEnabled() != Model.AgainOffered)
            return Fail(QStringLiteral("Again enabled is %1")
                            .arg(CommandOf(Form, QStringLiteral("&Again"))->isEnabled()));
        if (Form.State().CursorIndex != Model.Cursor)
            return Fail(QStringLiteral("the cursor is on %1, the model has %2")
                            .arg(Form.State().CursorIndex)
                            .arg(Model.Cursor));
        if (Form.InVictory() || !MenuOf(Form, QStringLiteral("&Game"))->menuAction()->isEnabled() ||
            GameWon)
            return Fail(QStringLiteral("the victory sequence has not ended"));
        CheckPicture();
    }

    // What the canvas shows must be what a fresh repaint of the same state draws.
    void CheckPicture()
    {
        // Into the same buffer every time: a fresh megabyte per event costs more than the check.
        const QImage& now = Form.State().Canvas.Image();
        if (Before.size() != now.size() || Before.format() != now.format())
            Before = QImage(now.size(), now.format());
        std::memcpy(Before.bits(), now.constBits(), static_cast<std::size_t>(now.sizeInBytes()));
        // A repaint of one pixel rebuilds the whole picture and copies little to the screen.
        Form.View->Invalidate();
        Form.View->repaint(QRect(0, 0, 1, 1));
        const QImage& after = Form.State().Canvas.Image();
        const qsizetype row = after.bytesPerLine();
        if (std::memcmp(Before.constBits(), after.constBits(),
                        static_cast<std::size_t>(row * after.height())) == 0)
            return;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (Before.pixel(x, y) != after.pixel(x, y))
                    return Fail(QStringLiteral("pixel %1,%2 is %3, a repaint draws %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(Before.pixel(x, y), 6, 16)
                                    .arg(after.pixel(x, y), 6, 16));
    }

    TGameFixture& F;
    TMainForm& Form;
    std::uint32_t Seed;
    std::mt19937 Random;
    TModel Model;
    std::deque<QString> History;
    QImage Before;
    int RecordsShown = 0;
};

std::uint32_t FromEnvironment(const char* Name, std::uint32_t Default)
{
    bool ok = false;
    const std::uint32_t value = qEnvironmentVariable(Name).toUInt(&ok);
    return ok ? value : Default;
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
  private slots:
    void randomInputKeepsTheGameAsTheRulesSay();
};

void TestSoak::randomInputKeepsTheGameAsTheRulesSay()
{
    const std::uint32_t seed = FromEnvironment("PIPSTACK_SOAK_SEED", 20240609);
    const int events = static_cast<int>(FromEnvironment("PIPSTACK_SOAK_EVENTS", 100000));
    const bool wayland = qEnvironmentVariable("PIPSTACK_SOAK_SESSION") == QLatin1String("wayland");
    TGameFixture f(wayland ? std::optional(TWindowSystem::Wayland) : std::nullopt);
    f.Form->show();
    QCoreApplication::processEvents();
    TSoak soak(f, seed);
    soak.Run(events);
    qInfo("seed %u: %d events, %d accepted moves, %d victories", seed, soak.Event - 1,
          soak.AcceptedMoves(), soak.Victories);
    QVERIFY2(soak.Failure.isEmpty(),
             qPrintable(QStringLiteral("seed %1, ").arg(seed) + soak.Failure));
    QVERIFY(soak.Victories >= events / 4000);
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
