#include "TTopTenBox.h"

#include "ErrorBox.h"
#include "GameResult.h"
#include "Pictures.h"
#include "PlayerName.h"
#include "ShowModal.h"
#include "StartupPhase.h"
#include "TTopTenAccessible.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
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

int RowY(int Rank)
{
    return 20 * Rank + 40;
}

} // namespace

// At most 13 characters can be typed, but the prompt set from the program is
// longer and stays whole until the player changes it. As in a Windows edit
// box, a longer text may only get shorter, and what is typed or pasted is
// cut to fit; the cut never splits a character of two UTF-16 units. The
// limit is kept here rather than as the line edit's maximum length, since
// changing that resets the text, the caret and the undo history.
class TNameLimit : public QValidator {
  public:
    explicit TNameLimit(QLineEdit* Edit) : QValidator(Edit), Edit(Edit)
    {
        connect(Edit, &QLineEdit::cursorPositionChanged, this, &TNameLimit::Remember);
        connect(Edit, &QLineEdit::selectionChanged, this, &TNameLimit::Remember);
    }

    State validate(QString& Input, int& Pos) const override
    {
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

TTopTenBox::TTopTenBox(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Canvas(ClientSize, FormColor)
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
    Name->setPalette(palette);
    Name->installEventFilter(this);

    CloseButton = new QLabel(this);
    const QPixmap picture = ClosePicture();
    CloseButton->setPixmap(picture);
    CloseButton->setGeometry(88, 283, picture.width(), picture.height());
    CloseButton->setCursor(Qt::PointingHandCursor);
    CloseButton->installEventFilter(this);

    RunHandler(Parent, [this] { FormCreate(); });
    FormPaint();
}

void TTopTenBox::FormCreate()
{
    Name->hide();
    Name->setEnabled(false);
    PlayerList.Load();
    if (!GameWon) return;
    NewRank = PlayerList.RankOf(LastScore);
    if (NewRank == 0) return;
    SetNameText(Prompt);
    Name->move(34, RowY(NewRank));
    Name->setAccessibleName(QStringLiteral("Your name, rank %1").arg(NewRank));
    Name->show();
    Name->setEnabled(true);
    NewName = DefaultPlayer.Name;
    PlayerList.Insert(NewName, LastScore);
}

void TTopTenBox::FormPaint()
{
    Canvas.Brush = {FormColor, TBrushStyle::Solid};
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
    NewRank = PlayerList.SaveResult(NewName, PlayerList.Player(NewRank).Score);
    Name->hide();
    Name->setEnabled(false);
    FormPaint();
}

void TTopTenBox::CloseButtonClick()
{
    close();
}

void TTopTenBox::SetNameText(const QString& Text)
{
    NameLimit->Allow(Text);
    Name->setText(Text);
}

void TTopTenBox::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    painter.drawImage(Event->rect(), Canvas.Image(), Event->rect());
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

void TTopTenBox::showEvent(QShowEvent* Event)
{
    // Centred on the screen, not on the window that opened it.
    if (!Event->spontaneous() && screen())
        move(screen()->availableGeometry().center() - rect().center());
    QDialog::showEvent(Event);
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
            if (!typed.isNull()) RunHandler(this, [&] { NameKeyPress(typed); });
            return enter;
        }
    }
    if (Watched == CloseButton && Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton &&
            CloseButton->rect().contains(mouse->position().toPoint()))
            RunHandler(this, [this] { CloseButtonClick(); });
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void ShowRecords(QWidget* Owner)
{
    // Destroyed when the showing ends, however it ends.
    const std::unique_ptr<TTopTenBox> box = std::make_unique<TTopTenBox>(Owner);
    // Modal to the game's window only: the help viewer stays usable.
    box->setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    ShowModal(*box, Owner);
}

void LoadRecordsAtStartUp(QWidget* Owner)
{
    // No game has been won yet, so the creation step amounts to the load.
    TPlayerList list;
    RunHandler(Owner, [&] { list.Load(); });
    StartupPhase("records loaded (the hidden records dialog)");
}
