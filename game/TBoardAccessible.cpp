#include "TBoardAccessible.h"

#include "MoveRule.h"
#include "TFormView.h"
#include "TMainForm.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

namespace {

const char* const PipWords[] = {
    QT_TRANSLATE_NOOP("TBoardAccessible", "zero"), QT_TRANSLATE_NOOP("TBoardAccessible", "one"),
    QT_TRANSLATE_NOOP("TBoardAccessible", "two"),  QT_TRANSLATE_NOOP("TBoardAccessible", "three"),
    QT_TRANSLATE_NOOP("TBoardAccessible", "four"), QT_TRANSLATE_NOOP("TBoardAccessible", "five"),
    QT_TRANSLATE_NOOP("TBoardAccessible", "six")};

// The screen reader's words in the player's language; the board's own
// picture stays as it is drawn.
QString Words(const char* Text)
{
    return QCoreApplication::translate("TBoardAccessible", Text);
}

QString Capitalised(QString Text)
{
    if (!Text.isEmpty()) Text[0] = Text[0].toUpper();
    return Text;
}

// Row and place in the row of a triangle cell, both from 1: row 1 holds 7 cells.
std::pair<int, int> RowAndPlace(int Cell)
{
    int first = 1;
    // Each row is one cell shorter than the row before, so first steps 1, 8, 14 and so on. Cell 10
    // is not below 8 but is below 14, which gives row 2, place 10 - 8 + 1 = 3. Seven rows cover
    // cells 1 to 28; a higher cell falls through to {0, 0}.
    for (int row = 1, length = 7; length > 0; ++row, first += length--)
        if (Cell < first + length) return {row, Cell - first + 1};
    return {0, 0};
}

QString StepWords(int Steps)
{
    return Steps == 1 ? Words(QT_TRANSLATE_NOOP("TBoardAccessible", "1 step"))
                      : Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1 steps")).arg(Steps);
}

// What an empty cell takes, as a player would be told.
QString TakesWords(const TCells& Cells, int Cell)
{
    const TTakes takes = Takes(Cells, Cell);
    if (takes.Tile != EmptyCell) {
        if (takes.WaitsFor != 0)
            return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "takes %1 once %2 holds %3"))
                .arg(TileWords(takes.Tile), CellPlaceWords(takes.WaitsFor),
                     TileWords(Takes(Cells, takes.WaitsFor).Tile));
        return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "takes %1")).arg(TileWords(takes.Tile));
    }
    if (takes.Sum == 1)
        return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "takes a tile of 1 pip"));
    if (takes.Sum >= 0)
        return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "takes a tile of %1 pips"))
            .arg(takes.Sum);
    if (Cells[CellAbove(Cell)] < 0)
        return Words(
            QT_TRANSLATE_NOOP("TBoardAccessible", "takes nothing while the cell above is empty"));
    return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "takes nothing"));
}

QString DealFirst()
{
    return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Press F2 to deal."));
}

// The last move made, as a screen reader says it.
QString MovedWords(const TMainForm::TState& State)
{
    return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Moved %1 to %2. Step %3."))
        .arg(TileWords(State.Board.Values()[State.UndoTarget]), CellPlaceWords(State.UndoTarget))
        .arg(State.Steps);
}

// Picked: the red frame stands around it.
bool IsPicked(const TMainForm::TState& State, int Cell)
{
    const TDomino& cell = State.Board.Cells[Cell];
    return State.Frame.ShownAt(cell.GetX(), cell.GetY());
}

QString CellName(const TMainForm::TState& State, int Cell)
{
    const TCells cells = State.Board.Values();
    const QString place = Capitalised(CellPlaceWords(Cell));
    const int value = cells[Cell];
    if (value < 0)
        return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1: empty, %2"))
            .arg(place, TakesWords(cells, Cell));
    QString name = Cell < FirstReserveCell && value == HomeValue(Cell)
                       ? Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1: %2, at home"))
                       : Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1: %2"));
    name = name.arg(place, TileWords(value));
    // A screen reader says no selection in a list of one choice: the name does.
    if (IsPicked(State, Cell))
        name = Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1, picked")).arg(name);
    return name;
}

// Declared ahead because the parts keep a pointer to it. Those of their methods that call it are
// defined after the full class.
class TBoardAccessible;

// A part of the board with no widget of its own.
class TPart : public QAccessibleInterface {
  public:
    explicit TPart(const TBoardAccessible* ABoard) : Board(ABoard) {}
    bool isValid() const override { return true; }
    // A part has no QObject behind it, so events about it must be built from the interface itself,
    // as Post does.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  protected:
    // Not owned. The board deletes its parts in its destructor, so the pointer holds for as long
    // as they live.
    const TBoardAccessible* Board;
};

class TCellPart final : public TPart {
  public:
    TCellPart(const TBoardAccessible* ABoard, int ACell) : TPart(ABoard), Cell(ACell) {}
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text Kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    // Counted from 1, as in the game's own cell arrays; the list's child index is one less.
    const int Cell;
};

class TCellListPart final : public TPart {
  public:
    using TPart::TPart;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* childAt(int X, int Y) const override;
    int childCount() const override { return CellCount; }
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Board"))
                                         : QString();
    }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override { return {}; }
};

// The step display and the message line, as a window's status bar holds
// them: a screen reader speaks a message there without naming its role.
class TStatusBarPart final : public TPart {
  public:
    using TPart::TPart;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 2; }
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }
};

// The step display, and the line that says what the last command did.
class TLinePart final : public TPart {
  public:
    enum TKind { Steps, Status };
    TLinePart(const TBoardAccessible* ABoard, TKind AKind) : TPart(ABoard), Kind(AKind) {}
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text Kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return Kind == Steps ? QAccessible::StaticText : QAccessible::Notification;
    }
    QAccessible::State state() const override;

    const TKind Kind;
};

// Tells the board's interface when the board gains the keyboard: the cursor
// cell is then what has the focus.
class TFocusWatch : public QObject {
  public:
    // The view is the parent, so the watch is destroyed with the view and not with the interface
    // that created it.
    TFocusWatch(TFormView* View, TMainForm* AForm) : QObject(View), Form(AForm)
    {
        View->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // After the widget's own focus event, which names the whole board.
        if (Event->type() == QEvent::FocusIn && QAccessible::isActive())
            QTimer::singleShot(0, this, [this] {
                // The timer fires after the event has been handled, by which time the form may be
                // gone; the QPointer is then null and nothing is told.
                if (Form) TellBoard(*Form, TBoardNews::Focused);
            });
        // False lets the focus event go on to the view, which still needs it.
        return false;
    }

  private:
    QPointer<TMainForm> Form;
};

class TBoardAccessible final : public QAccessibleWidget {
  public:
    // Qt makes this interface whenever the board takes the focus, listener or
    // not; the parts wait until something reads them.
    TBoardAccessible(TFormView* View, TMainForm* AForm)
        : QAccessibleWidget(View, QAccessible::Pane), Form(AForm)
    {
        new TFocusWatch(View, AForm);
    }

    ~TBoardAccessible() override
    {
        // Made is null when nothing ever read the parts. Otherwise they are deleted through Qt's
        // registry, which owns them since Register; the unique_ptr frees only the struct of
        // pointers.
        if (!Made) return;
        for (const QAccessible::Id id : Made->Ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    TMainForm::TState State() const { return Form->State(); }
    QPoint Global(int X, int Y) const { return widget()->mapToGlobal(QPoint(X, Y)); }
    bool HasFocus() const { return widget()->hasFocus(); }
    QWidget* View() const { return widget(); }

    // No name: the list of cells is the one named level, as in a plain list.
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 2; }
    QAccessibleInterface* child(int Index) const override
    {
        switch (Index) {
        case 0: return P().List;
        case 1: return P().StatusBar;
        default: return nullptr;
        }
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == Child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int X, int Y) const override
    {
        if (QAccessibleInterface* cell = P().List->childAt(X, Y)) return cell;
        if (P().StepLine->rect().contains(X, Y)) return P().StepLine;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return P().List->focusChild(); }

    QAccessibleInterface* CellPart(int Cell) const { return P().Cells[Cell]; }
    QAccessibleInterface* ListPart() const { return P().List; }
    QAccessibleInterface* StatusBarPart() const { return P().StatusBar; }
    QAccessibleInterface* LinePart(int Index) const
    {
        return Index == 0 ? P().StepLine : Index == 1 ? P().StatusLine : nullptr;
    }
    // What the game said last; before the first deal, what to do.
    QString News = DealFirst();

    void Tell(TBoardNews Kind);
    void Say(const QString& Text, bool CellsChanged = false, bool StepsChanged = false);

  private:
    struct TParts {
        TCellListPart* List = nullptr;
        std::array<TCellPart*, CellCount + 1> Cells{};
        TStatusBarPart* StatusBar = nullptr;
        TLinePart* StepLine = nullptr;
        TLinePart* StatusLine = nullptr;
        std::vector<QAccessible::Id> Ids;

        template <class TPartType> TPartType* Register(TPartType* Part)
        {
            // Registering hands the part to Qt. The id is kept because the destructor can release
            // the part only through it.
            Ids.push_back(QAccessible::registerAccessibleInterface(Part));
            return Part;
        }
    };
    const TParts& P() const
    {
        if (!Made) {
            Made = std::make_unique<TParts>();
            Made->List = Made->Register(new TCellListPart(this));
            for (int c = 1; c <= CellCount; ++c)
                Made->Cells[c] = Made->Register(new TCellPart(this, c));
            Made->StatusBar = Made->Register(new TStatusBarPart(this));
            Made->StepLine = Made->Register(new TLinePart(this, TLinePart::Steps));
            Made->StatusLine = Made->Register(new TLinePart(this, TLinePart::Status));
        }
        return *Made;
    }
    void Post(QAccessibleInterface* Part, QAccessible::Event Kind)
    {
        QAccessibleEvent event(Part, Kind);
        QAccessible::updateAccessibility(&event);
    }
    // The cell's selected state and its name, which says "picked".
    void PostPicked(int Cell)
    {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(P().Cells[Cell], changed);
        QAccessible::updateAccessibility(&event);
        Post(P().Cells[Cell], QAccessible::NameChanged);
    }

    TMainForm* Form;
    mutable std::unique_ptr<TParts> Made;
};

QWindow* TPart::window() const
{
    return Board->window();
}

QAccessibleInterface* TCellPart::parent() const
{
    return Board->ListPart();
}

QString TCellPart::text(QAccessible::Text Kind) const
{
    return Kind == QAccessible::Name ? CellName(Board->State(), Cell) : QString();
}

QRect TCellPart::rect() const
{
    // The painted area: the face and its raised edge on the left and below.
    const TDomino& cell = Board->State().Board.Cells[Cell];
    // The rectangle starts 3 pixels left of the cell's own X to take in the raised edge. It is
    // given in screen coordinates, as Qt expects.
    return {Board->Global(cell.GetX() - 3, cell.GetY()), QSize(83, 43)};
}

QAccessible::State TCellPart::state() const
{
    const TMainForm::TState s = Board->State();
    QAccessible::State state;
    state.focusable = true;
    state.selectable = true;
    state.focused = Board->HasFocus() && s.CursorIndex == Cell;
    state.selected = IsPicked(s, Cell);
    state.invisible = !s.Board.Cells[Cell].IsVisible();
    return state;
}

QAccessibleInterface* TCellListPart::parent() const
{
    // The parts hold the board as const because they only read it, but Qt's signature wants a
    // plain pointer.
    return const_cast<TBoardAccessible*>(Board);
}

QAccessibleInterface* TCellListPart::childAt(int X, int Y) const
{
    const QPoint local = Board->View()->mapFromGlobal(QPoint(X, Y));
    const int cell = Board->State().Board.CellAt(local.x(), local.y());
    // CellAt gives a positive number for a hit; anything else means the point lies on no cell.
    return cell > 0 ? Board->CellPart(cell) : nullptr;
}

QAccessibleInterface* TCellListPart::child(int Index) const
{
    // Child indexes run from 0 and cells from 1: index 0 is cell 1, and indexOfChild undoes the
    // shift.
    return InRange(Index, 0, CellCount - 1) ? Board->CellPart(Index + 1) : nullptr;
}

int TCellListPart::indexOfChild(const QAccessibleInterface* Child) const
{
    for (int c = 1; c <= CellCount; ++c)
        if (Board->CellPart(c) == Child) return c - 1;
    return -1;
}

QAccessibleInterface* TCellListPart::focusChild() const
{
    return Board->HasFocus() ? Board->CellPart(Board->State().CursorIndex) : nullptr;
}

QRect TCellListPart::rect() const
{
    return {Board->Global(0, 0), Board->View()->size()};
}

QAccessibleInterface* TStatusBarPart::parent() const
{
    return const_cast<TBoardAccessible*>(Board);
}

QAccessibleInterface* TStatusBarPart::child(int Index) const
{
    return Board->LinePart(Index);
}

int TStatusBarPart::indexOfChild(const QAccessibleInterface* Child) const
{
    for (int i = 0; i < childCount(); ++i)
        if (Board->LinePart(i) == Child) return i;
    return -1;
}

QRect TStatusBarPart::rect() const
{
    return Board->LinePart(0)->rect();
}

QAccessibleInterface* TLinePart::parent() const
{
    return Board->StatusBarPart();
}

QString TLinePart::text(QAccessible::Text Text) const
{
    if (Text != QAccessible::Name) return {};
    if (Kind == Status) return Board->News;
    const TMainForm::TState s = Board->State();
    // The drawn words stay English; the screen reader says them in the player's.
    static const char* const drawn[] = {QT_TRANSLATE_NOOP("TBoardAccessible", "Step: "),
                                        QT_TRANSLATE_NOOP("TBoardAccessible", "Steps:")};
    (void)drawn;
    return Words(s.Infotxt.Caption.toUtf8().constData()) + s.InfoNum.Caption;
}

QRect TLinePart::rect() const
{
    // The status line is painted nowhere, so it reports an empty rectangle at the view's corner.
    if (Kind == Status) return {Board->Global(0, 0), QSize(0, 0)};
    const TMainForm::TState s = Board->State();
    const QRect area = s.Infotxt.BoundsRect().united(s.InfoNum.BoundsRect());
    return {Board->Global(area.left(), area.top()), area.size()};
}

QAccessible::State TLinePart::state() const
{
    QAccessible::State state;
    // Only the step line can be invisible, when its number is hidden. The status line never
    // reports itself so, even between the hide and show events that Say posts.
    state.invisible = Kind == Steps && !Board->State().InfoNum.Visible;
    return state;
}

void TBoardAccessible::Say(const QString& Text, bool CellsChanged, bool StepsChanged)
{
    News = Text;
    if (CellsChanged)
        for (int c = 1; c <= CellCount; ++c)
            Post(P().Cells[c], QAccessible::NameChanged);
    if (StepsChanged) Post(P().StepLine, QAccessible::NameChanged);
    Post(P().StatusLine, QAccessible::NameChanged);
    // Qt 6.4 has no announcement, and its change events carry the object, not
    // the text: a screen reader speaks a notification as it comes into view,
    // read from the object, whatever has the focus. The focused cell says
    // nothing of it, or the words come twice as the focus comes back.
    Post(P().StatusLine, QAccessible::ObjectHide);
    Post(P().StatusLine, QAccessible::ObjectShow);
}

void TBoardAccessible::Tell(TBoardNews Kind)
{
    const TMainForm::TState s = State();
    const TCells cells = s.Board.Values();
    switch (Kind) {
    case TBoardNews::CursorMoved:
        if (HasFocus()) Post(P().Cells[s.CursorIndex], QAccessible::Focus);
        break;
    case TBoardNews::Focused:
        if (!HasFocus()) break;
        Post(P().Cells[s.CursorIndex], QAccessible::Focus);
        if (!s.Playing) Say(DealFirst());
        break;
    case TBoardNews::NoDealYet: Say(DealFirst()); break;
    case TBoardNews::NothingToUndo:
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Nothing to undo.")));
        break;
    case TBoardNews::Picked:
        PostPicked(s.Source);
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Picked %1."))
                .arg(TileWords(cells[s.Source])));
        break;
    case TBoardNews::Cancelled:
        PostPicked(s.Source);
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Cancelled.")));
        break;
    case TBoardNews::Refused:
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1 cannot go on %2: it %3."))
                .arg(Capitalised(TileWords(cells[s.Source])), CellPlaceWords(s.Target),
                     TakesWords(cells, s.Target)));
        break;
    case TBoardNews::Moved: Say(MovedWords(s), true, true); break;
    case TBoardNews::Undone:
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Move taken back. Step %1.")).arg(s.Steps),
            true, true);
        break;
    case TBoardNews::NewDeal:
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "New deal.")), true, true);
        break;
    case TBoardNews::SameDeal:
        Say(Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Same deal again.")), true, true);
        break;
    case TBoardNews::Solved:
        // The winning move and the win in one message: the second of two at
        // once would reach a screen reader in place of the first.
        Say(MovedWords(s) + QLatin1Char(' ') +
                Words(QT_TRANSLATE_NOOP("TBoardAccessible", "Solved in %1."))
                    .arg(StepWords(s.Steps)),
            true, true);
        break;
    case TBoardNews::HintSaid: Say(Form->HintText(), false, false); break;
    }
}

QAccessibleInterface* BoardFactory(const QString& Key, QObject* Object)
{
    // Qt asks by class name, and null leaves other classes to other factories. The static_cast
    // below relies on this test.
    if (Key != QLatin1String("TFormView")) return nullptr;
    auto* view = static_cast<TFormView*>(Object);
    auto* form = qobject_cast<TMainForm*>(view->window());
    // The parts read everything from a TMainForm, so a view in any other window gets no board
    // interface from here.
    if (!form) return nullptr;
    return new TBoardAccessible(view, form);
}

} // namespace

QString TileWords(int Value)
{
    if (!InRange(Value, 0, 66) || Value % 10 > 6)
        return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "empty"));
    return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "%1 and %2"))
        .arg(Words(PipWords[Value / 10]), Words(PipWords[Value % 10]));
}

QString CellPlaceWords(int Cell)
{
    if (Cell >= FirstReserveCell)
        return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "reserve %1")).arg(Cell - 28);
    const auto [row, place] = RowAndPlace(Cell);
    return Words(QT_TRANSLATE_NOOP("TBoardAccessible", "row %1, cell %2")).arg(row).arg(place);
}

void InstallBoardAccessible()
{
    // The static's initialiser runs once, so further calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(BoardFactory);
        return true;
    }();
    (void)installed;
}

namespace {
TBoardAccessible* BoardOf(TMainForm& Form)
{
    if (!Form.View) return nullptr;
    return dynamic_cast<TBoardAccessible*>(QAccessible::queryAccessibleInterface(Form.View));
}
} // namespace

void TellBoardNow(TMainForm& Form, TBoardNews News)
{
    if (TBoardAccessible* board = BoardOf(Form)) board->Tell(News);
}

void SayOnBoardNow(TMainForm& Form, const QString& Words)
{
    if (TBoardAccessible* board = BoardOf(Form)) board->Say(Words);
}
