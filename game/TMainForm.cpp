#include "TMainForm.h"

#include "GameSettings.h"
#include "HelpCommands.h"
#include "Pictures.h"
#include "TAboutBox.h"
#include "TBoardAccessible.h"
#include "TDesktopServices.h"
#include "TFormView.h"
#include "TPlacement.h"
#include "TStatisticsBox.h"
#include "TTopTenBox.h"
#include "VirtualKeys.h"
#include "WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <system_error>

namespace {

TFont StepFont(TColor Color)
{
    TFont font;
    font.Name = QStringLiteral("Times New Roman");
    font.Height = 20;
    font.Bold = true;
    font.Italic = true;
    font.Color = Color;
    return font;
}

} // namespace

TMainForm::TMainForm(TDesktopServices& ADesktop, QWidget* Parent)
    : QMainWindow(Parent), Desktop(ADesktop), Canvas(MaxOuterSize, clGreen)
{
    Desktop.StartupPhase("application object, title, icon");
    try {
        FontList = std::async(std::launch::async, [] { QFontDatabase::families(); });
    } catch (const std::system_error&) {
        // No thread to spare: the first text drawn reads the list itself.
    }
    setWindowTitle(QStringLiteral("Pipstack"));
    setWindowIcon(WindowIcon());
    InstallBoardAccessible();
    View = new TFormView(Canvas, Desktop, *this, this);
    setCentralWidget(View);
    // Every cell alike at a fractional scale: the board's pitch in whole device pixels.
    View->Lattice = QSize(90, RowPitch);

    CreateMenus();
    Desktop.StartupPhase("main window and menus");

    // The step display's text label; FormCreate places the number and the shadows beside it.
    Infotxt.Left = 10;
    Infotxt.Top = 294;
    Infotxt.Height = 23;
    Infotxt.Font = StepFont(clLime);
    Infotxt.Caption = QStringLiteral("Steps:");
    InfoShadowTxt.Font = StepFont(clBlack);
    InfoShadowTxt.Caption = QStringLiteral("Steps:");
    InfoNum.Font = StepFont(clLime);
    InfoNum.Caption = QStringLiteral("0");
    InfoShadowNum.Font = StepFont(clBlack);
    InfoShadowNum.Caption = QStringLiteral("0");

    FlashTimer.setInterval(20);
    FlashTimer.setTimerType(Qt::PreciseTimer);
    connect(&FlashTimer, &QTimer::timeout, this, [this] { FlashTimerTimer(); });
    BurstTimer.setInterval(40);
    BurstTimer.setTimerType(Qt::PreciseTimer);
    connect(&BurstTimer, &QTimer::timeout, this, [this] { BurstTimerTimer(); });

    Placement = new TPlacement(this, MinOuterSize, MaxOuterSize, QRect(198, 109, 435, 300));
    Advisor = new THintAdvisor(*this, *View, this);
    FormCreate();
    Desktop.StartupPhase("step display, FormCreate");
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateMenus()
{
    Game = menuBar()->addMenu(tr("&Game", "menu bar"));
    NewGame = Game->addAction(tr("&New", "Game menu"), this, [this] { NewGameClick(); });
    DealByNumber = Game->addAction(tr("&Deal by number...", "Game menu"), this,
                                   [this] { DealByNumberClick(); });
    Again = Game->addAction(tr("&Again", "Game menu"), this, [this] { AgainClick(); });
    Undo = Game->addAction(tr("&Undo", "Game menu"), this, [this] { UndoClick(); });
    // The H is only text, as Index's F1 is: the key handler answers the key.
    Hint = Game->addAction(tr("&Hint      H", "Game menu"), this, [this] { HintClick(); });
    Hint->setEnabled(false);
    TopTen = Game->addAction(tr("&Records...", "Game menu"), this, [this] { TopTenClick(); });
    Statistics =
        Game->addAction(tr("&Statistics...", "Game menu"), this, [this] { StatisticsClick(); });
    Game->addSeparator();
    WinnableOnly = Game->addAction(tr("&Winnable deals only", "Game menu"));
    WinnableOnly->setCheckable(true);
    connect(WinnableOnly, &QAction::triggered, this, [this](bool On) { WinnableOnlyClick(On); });
    // The setting is read when the menu first opens, not at start-up.
    connect(Game, &QMenu::aboutToShow, this,
            [this] { WinnableOnly->setChecked(WinnableDealsOnly()); });
    Game->addSeparator();
    ExitGame = Game->addAction(tr("E&xit", "Game menu"), this, [this] { ExitGameClick(); });

    Help = menuBar()->addMenu(tr("&Help", "menu bar"));
    Index = Help->addAction(tr("&Index      F1", "Help menu"), this, [this] { IndexClick(); });
    Howtoplay =
        Help->addAction(tr("&How to play", "Help menu"), this, [this] { HowtoplayClick(); });
    Rules = Help->addAction(tr("&Rules", "Help menu"), this, [this] { RulesClick(); });
    Commands = Help->addAction(tr("&Commands", "Help menu"), this, [this] { CommandsClick(); });
    Help->addSeparator();
    About = Help->addAction(tr("&About...", "Help menu"), this, [this] { AboutClick(); });
}

void TMainForm::FormCreate()
{
    InfoShadowTxt.Height = Infotxt.Height;
    InfoShadowTxt.Top = Infotxt.Top + 1;
    InfoShadowTxt.Left = Infotxt.Left - 1;
    InfoNum.Height = Infotxt.Height;
    InfoNum.Left = Infotxt.Left + 50;
    InfoNum.Top = Infotxt.Top;
    InfoShadowNum.Height = InfoNum.Height;
    InfoShadowNum.Top = InfoNum.Top + 1;
    InfoShadowNum.Left = InfoNum.Left - 1;
    // The pointer needs no showing: Qt shows it over every window from the start.
    Again->setEnabled(false);
    Undo->setEnabled(false);
    CursorIndex = 1;
    Frame.Init(&Canvas);
    CursorMark.Init(&Canvas, &Frame);
    Frame.Over(&CursorMark);
    Board.Init(&Canvas);
    Board.Reset();
    Frame.Place(Board.Cells[1].GetX(), Board.Cells[1].GetY());
    CursorMark.Place(Board.Cells[1].GetX(), Board.Cells[1].GetY());
    Playing = false;
    FirstClick = true;
    Steps = 0;
    Board.ShowAll();
}

void TMainForm::ShowMaximisedAtStart()
{
    // The game takes the keyboard as it opens, also where no window manager hands it over.
    Placement->ShowAtStart([this] {
        activateWindow();
        View->setFocus();
        Desktop.StartupPhase("shown (native window, map request)");
    });
}

void TMainForm::OnMouseMove()
{
    HideCursorMark();
}

void TMainForm::OnMouseDown(const QMouseEvent& Event)
{
    HideCursorMark();
    const QPoint at = Event.position().toPoint();
    FormMouseDown(Event.button(), Event.modifiers(), at.x(), at.y());
}

void TMainForm::HideCursorMark()
{
    // Where the mark is never shown, it never paints either.
    if (CursorMark.IsVisible()) CursorMark.Hide();
}

void TMainForm::FormPaint()
{
    // The cells and the frame paint with a one-pixel pen; a repaint during the
    // flash must not draw them with its wide one, nor leave it narrow.
    const TCanvasState kept(Canvas);
    Canvas.Pen.Width = 1;
    Canvas.Brush.Color = clGreen;
    Canvas.Brush.Style = TBrushStyle::Solid;
    Canvas.FillRect(0, 0, Canvas.Size().width(), Canvas.Size().height());
    Frame.Draw();
    if (CursorMark.IsVisible()) CursorMark.Draw();
    Board.DrawAll();
    ShowSteps();
    PaintLabels();
    Desktop.StartupPhase("first FormPaint");
}

std::array<TLabel*, 4> TMainForm::Labels()
{
    return {&InfoShadowTxt, &Infotxt, &InfoShadowNum, &InfoNum};
}

void TMainForm::PaintLabels()
{
    for (TLabel* label : Labels())
        label->Paint(Canvas);
}

void TMainForm::RepaintLabels(const QRect& Area)
{
    // What the window would repaint under a changed transparent label:
    // background, then every label in stacking order. No cell reaches this area.
    const QRect area = Area.adjusted(-2, 0, 4, 0);
    const TCanvasState kept(Canvas);
    Canvas.Brush.Color = clGreen;
    Canvas.Brush.Style = TBrushStyle::Solid;
    Canvas.FillRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    Canvas.TextClip = area;
    PaintLabels();
}

void TMainForm::SetCaption(TLabel& Label, const QString& Caption)
{
    // Setting the text a label already shows must not repaint, or repainting would never settle.
    if (Label.Caption == Caption) return;
    const QRect before = Label.BoundsRect();
    Label.Caption = Caption;
    if (Label.Visible) RepaintLabels(before.united(Label.BoundsRect()));
}

void TMainForm::SetLabelVisible(TLabel& Label, bool Visible)
{
    if (Label.Visible == Visible) return;
    Label.Visible = Visible;
    RepaintLabels(Label.BoundsRect());
}

void TMainForm::HintClick()
{
    History.HintAsked();
    Advisor->Ask();
}

void TMainForm::ShowHintSaying(const QString& Text)
{
    // The title bar is the window system's, outside the designed picture, and
    // is drawn readable at any scale of the board.
    setWindowTitle(Text.isEmpty() ? QStringLiteral("Pipstack")
                                  : QStringLiteral("Pipstack - %1").arg(Text));
    if (!Text.isEmpty()) TellBoard(*this, TBoardNews::HintSaid);
    emit HintSaid(Text);
}

void TMainForm::TopTenClick()
{
    ShowRecords(Desktop, this);
}

void TMainForm::StatisticsClick()
{
    ShowStatistics(History.File(), History.Trouble(), this);
}

void TMainForm::WinnableOnlyClick(bool Checked)
{
    SetWinnableDealsOnly(Checked);
}

void TMainForm::ExitGameClick()
{
    close();
}

void TMainForm::IndexClick()
{
    HelpContents(Desktop, this);
}
void TMainForm::HowtoplayClick()
{
    HelpTopic(Desktop, this, HowToPlayHelpContext);
}
void TMainForm::RulesClick()
{
    HelpTopic(Desktop, this, RulesHelpContext);
}
void TMainForm::CommandsClick()
{
    HelpTopic(Desktop, this, CommandsHelpContext);
}
void TMainForm::AboutClick()
{
    ShowAbout(Desktop, this);
}

QSize TMainForm::OuterSize() const
{
    return OuterRect().size();
}

QRect TMainForm::OuterRect() const
{
    return Placement->Outer();
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
    // The victory sequence still runs on this window's stack: close when it returns.
    if (InVictory()) {
        CloseHeld = true;
        Event->ignore();
        return;
    }
    QMainWindow::closeEvent(Event);
    History.Left();
    emit Closed();
}
