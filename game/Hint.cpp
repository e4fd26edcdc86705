#include "TMainForm.h"

#include "TFormView.h"
#include "THintSearch.h"

#include <QAction>

namespace {

// A search that takes longer than this shows the busy pointer.
constexpr int BusyAfterMs = 150;

QString WinSaying(int Steps)
{
    if (Steps == 1) return QStringLiteral("A win takes 1 more step.");
    return QStringLiteral("A win takes %1 more steps.").arg(Steps);
}

} // namespace

void TMainForm::CreateHint()
{
    HintSearch = new THintSearch(this);
    connect(HintSearch, &THintSearch::Answered, this,
            [this](const TCells& Position, const THint& Answer) { ShowHint(Position, Answer); });
    HintBusy.setSingleShot(true);
    HintBusy.setInterval(BusyAfterMs);
    connect(&HintBusy, &QTimer::timeout, this, [this] {
        if (HintSearch->Running()) View->setCursor(Qt::BusyCursor);
    });
}

void TMainForm::HintClick()
{
    if (!Playing || HintSearch->Running()) return;
    const TCells position = Board.Values();
    // Along the last win found, the rest of it is a shortest win too.
    TCells cells = LineStart;
    for (std::size_t n = 0; n < Line.size(); ++n) {
        if (cells == position) {
            THint hint;
            hint.Kind = THint::TKind::Win;
            hint.Moves.assign(Line.begin() + static_cast<std::ptrdiff_t>(n), Line.end());
            hint.Steps = static_cast<int>(hint.Moves.size());
            hint.First = hint.Moves.front();
            hint.Deal = TDealKnown::Winnable;
            ShowHint(position, hint);
            return;
        }
        std::swap(cells[Line[n].Source], cells[Line[n].Target]);
    }
    if (Board.Deal != KnownDeal) {
        KnownDeal = Board.Deal;
        DealKnown = TDealKnown::Nothing;
    }
    HintSearch->Start(position, Board.Deal, DealKnown);
    HintBusy.start();
}

void TMainForm::ShowHint(const TCells& Position, const THint& Answer)
{
    HintBusy.stop();
    View->unsetCursor();
    // Every move, pick and deal ends the search; this is the last guard.
    if (!Playing || Position != Board.Values()) return;
    if (Board.Deal == KnownDeal && Answer.Deal != TDealKnown::Nothing) DealKnown = Answer.Deal;
    switch (Answer.Kind) {
    case THint::TKind::Win: {
        LineStart = Position;
        Line = Answer.Moves;
        // A tile in hand is put down first, as a click on it does; then the
        // hint's tile is picked as a click picks it.
        if (!FirstClick)
            FormMouseDown(Qt::LeftButton, {}, Board.Cells[Source].GetX(),
                          Board.Cells[Source].GetY());
        const TDomino& from = Board.Cells[Answer.First.Source];
        FormMouseDown(Qt::LeftButton, {}, from.GetX(), from.GetY());
        CursorIndex = Answer.First.Target;
        ShowCursorCell();
        SayHint(WinSaying(Answer.Steps));
        break;
    }
    case THint::TKind::NoWinHere:
        SayHint(QStringLiteral("No win is possible from here. Undo or Again starts over."));
        break;
    case THint::TKind::DeadDeal:
        SayHint(QStringLiteral("This deal cannot be won. New deals another."));
        break;
    case THint::TKind::NotInTime: SayHint(QStringLiteral("No hint found in time.")); break;
    }
}

void TMainForm::SayHint(const QString& Text)
{
    if (Text == HintSaying) return;
    HintSaying = Text;
    // The title bar is the window system's, outside the designed picture, and
    // is drawn readable at any scale of the board.
    setWindowTitle(Text.isEmpty() ? QStringLiteral("Pipstack")
                                  : QStringLiteral("Pipstack - %1").arg(Text));
    emit HintSaid(Text);
}

void TMainForm::ForgetHint()
{
    if (HintSearch->Running()) {
        HintSearch->Cancel();
        HintBusy.stop();
        View->unsetCursor();
    }
    SayHint(QString());
}
