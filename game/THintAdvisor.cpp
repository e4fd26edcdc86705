#include "THintAdvisor.h"

#include "THintSearch.h"

#include <QWidget>

namespace {

// A search that takes longer than this shows the busy pointer.
constexpr int BusyAfterMs = 150;

QString WinSaying(int Steps)
{
    if (Steps == 1) return THintAdvisor::tr("A win takes 1 more step.");
    return THintAdvisor::tr("A win takes %1 more steps.").arg(Steps);
}

} // namespace

THintAdvisor::THintAdvisor(THintGame& AGame, QWidget& ABusyView, QObject* Parent)
    : QObject(Parent), Game(AGame), BusyView(ABusyView), Search(new THintSearch(this))
{
    connect(Search, &THintSearch::Answered, this,
            [this](const TCells& Position, const THint& Answer, bool UndoWins) {
                StopBusy();
                // Every move, pick and deal ends the search; this is the last guard.
                if (!Game.HintPlaying() || Position != Game.HintPosition()) return;
                Learn(Position, Game.HintDeal(), Answer);
                Show(Answer, UndoWins);
            });
    connect(Search, &THintSearch::Prepared, this,
            [this](const TCells& Position, const TCells& Deal, const THint& Answer) {
                // At a low priority on a busy machine, the clock may run out where the
                // player's own search would not: that is asked again.
                if (Answer.Kind != THint::TKind::NotInTime) Learn(Position, Deal, Answer);
            });
    connect(Search, &THintSearch::Failed, this, [this](const TCells& Position) {
        StopBusy();
        if (Game.HintPlaying() && Position == Game.HintPosition())
            Say(tr("No hint: not enough memory."));
    });
    Busy.setSingleShot(true);
    Busy.setInterval(BusyAfterMs);
    connect(&Busy, &QTimer::timeout, this, [this] {
        if (Search->Running()) BusyView.setCursor(Qt::BusyCursor);
    });
}

void THintAdvisor::KnowDeal(const TCells& Deal)
{
    if (Deal == KnownDeal) return;
    KnownDeal = Deal;
    DealKnown = TDealKnown::Nothing;
    StartAnswer.reset();
}

std::optional<THint> THintAdvisor::AlongLine(const TCells& Position) const
{
    // Along the last win found, the rest of it is a shortest win too.
    TCells cells = LineStart;
    for (std::size_t n = 0; n < Line.size(); ++n) {
        if (cells == Position) {
            THint hint;
            hint.Kind = THint::TKind::Win;
            hint.Moves.assign(Line.begin() + static_cast<std::ptrdiff_t>(n), Line.end());
            hint.Steps = static_cast<int>(hint.Moves.size());
            hint.First = hint.Moves.front();
            hint.Deal = TDealKnown::Winnable;
            return hint;
        }
        std::swap(cells[Line[n].Source], cells[Line[n].Target]);
    }
    return std::nullopt;
}

void THintAdvisor::Ask()
{
    if (!Game.HintPlaying() || Search->Running()) return;
    Undisturbed = true;
    const TCells position = Game.HintPosition();
    const TCells deal = Game.HintDeal();
    KnowDeal(deal);
    if (const std::optional<THint> known = AlongLine(position)) return Show(*known, false);
    if (position == deal && StartAnswer) return Show(*StartAnswer, false);
    // Whether Undo helps where no win is left: known along the last win, or asked too.
    std::optional<TCells> before = Game.HintBeforeUndo();
    if (before && AlongLine(*before)) before.reset();
    Search->Start(position, deal, DealKnown, before);
    Busy.start();
}

void THintAdvisor::Prepare()
{
    if (!Game.HintPlaying()) return;
    const TCells deal = Game.HintDeal();
    KnowDeal(deal);
    if (!StartAnswer && Game.HintPosition() == deal) Search->Prepare(deal, deal);
}

void THintAdvisor::Learn(const TCells& Position, const TCells& Deal, const THint& Answer)
{
    if (Deal != KnownDeal) return;
    if (Answer.Deal != TDealKnown::Nothing) DealKnown = Answer.Deal;
    if (Position == Deal) StartAnswer = Answer;
    if (Answer.Kind == THint::TKind::Win) {
        LineStart = Position;
        Line = Answer.Moves;
    }
}

void THintAdvisor::Show(const THint& Answer, bool UndoWins)
{
    StopBusy();
    switch (Answer.Kind) {
    case THint::TKind::Win:
        // A key pressed while the hint looked leaves the player's hand as it is.
        if (Undisturbed) Game.TakeHintedMove(Answer.First);
        Say(WinSaying(Answer.Steps));
        break;
    case THint::TKind::NoWinHere: {
        // Undo takes back one move: it helps only where the position before it can be won.
        const std::optional<TCells> before = Game.HintBeforeUndo();
        const bool undoHelps = before && (UndoWins || AlongLine(*before));
        Say(undoHelps ? tr("No win is possible from here. Undo or Again starts over.")
                      : tr("No win is possible from here. Again starts over."));
        break;
    }
    case THint::TKind::DeadDeal: Say(tr("This deal cannot be won. New deals another.")); break;
    case THint::TKind::NotInTime: Say(tr("No hint found in time.")); break;
    }
}

void THintAdvisor::KeyPressed()
{
    if (Search->Running()) Undisturbed = false;
}

void THintAdvisor::Say(const QString& Text)
{
    if (Text == Said) return;
    Said = Text;
    Game.ShowHintSaying(Text);
}

void THintAdvisor::StopBusy()
{
    Busy.stop();
    BusyView.unsetCursor();
}

void THintAdvisor::Forget()
{
    if (Search->Running()) StopBusy();
    Search->Cancel();
    Say(QString());
}
