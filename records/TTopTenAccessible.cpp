#include "TTopTenAccessible.h"

#include "PlayerName.h"
#include "TTopTenBox.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <array>
#include <vector>

namespace {

constexpr int Columns = 3;
constexpr int Rows = TPlayerList::PlayerCount;
// Left edges of the rank, name and steps columns and the right edge of the last.
constexpr int ColumnLeft[Columns + 1] = {12, 35, 215, 245};

const TPlayerList& PlayersOf(const TTopTenBox* Box)
{
    // State() returns a temporary struct, but its PlayerList member refers to the dialog's own
    // list, so the reference outlives the temporary and lasts as long as the dialog.
    return Box->State().PlayerList;
}

const QLabel* CloseButtonOf(const TTopTenBox* Box)
{
    return &Box->State().CloseButton;
}

// Rank counts from 1: rank 1 starts at y = 60 and rank 10 at 240. This must stay equal to RowY in
// the dialog's source, or the reported cells drift from the painted rows.
int RowTop(int Rank)
{
    return 20 * Rank + 40;
}

class TRecordsTable;

class TRecordsCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    TRecordsCell(const TRecordsTable* ATable, int ARow, int AColumn)
        : Table(ATable), Row(ARow), Column(AColumn)
    {
    }
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text Kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        return Type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return Column; }
    int rowIndex() const override { return Row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

  private:
    const TRecordsTable* Table;
    const int Row;
    const int Column;
};

class TRecordsTable final : public QAccessibleInterface, public QAccessibleTableInterface {
  public:
    TRecordsTable(QAccessibleInterface* ABox, const TTopTenBox* ADialog)
        : Box(ABox), Dialog(ADialog)
    {
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c) {
                // Cells are stored row by row, so row 2, column 1 is at index 2 * 3 + 1 = 7.
                // child, indexOfChild and cellAt rely on this order.
                auto* cell = new TRecordsCell(this, r, c);
                Cells[r * Columns + c] = cell;
                Ids.push_back(QAccessible::registerAccessibleInterface(cell));
            }
    }
    ~TRecordsTable() override
    {
        // Deleting by id also destroys the cell, so the pointers in Cells must not be deleted as
        // well.
        for (const QAccessible::Id id : Ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The rows have changed, and the name box has gone from the one it
    // covered: a screen reader reads them again.
    void TellRowsChanged()
    {
        for (QAccessibleInterface* cell : Cells) {
            QAccessibleEvent event(cell, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        QAccessible::State shown;
        shown.invisible = true;
        for (int r = 0; r < Rows; ++r) {
            QAccessibleStateChangeEvent event(Cells[r * Columns + 1], shown);
            QAccessible::updateAccessibility(&event);
        }
    }

    // The name box stands over the name of its row, which is then not seen:
    // a screen reader's review of the dialog reads the box's text in its place.
    bool Covered(int Row, int Column) const
    {
        const QLineEdit& name = Dialog->State().Name;
        const int middle = name.geometry().center().y();
        return Column == 1 && name.isVisible() && middle >= RowTop(Row + 1) &&
               middle < RowTop(Row + 2);
    }

    QString CellText(int Row, int Column) const
    {
        // Rows count from 0 here, while the player list counts ranks from 1.
        const int rank = Row + 1;
        switch (Column) {
        case 0: return QString::number(rank);
        case 1: return NameForDisplay(PlayersOf(Dialog).NameText(rank));
        default: return QString::fromStdString(PlayersOf(Dialog).ScoreText(rank));
        }
    }
    QRect CellRect(int Row, int Column) const
    {
        // Mapped on each call, so the result follows the dialog when it moves. Row 0, column 1
        // starts at (35, 60) in the dialog and is 215 - 35 = 180 wide; the extra last entry of
        // ColumnLeft gives the steps column its width of 30.
        const QPoint corner = Dialog->mapToGlobal(QPoint(ColumnLeft[Column], RowTop(Row + 1)));
        return {corner, QSize(ColumnLeft[Column + 1] - ColumnLeft[Column], 20)};
    }

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Box; }
    QAccessibleInterface* childAt(int X, int Y) const override
    {
        for (QAccessibleInterface* cell : Cells)
            if (cell->rect().contains(X, Y)) return cell;
        return nullptr;
    }
    int childCount() const override { return Rows * Columns; }
    QAccessibleInterface* child(int Index) const override
    {
        return Index >= 0 && Index < childCount() ? Cells[Index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (Cells[i] == Child) return i;
        return -1;
    }
    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name
                   ? QCoreApplication::translate("TTopTenAccessible", "The ten best results")
                   : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return CellRect(0, 0).united(CellRect(Rows - 1, Columns - 1)); }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override { return {}; }
    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        return Type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override
    {
        return Row >= 0 && Row < Rows && Column >= 0 && Column < Columns
                   ? Cells[Row * Columns + Column]
                   : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int Column) const override
    {
        static const char* const heads[Columns] = {QT_TRANSLATE_NOOP("TTopTenAccessible", "Rank"),
                                                   QT_TRANSLATE_NOOP("TTopTenAccessible", "Name"),
                                                   QT_TRANSLATE_NOOP("TTopTenAccessible", "Steps")};
        return Column >= 0 && Column < Columns
                   ? QCoreApplication::translate("TTopTenAccessible", heads[Column])
                   : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Columns; }
    int rowCount() const override { return Rows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    // Not owned: the dialog's interface deletes this table in its own destructor, so both this
    // pointer and Dialog outlast it.
    QAccessibleInterface* Box;
    const TTopTenBox* Dialog;
    std::array<TRecordsCell*, Rows * Columns> Cells{};
    std::vector<QAccessible::Id> Ids;
};

QAccessibleInterface* TRecordsCell::parent() const
{
    // Qt's interface wants a pointer to non-const, though a cell keeps its table const. The
    // definition stands here because the conversion to the base needs the complete table class.
    return const_cast<TRecordsTable*>(Table);
}

QAccessibleInterface* TRecordsCell::table() const
{
    return parent();
}

QString TRecordsCell::text(QAccessible::Text Kind) const
{
    return Kind == QAccessible::Name ? Table->CellText(Row, Column) : QString();
}

QRect TRecordsCell::rect() const
{
    return Table->CellRect(Row, Column);
}

QAccessible::State TRecordsCell::state() const
{
    QAccessible::State state;
    state.invisible = Table->Covered(Row, Column);
    return state;
}

// The name box goes once the name is stored, and the rows show what was saved.
class TNameWatch : public QObject {
  public:
    // The name box is the parent, so the watch is destroyed with it and needs no other owner.
    TNameWatch(QLineEdit* Name, TTopTenBox* ABox) : QObject(Name), Box(ABox)
    {
        Name->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* Event) override;

  private:
    TTopTenBox* Box;
};

void Press(QLabel* Label)
{
    // After the key or the bus call has had its answer: the click ends the dialog.
    QTimer::singleShot(0, Label, [Label] {
        // The dialog acts on a left-button release inside the label and needs no press before it;
        // the centre meets that test.
        const QPointF centre = QRectF(Label->rect()).center();
        QMouseEvent release(QEvent::MouseButtonRelease, centre, Label->mapToGlobal(centre),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Label, &release);
    });
}

// What the dialog said last: a screen reader speaks it as it comes into view.
class TSayingPart final : public QAccessibleInterface {
  public:
    explicit TSayingPart(QAccessibleInterface* ABar) : Bar(ABar) {}
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Bar; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? Words : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return Bar->rect(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString Words;

  private:
    QAccessibleInterface* Bar;
};

// The dialog's status bar, which holds what it said: a screen reader speaks
// a message there without naming its role.
class TStatusBarPart final : public QAccessibleInterface {
  public:
    explicit TStatusBarPart(QAccessibleInterface* ABox) : Saying(new TSayingPart(this)), Box(ABox)
    {
        SayingId = QAccessible::registerAccessibleInterface(Saying);
    }
    ~TStatusBarPart() override { QAccessible::deleteAccessibleInterface(SayingId); }
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Box; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int Index) const override { return Index == 0 ? Saying : nullptr; }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        return Child == Saying ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {Box->rect().topLeft(), QSize(0, 0)}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }

    TSayingPart* const Saying;

  private:
    QAccessibleInterface* Box;
    QAccessible::Id SayingId = 0;
};

// The dialog: the table and what it said, then its own widgets. The Close
// picture takes no focus with or without a screen reader, which presses it
// through the bus: the name box stays the one control Tab and Enter reach.
class TTopTenAccessible final : public QAccessibleWidget {
  public:
    // Qt makes this interface as the dialog opens, listener or not; the table
    // waits until something reads it.
    explicit TTopTenAccessible(TTopTenBox* Box) : QAccessibleWidget(Box, QAccessible::Dialog)
    {
        if (auto* name = Box->findChild<QLineEdit*>()) new TNameWatch(name, Box);
    }
    ~TTopTenAccessible() override
    {
        if (Table) QAccessible::deleteAccessibleInterface(TableId);
        if (Bar) QAccessible::deleteAccessibleInterface(BarId);
    }
    void TellRowsChanged()
    {
        if (Table) Table->TellRowsChanged();
    }
    void Say(const QString& Words)
    {
        SayingPart()->Words = Words;
        for (const QAccessible::Event kind :
             {QAccessible::NameChanged, QAccessible::ObjectHide, QAccessible::ObjectShow}) {
            QAccessibleEvent event(SayingPart(), kind);
            QAccessible::updateAccessibility(&event);
        }
    }

    int childCount() const override { return QAccessibleWidget::childCount() + Parts; }
    QAccessibleInterface* child(int Index) const override
    {
        if (Index == 0) return RecordsTable();
        if (Index == 1) return StatusBar();
        return QAccessibleWidget::child(Index - Parts);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        if (Child == RecordsTable()) return 0;
        if (Child == StatusBar()) return 1;
        const int index = QAccessibleWidget::indexOfChild(Child);
        return index < 0 ? -1 : index + Parts;
    }
    QAccessibleInterface* childAt(int X, int Y) const override
    {
        if (QAccessibleInterface* cell = RecordsTable()->childAt(X, Y)) return cell;
        return QAccessibleWidget::childAt(X, Y);
    }

  private:
    TRecordsTable* RecordsTable() const
    {
        if (!Table) {
            Table = new TRecordsTable(const_cast<TTopTenAccessible*>(this),
                                      static_cast<const TTopTenBox*>(widget()));
            TableId = QAccessible::registerAccessibleInterface(Table);
        }
        return Table;
    }
    TStatusBarPart* StatusBar() const
    {
        if (!Bar) {
            Bar = new TStatusBarPart(const_cast<TTopTenAccessible*>(this));
            BarId = QAccessible::registerAccessibleInterface(Bar);
        }
        return Bar;
    }
    TSayingPart* SayingPart() const { return StatusBar()->Saying; }

    static constexpr int Parts = 2;
    mutable TRecordsTable* Table = nullptr;
    mutable QAccessible::Id TableId = 0;
    mutable TStatusBarPart* Bar = nullptr;
    mutable QAccessible::Id BarId = 0;
};

bool TNameWatch::eventFilter(QObject*, QEvent* Event)
{
    // The dialog saves the result before it hides the name box, so by this event the list already
    // holds the saved rows. Announcing before the save would have old text read out.
    if (Event->type() == QEvent::Hide && QAccessible::isActive())
        if (auto* box =
                dynamic_cast<TTopTenAccessible*>(QAccessible::queryAccessibleInterface(Box)))
            box->TellRowsChanged();
    // The event is only observed, so the box still handles it.
    return false;
}

// The Close picture, which a click on it presses.
class TCloseAccessible final : public QAccessibleWidget {
  public:
    explicit TCloseAccessible(QLabel* Label) : QAccessibleWidget(Label, QAccessible::Button) {}

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? QCoreApplication::translate("TTopTenAccessible", "Close")
                                         : QString();
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& Action) override
    {
        if (Action == pressAction()) Press(static_cast<QLabel*>(widget()));
    }
};

// Qt passes a class name as the key and tries base classes in turn. Null leaves the object to
// other factories or Qt's own interfaces.
QAccessibleInterface* TopTenFactory(const QString& Key, QObject* Object)
{
    if (Key == QLatin1String("TTopTenBox"))
        return new TTopTenAccessible(static_cast<TTopTenBox*>(Object));
    if (Key == QLatin1String("QLabel")) {
        auto* label = static_cast<QLabel*>(Object);
        // Every label in the program can come through here. One with no parent, or with a parent
        // other than this dialog, gives null and keeps its usual interface.
        auto* box = qobject_cast<TTopTenBox*>(label->parent());
        if (box && CloseButtonOf(box) == label) return new TCloseAccessible(label);
    }
    return nullptr;
}

} // namespace

void TellTopTenNow(TTopTenBox& Box, const QString& Words)
{
    if (auto* box = dynamic_cast<TTopTenAccessible*>(QAccessible::queryAccessibleInterface(&Box)))
        box->Say(Words);
}

void InstallTopTenAccessible()
{
    // Each dialog's constructor calls this function; the static's initialiser runs on the first
    // call alone, so later dialogs do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(TopTenFactory);
        return true;
    }();
    (void)installed;
}
