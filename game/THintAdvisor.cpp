#include "THintAdvisor.h"

#include "THintSearch.h"

#include <QWidget>

namespace {

// A search that takes longer than this shows the busy pointer.
constexpr int BusyAfterMs = 150;

QString WinSaying(int Steps)
{
    if (Steps == 1) return QStringLiteral("A win takes 1 more step.");
    return QStringLiteral("A win takes %1 more steps.").arg(Steps);
}

} // namespace

THintAdvisor::THintAdvisor(THintGame& AGame, QWidget& ABusyView, QObject* Parent)
    : QObject(Parent), Game(AGame), BusyView(ABusyView), Search(new THintSearch(this))
{
    connect(Search, &THintSearch::Answered, this,
            [this](const TCells& Position, const THint& Answer) { Show(Position, Answer); });
    connect(Search, &THintSearch::Failed, this, [this](const TCells& Position) {
        Busy.stop();
        BusyView.unsetCursor();
        if (Game.HintPlaying() && Position == Game.HintPosition())
            Say(QStringLiteral("No hint: not enough memory."));
    });
    Busy.setSingleShot(true);
    Busy.setInterval(BusyAfterMs);
    connect(&Busy, &QTimer::timeout, this, [this] {
        if (Search->Running()) BusyView.setCursor(Qt::BusyCursor);
    });
}

void THintAdvisor::Ask()
{
    if (!Game.HintPlaying() || Search->Running()) return;
    const TCells position = Game.HintPosition();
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
            Show(position, hint);
            return;
        }
        std::swap(cells[Line[n].Source], cells[Line[n].Target]);
    }
    const TCells deal = Game.HintDeal();
    if (deal != KnownDeal) {
        KnownDeal = deal;
        DealKnown = TDealKnown::Nothing;
    }
    Search->Start(position, deal, DealKnown);
    Busy.start();
}

void THintAdvisor::Show(const TCells& Position, const THint& Answer)
{
    Busy.stop();
    BusyView.unsetCursor();
    // Every move, pick and deal ends the search; this is the last guard.
    if (!Game.HintPlaying() || Position != Game.HintPosition()) return;
    if (Game.HintDeal() == KnownDeal && Answer.Deal != TDealKnown::Nothing) DealKnown = Answer.Deal;
    switch (Answer.Kind) {
    case THint::TKind::Win:
        LineStart = Position;
        Line = Answer.Moves;
        Game.TakeHintedMove(Answer.First);
        Say(WinSaying(Answer.Steps));
        break;
    case THint::TKind::NoWinHere:
        Say(QStringLiteral("No win is possible from here. Undo or Again starts over."));
        break;
    case THint::TKind::DeadDeal:
        Say(QStringLiteral("This deal cannot be won. New deals another."));
        break;
    case THint::TKind::NotInTime: Say(QStringLiteral("No hint found in time.")); break;
    }
}

void THintAdvisor::Say(const QString& Text)
{
    if (Text == Said) return;
    Said = Text;
    Game.ShowHintSaying(Text);
}

void THintAdvisor::Forget()
{
    if (Search->Running()) {
        Search->Cancel();
        Busy.stop();
        BusyView.unsetCursor();
    }
    Say(QString());
}
