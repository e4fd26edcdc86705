#include "TTopTenBox.h"

#include "CloseRequest.h"
#include "DialogPlace.h"
#include "EInOutError.h"
#include "ErrorBox.h"
#include "GameResult.h"
#include "Pictures.h"
#include "PlayerName.h"
#include "ShowModal.h"
#include "TDesktopServices.h"
#include "TTopTenAccessible.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QValidator>

#include <memory>

int NewRank = 0;
std::string NewName;

namespace {

struct TTitleLetter {
    int X;
    int Y;
    TColor Color;
    char Letter;
};

constexpr TTitleLetter TitleLetters[] = {
    {35, 4, clWhite, 'T'}, {65, 4, clYellow, 'o'}, {95, 4, clLime, 'p'},
    {140, 4, clRed, 'T'},  {170, 4, clAqua, 'e'},  {200, 4, clFuchsia, 'n'},
};

constexpr TColor FormColor = clNavy;
const QString Prompt = QStringLiteral("Enter your name");

// Character heights in pixels of the point sizes at 96 dots per inch.
constexpr int TitleHeight = 35; // 26 points
constexpr int RowHeight = 16;   // 12 points

// How far italic letters lean out of their cell on the left, where the
// spaces that wipe a row do not reach.
constexpr int ItalicLean = 2;

constexpr int NameLength = 13;

constexpr int RowPitch = 20;

int RowY(int Rank)
{
    return RowPitch * Rank + 40;
}

// While the records file's lock is waited for, the windows go on drawing
// and answering the window system; what the player types meanwhile waits.
void WaitAnswering(int Milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// At most 13 characters can be typed, but the prompt set from the program is
// longer and stays whole until the player changes it. As in a Windows edit
// box, a longer text may only get shorter, and what is typed or pasted is
// cut to fit; the cut never splits a character of two UTF-16 units. The
// limit is kept here rather than as the line edit's maximum length, since
// changing that resets the text, the caret and the undo history. Characters
// the file cannot keep are left out as they come in, so that the box shows
// exactly the name that Enter stores.
class TNameLimit : public QValidator {
  public:
    explicit TNameLimit(QLineEdit* AEdit) : QValidator(AEdit), Edit(AEdit)
    {
        connect(Edit, &QLineEdit::cursorPositionChanged, this, &TNameLimit::Remember);
        connect(Edit, &QLineEdit::selectionChanged, this, &TNameLimit::Remember);
    }

    State validate(QString& Input, int& Pos) const override
    {
        LeaveOutOfName(Input, Pos);
        if (Input.size() <= NameLength || Input.size() < Last.size() || Input == Last ||
            Input == Allowed) {
            Last = Input;
            return Acceptable;
        }
        // An insertion over the selection, or at the caret, of the moment before.
        const qsizetype kept = From + (Last.size() - To);
        const qsizetype inserted = Input.size() - kept;
        if (To > Last.size() || inserted < 0 || Pos != From + inserted ||
            QStringView(Input).left(From) != QStringView(Last).left(From) ||
            QStringView(Input).mid(Pos) != QStringView(Last).mid(To))
            return Invalid;
        qsizetype room = NameLength - kept;
        if (room > 0 && Input.at(From + room - 1).isHighSurrogate()) --room;
        if (room <= 0) return Invalid;
        Input = Input.left(From + room) + Input.mid(Pos);
        Pos = int(From + room);
        Last = Input;
        return Acceptable;
    }

    // The text is about to be set from the program.
    void Allow(const QString& Text)
    {
        Allowed = Last = Text;
        From = To = Text.size();
    }

  private:
    static void LeaveOutOfName(QString& Input, int& Pos)
    {
        QString kept;
        int before = 0;
        for (qsizetype i = 0; i < Input.size(); ++i) {
            if (!IsLeftOutOfNames(Input.at(i)))
                kept += Input.at(i);
            else if (i < Pos)
                ++before;
        }
        if (kept.size() == Input.size()) return;
        Input = kept;
        Pos -= before;
    }

    void Remember()
    {
        From = Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition();
        To = Edit->hasSelectedText() ? Edit->selectionEnd() : From;
    }

    QLineEdit* Edit;
    QString Allowed;
    mutable QString Last;
    qsizetype From = 0;
    qsizetype To = 0;
};

TTopTenBox::TTopTenBox(TDesktopServices& ADesktop, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Canvas(ClientSize, FormColor), Desktop(ADesktop)
{
    setWindowTitle(QStringLiteral("Records"));
    InstallTopTenAccessible();
    setFixedSize(ClientSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Canvas.Font = TFont{QStringLiteral("Arial"), 11};
    Canvas.Brush.Color = FormColor;
    Canvas.Changed = [this](const QRect& Area) { update(Area); };

    Name = new QLineEdit(this);
    Name->setFixedSize(153, 24);
    Name->setToolTip(Prompt);
    NameLimit = new TNameLimit(Name);
    Name->setValidator(NameLimit);
    SetNameText(Prompt);
    Name->setFont(ToQFont(TFont{QStringLiteral("Arial"), 13}));
    QPalette palette = Name->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    Name->setPalette(palette);
    Name->installEventFilter(this);

    CloseButton = new QLabel(this);
    const QPixmap picture = ClosePicture(devicePixelRatioF());
    CloseButton->setPixmap(picture);
    CloseButton->setGeometry(QRect(QPoint(88, 283), picture.deviceIndependentSize().toSize()));
    CloseButton->setCursor(Qt::PointingHandCursor);
    CloseButton->installEventFilter(this);

    RunHandler(Desktop, Parent, [this] { FormCreate(); });
    FormPaint();
}

void TTopTenBox::FormCreate()
{
    Name->hide();
    Name->setEnabled(false);
    // A file another program keeps locked is shown as it could be read, and
    // a result still offered its place there: Enter merges it into the file
    // under the lock, once that is had.
    bool inUse = false;
    try {
        PlayerList.Load(WaitAnswering);
    } catch (const EInOutError& error) {
        if (error.ErrorCode != EInOutError::FileInUse) throw;
        inUse = true;
    }
    ReadWhole = !inUse;
    if (GameWon) {
        NewRank = PlayerList.RankOf(LastScore);
        if (NewRank != 0) {
            SetNameText(Prompt);
            Name->move(34, RowY(NewRank));
            Name->setAccessibleName(QStringLiteral("Your name, rank %1").arg(NewRank));
            Name->show();
            Name->setEnabled(true);
            NewName = DefaultPlayer.Name;
            PlayerList.Insert(NewName, LastScore);
        }
    }
    if (inUse) throw EInOutError(EInOutError::FileInUse);
}

void TTopTenBox::FormPaint()
{
    Canvas.Brush = {FormColor, TBrushStyle::Solid};
    // Smoothed letters drawn over themselves would blend twice where they
    // lean out of their cells: the title starts from the bare navy each time.
    Canvas.FillRect(0, 0, ClientSize.width(), 50);
    Canvas.Font.Name = QStringLiteral("Times New Roman");
    Canvas.Font.Height = TitleHeight;
    Canvas.Font.Bold = true;
    Canvas.Font.Italic = true;
    for (const TTitleLetter& letter : TitleLetters) {
        Canvas.Font.Color = letter.Color;
        Canvas.TextOut(letter.X, letter.Y, QString(QLatin1Char(letter.Letter)));
    }
    Canvas.Pen.Color = clWhite;
    Canvas.Pen.Width = 1;
    Canvas.MoveTo(12, 50);
    Canvas.LineTo(245, 50);
    Canvas.MoveTo(12, 270);
    Canvas.LineTo(245, 270);

    Canvas.Font.Height = RowHeight;
    Canvas.Font.Color = clWhite;
    Canvas.Brush.Color = FormColor;
    // The spaces wipe out what a row showed before, so no erasing is needed.
    const QString nameBlank(38, QLatin1Char(' '));
    const QString scoreBlank(8, QLatin1Char(' '));
    const int lineHeight = Canvas.TextExtent(nameBlank).height();
    for (int i = 1; i <= TPlayerList::PlayerCount; ++i) {
        const int y = RowY(i);
        Canvas.TextOut(12, y, QString::asprintf("%2d", i));
        Canvas.FillRect(35 - ItalicLean, y, 35, y + lineHeight);
        Canvas.TextOut(35, y, nameBlank);
        Canvas.TextOut(35, y, NameForDisplay(PlayerList.NameText(i)));
        // A name wider than its column stops where the score's begins.
        Canvas.FillRect(215, y, ClientSize.width(), y + RowPitch);
        Canvas.FillRect(215 - ItalicLean, y, 215, y + lineHeight);
        Canvas.TextOut(215, y, scoreBlank);
        Canvas.TextOut(215, y, QString::fromStdString(PlayerList.ScoreText(i)));
    }
}

void TTopTenBox::NameKeyPress(QChar Key)
{
    if (Key != QChar(13)) return;
    const std::string typed = NameForFile(Name->text());
    NewName = typed.empty() ? DefaultPlayer.Name : typed;
    PlayerList.SetName(NewRank, NewName);
    // Another game may have saved since this table was loaded: the result
    // goes into the file as it is now, and the rows show what was saved.
    // A table shown as it could be read without the lock is never saved back.
    NewRank = PlayerList.SaveResult(NewName, PlayerList.Player(NewRank).Score,
                                    ReadWhole ? NewRank : -1, WaitAnswering);
    Name->hide();
    Name->setEnabled(false);
    FormPaint();
}

QString TTopTenBox::SavedWords() const
{
    if (NewRank == 0) return QStringLiteral("Not saved: ten better results were saved meanwhile.");
    const int steps = PlayerList.Player(NewRank).Score;
    return QStringLiteral("Saved: rank %1, %2 step%3.")
        .arg(NewRank)
        .arg(steps)
        .arg(steps == 1 ? QString() : QStringLiteral("s"));
}

void TTopTenBox::CloseButtonClick()
{
    close();
}

TTopTenBox::TState TTopTenBox::State() const
{
    return {*Name, *CloseButton, PlayerList, Canvas};
}

void TTopTenBox::SetNameText(const QString& Text)
{
    NameLimit->Allow(Text);
    Name->setText(Text);
}

void TTopTenBox::paintEvent(QPaintEvent* Event)
{
    // The table is drawn at the screen's own pixels, again for a new scale.
    const double ratio = devicePixelRatioF();
    if (Canvas.ScaleX() != ratio || Canvas.ScaleY() != ratio) {
        Canvas.SetScale(ratio, ratio);
        FormPaint();
        update();
    }
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRect area = Canvas.ToDevice(Event->rect());
    painter.drawImage(area.topLeft(), Canvas.Image(), area);
}

void TTopTenBox::keyPressEvent(QKeyEvent* Event)
{
    // The dialog has no buttons: neither Enter nor Escape closes it.
    switch (Event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: Event->accept(); break;
    default: QDialog::keyPressEvent(Event);
    }
}

void TTopTenBox::setVisible(bool Visible)
{
    // Centred on the screen, not on the window that opened it; placed before
    // the native window exists, so that the place is that of the frame.
    if (Visible && !isVisible()) CentreOnScreen(*this, CloseButton->geometry());
    QDialog::setVisible(Visible);
}

bool TTopTenBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Name) {
        if (Event->type() == QEvent::FocusIn) Name->selectAll();
        if (Event->type() == QEvent::KeyPress) {
            if (!Name->isEnabled()) return true;
            const auto* key = static_cast<QKeyEvent*>(Event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const QChar typed = enter                   ? QChar(13)
                                : key->text().isEmpty() ? QChar()
                                                        : key->text().front();
            if (typed.isNull()) return enter;
            QString failure;
            const bool saved = RunHandler(Desktop, this, [&] {
                try {
                    NameKeyPress(typed);
                } catch (const std::exception& error) {
                    failure = ErrorBoxText(QString::fromUtf8(error.what()));
                    throw;
                }
            });
            if (enter) TellTopTen(*this, saved ? SavedWords() : failure);
            return enter;
        }
    }
    if (Watched == CloseButton && Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton &&
            CloseButton->rect().contains(mouse->position().toPoint()))
            RunHandler(Desktop, this, [this] { CloseButtonClick(); });
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void ShowRecords(TDesktopServices& Desktop, QWidget* Owner)
{
    // The window system's close requests are not delivered to a window a
    // modal dialog blocks: they are held here, from the load's error box on.
    const TCloseRequestWatch closeRequest(Owner);
    {
        // Destroyed when the showing ends, however it ends.
        const std::unique_ptr<TTopTenBox> box = std::make_unique<TTopTenBox>(Desktop, Owner);
        // Modal to the game's window only: the help viewer stays usable.
        box->setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
        ShowModal(*box, Owner);
    }
    if (closeRequest.Requested()) Owner->window()->close();
}

void LoadRecordsAtStartUp(TDesktopServices& Desktop, QWidget* Owner)
{
    // No game has been won yet, so the creation step amounts to the load.
    TPlayerList list;
    RunHandler(Desktop, Owner, [&] { list.Load(WaitAnswering); });
    Desktop.StartupPhase("records loaded at start-up");
}
