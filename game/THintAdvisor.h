#pragma once

#include "Hint.h"
#include "Layout.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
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
    // The position Undo goes back to; nothing where Undo is off.
    virtual std::optional<TCells> HintBeforeUndo() const = 0;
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
    // A new deal is on the board: once the player has used Hint, its start is
    // looked at before they ask, unseen.
    void Prepare();
    // The player pressed a key: an answer still to come leaves the tile in
    // hand and the cursor where they are.
    void KeyPressed();
    // What Hint says of the position on the board; empty from the next move,
    // pick or deal on.
    QString Saying() const { return Said; }

  private:
    THintGame& Game;
    QWidget& BusyView;
    THintSearch* Search = nullptr;
    QTimer Busy;
    QString Said;
    // No key since the player asked: the answer may move their hand.
    bool Undisturbed = true;
    TCells KnownDeal{};
    TDealKnown DealKnown = TDealKnown::Nothing;
    // The answer for the start of the known deal, once found: asked once a game.
    std::optional<THint> StartAnswer;
    // The last win found, from the position it starts at: a hint from a
    // position along it needs no search.
    TCells LineStart{};
    std::vector<TMove> Line;

    void KnowDeal(const TCells& Deal);
    std::optional<THint> AlongLine(const TCells& Position) const;
    void Learn(const TCells& Position, const TCells& Deal, const THint& Answer);
    // UndoWins: the search found the position before the last move can be won.
    void Show(const THint& Answer, bool UndoWins);
    void Say(const QString& Text);
    void StopBusy();
};
