#pragma once

#include "Hint.h"
#include "Layout.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class QWidget;
class THintSearch;

// The game as Hint sees it: the position it is asked about, and the player's
// hand, which a hint moves as the player would.
class THintGame {
  public:
    // A game is under way: Hint has a position to look at.
    virtual bool HintPlaying() const = 0;
    virtual TCells HintPosition() const = 0;
    virtual TCells HintDeal() const = 0;
    // Takes the tile of Move in hand and puts the cursor on its target cell.
    virtual void TakeHintedMove(const TMove& Move) = 0;
    // Shows what Hint says of the position (empty: nothing).
    virtual void ShowHintSaying(const QString& Text) = 0;

  protected:
    ~THintGame() = default;
};

// Game > Hint: looks for the position on the board, says what it found, and
// keeps what it learnt of the game's deal for the next hint.
class THintAdvisor : public QObject {
    Q_OBJECT
  public:
    // BusyView shows the busy pointer while a search takes longer than a moment.
    THintAdvisor(THintGame& Game, QWidget& BusyView, QObject* Parent = nullptr);

    // The player asks about the position on the board.
    void Ask();
    // Ends the search and the saying of a hint: the position has moved on.
    void Forget();
    // What Hint says of the position on the board; empty from the next move,
    // pick or deal on.
    QString Saying() const { return Said; }

  private:
    THintGame& Game;
    QWidget& BusyView;
    THintSearch* Search = nullptr;
    QTimer Busy;
    QString Said;
    TCells KnownDeal{};
    TDealKnown DealKnown = TDealKnown::Nothing;
    // The last win found, from the position it starts at: a hint from a
    // position along it needs no search.
    TCells LineStart{};
    std::vector<TMove> Line;

    void Show(const TCells& Position, const THint& Answer);
    void Say(const QString& Text);
};
