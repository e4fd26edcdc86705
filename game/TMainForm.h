#pragma once

// One class over four files, as the game runs in one window: the window and its
// menus (TMainForm.cpp), the game flow (GameFlow.cpp), the keyboard (Keyboard.cpp)
// and the victory sequence (Victory.cpp). The hint is THintAdvisor's.

#include "TBoard.h"
#include "TCanvas.h"
#include "TCursorMark.h"
#include "TFormView.h"
#include "THintAdvisor.h"
#include "TImageList.h"
#include "TLabel.h"
#include "TPlayerHistory.h"
#include "TSelectFrame.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <future>
#include <optional>

class QAction;
class QMenu;
class TDesktopServices;
class TPlacement;

// The one main window: owns the playing field and runs the game in it.
class TMainForm : public QMainWindow, private TFormEvents, private THintGame {
    Q_OBJECT
  public:
    // Outer size limits, frame included, in every window state.
    static constexpr QSize MinOuterSize{350, 240};
    static constexpr QSize MaxOuterSize{650, 440};

    // The desktop's services are the game's only way to the world around it.
    explicit TMainForm(TDesktopServices& Desktop, QWidget* Parent = nullptr);
    ~TMainForm() override;

    // Starts maximised: at the top-left of the screen with the largest size.
    void ShowMaximisedAtStart();

    // The game state as it stands, read-only: tests look, players act.
    struct TState {
        bool Playing;
        int Steps;
        bool FirstClick;
        int Source;
        int Target;
        int UndoSource;
        int UndoTarget;
        const TBoard& Board;
        const TSelectFrame& Frame;
        int CursorIndex;
        int Tick;
        // The window's picture and the step display, as the player sees them.
        const TCanvas& Canvas;
        const TLabel& InfoShadowTxt;
        const TLabel& Infotxt;
        const TLabel& InfoShadowNum;
        const TLabel& InfoNum;
        const QTimer& FlashTimer;
        const QTimer& BurstTimer;
    };
    TState State() const;
    // Starts a game from the given deal, as Again does with the recorded one.
    void PlayDeal(const TCells& Cells);

    // The burst pictures, read at the first victory rather than at start-up.
    const TImageList& BurstImage();

    // The client area: clicks, keys and repaints reach the game through it, so
    // tests and benchmarks aim their input here as the window system does.
    TFormView* View = nullptr;

    // The points of the victory outline follow the window's outer size.
    QSize OuterSize() const;
    QRect OuterRect() const;
    bool InVictory() const { return VictoryDepth > 0; }

    // What Hint says of the position on the board; empty from the next move,
    // pick or deal on.
    QString HintText() const { return Advisor->Saying(); }

  signals:
    // The window has closed: the program ends.
    void Closed();
    // Hint has said Text of the position on the board (empty: said nothing).
    void HintSaid(const QString& Text);
    // The victory's pictures have been let go, once the burst has ended.
    void PicturesFreed();

  protected:
    void closeEvent(QCloseEvent* Event) override;

  private:
    TDesktopServices& Desktop;

    // Menu items.
    QMenu* Game = nullptr;
    QAction* NewGame = nullptr;
    QAction* DealByNumber = nullptr;
    QAction* Again = nullptr;
    QAction* Undo = nullptr;
    QAction* Hint = nullptr;
    QAction* TopTen = nullptr;
    QAction* Statistics = nullptr;
    QAction* WinnableOnly = nullptr;
    QAction* ExitGame = nullptr;
    QMenu* Help = nullptr;
    QAction* Index = nullptr;
    QAction* Howtoplay = nullptr;
    QAction* Rules = nullptr;
    QAction* Commands = nullptr;
    QAction* About = nullptr;

    // Window events.
    void FormCreate();
    void FormPaint();
    void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Every key of the client area, F1 and H too.
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // The keys of the Game menu's commands and the board, off while the menu is.
    void GameKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // As the client area hands them on.
    void OnPaint() override { FormPaint(); }
    void OnMouseMove() override;
    void OnMouseDown(const QMouseEvent& Event) override;
    void OnKeyDown(const QKeyEvent& Event) override;

    // Menu commands.
    void NewGameClick();
    void DealByNumberClick();
    void AgainClick();
    void UndoClick();
    void HintClick();
    void TopTenClick();
    void StatisticsClick();
    void WinnableOnlyClick(bool Checked);
    void ExitGameClick();
    void IndexClick();
    void HowtoplayClick();
    void RulesClick();
    void CommandsClick();
    void AboutClick();

    // Game flow.
    void StartNewGame();
    // Deals the deal of Number, as New deals one of the clock's.
    void DealNumber(std::uint64_t Number);
    void StartGame();
    void ShowSteps();
    void TryMove();
    void Victory();
    void FlashTimerTimer();
    void BurstTimerTimer();

    // The window's picture, pixel for pixel what the screen shows.
    TCanvas Canvas;

    // Step display, in stacking order (the first lies at the bottom).
    TLabel InfoShadowTxt;
    TLabel Infotxt;
    TLabel InfoShadowNum;
    TLabel InfoNum;

    QTimer FlashTimer;
    QTimer BurstTimer;

    // Game state.
    bool Playing = false;
    int Steps = 0;
    bool FirstClick = false;
    int Source = 0;
    int Target = 0;
    int UndoSource = 0;
    int UndoTarget = 0;
    TBoard Board;
    TSelectFrame Frame;
    // Shows the keyboard cursor where moving the pointer does not show on screen.
    TCursorMark CursorMark;
    int CursorIndex = 0;
    int Tick = 0;
    int BurstX = 0;
    int BurstY = 0;

    THintAdvisor* Advisor = nullptr;
    bool HintPlaying() const override { return Playing; }
    TCells HintPosition() const override { return Board.Values(); }
    TCells HintDeal() const override { return Board.Deal; }
    std::optional<TCells> HintBeforeUndo() const override;
    void TakeHintedMove(const TMove& Move) override;
    void ShowHintSaying(const QString& Text) override;
    // Ends the search and the saying of a hint: the position has moved on.
    void ForgetHint() { Advisor->Forget(); }
    // The pointer, or where it cannot go, the mark, shows cell CursorIndex.
    void ShowCursorCell();

    // A single burst step or form paint is reachable by no player operation
    // alone; the benchmark times each of them directly.
    friend struct TMainFormBench;

    void CreateMenus();
    void HideCursorMark();
    void SetCaption(TLabel& Label, const QString& Caption);
    void SetLabelVisible(TLabel& Label, bool Visible);
    void RepaintLabels(const QRect& Area);
    void PaintLabels();
    std::array<TLabel*, 4> Labels();
    void WaitWhileActive(const QTimer& Timer);

    // The system's font list, read on a thread of its own while the window is
    // built: the first frame's menu bar and step display wait for it otherwise.
    std::future<void> FontList;
    std::optional<TImageList> BurstPictures;
    TPlacement* Placement = nullptr;
    // The player's own figures over every game, and the one setting they keep.
    TPlayerHistory History;
    int VictoryDepth = 0;
    bool CloseHeld = false;
};
