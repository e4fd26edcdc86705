#pragma once

// What the tests of the records dialog share: the desktop it is opened on,
// the rows it must show, and keys and clicks into it.
#include "RecordsFixture.h"

#include "GameResult.h"
#include "TRecordingDesktop.h"
#include "TTopTenBox.h"
#include "WindowInput.h"

#include <QLineEdit>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>
struct TRow {
    QString Name;
    QString Score;
};
using TShownRows = QList<TRow>;

inline TShownRows ShownRows(const TRows& Table)
{
    TShownRows rows;
    for (const TPlayer& p : Table)
        rows.push_back(
            p.Score < 1 ? TRow{} : TRow{QString::fromStdString(p.Name), QString::number(p.Score)});
    return rows;
}

// The area between the two white lines must show exactly these rows: the
// rank at x 12, the name at 35 and the score at 215, white on navy, and
// nothing left over from what the rows showed before. The name column ends
// where the score's italic letters may lean into it, 2 pixels before 215.
inline void CompareRows(const TCanvas& Canvas, const TShownRows& Rows, const QRect& Skip = QRect())
{
    const TFont font{QStringLiteral("Times New Roman"), 16, true, true, false, clWhite};
    TCanvas names(TTopTenBox::ClientSize, clNavy);
    TCanvas scores(TTopTenBox::ClientSize, clNavy);
    for (TCanvas* column : {&names, &scores}) {
        column->Font = font;
        column->Brush.Color = clNavy;
    }
    for (int i = 1; i <= Rows.size(); ++i) {
        const int y = 20 * i + 40;
        names.TextOut(12, y, QString::asprintf("%2d", i));
        names.TextOut(35, y, Rows[i - 1].Name);
        scores.TextOut(215, y, Rows[i - 1].Score);
    }
    for (int y = 51; y < 270; ++y)
        for (int x = 0; x < TTopTenBox::ClientSize.width(); ++x)
            if (!Skip.contains(x, y) &&
                Canvas.Pixel(x, y) != (x < 213 ? names : scores).Pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("row %1 differs first at (%2, %3)")
                                     .arg((y - 40) / 20)
                                     .arg(x)
                                     .arg(y)));
}

// The desktop of the test running now.
inline std::unique_ptr<TRecordingDesktop> Desktop;

// Each test of the dialog starts in a folder of its own, on a fresh
// recording desktop, with no game won; it ends with both gone.
class TTopTenTestState {
  public:
    void Begin()
    {
        Folder = std::make_unique<TCurrentFolder>();
        Desktop = std::make_unique<TRecordingDesktop>();
        GameWon = false;
        LastScore = 0;
        NewRank = 0;
        NewName.clear();
    }
    void End()
    {
        Desktop.reset();
        Folder.reset();
    }

    TCurrentFolder& CurrentFolder() { return *Folder; }

  private:
    std::unique_ptr<TCurrentFolder> Folder;
};

// Sets the result of the game just played and creates a dialog for it.
inline std::unique_ptr<TTopTenBox> Open(bool Won, int Score)
{
    GameWon = Won;
    LastScore = Score;
    return std::make_unique<TTopTenBox>(*Desktop, nullptr);
}

// Shown and active, so that the name box has the focus as a player would find it.
inline bool ShowActive(TTopTenBox& Box)
{
    Box.show();
    Box.activateWindow();
    return QTest::qWaitForWindowActive(&Box);
}

// Keys into the dialog: "<" is Backspace, ">" End, "^" Home, "[" Left,
// "|" Ctrl+V, anything else is typed.
inline void Press(QWidget& Window, const QString& Keys)
{
    for (const char32_t c : Keys.toUcs4()) {
        switch (c) {
        case U'<': KeyIn(Window, Qt::Key_Backspace); break;
        case U'>': KeyIn(Window, Qt::Key_End); break;
        case U'^': KeyIn(Window, Qt::Key_Home); break;
        case U'[': KeyIn(Window, Qt::Key_Left); break;
        case U'|': KeyIn(Window, Qt::Key_V, Qt::ControlModifier); break;
        default: TypeIn(Window, QString::fromUcs4(&c, 1));
        }
    }
}

// A click on the middle of the Close picture.
inline void ClickClose(TTopTenBox& Box)
{
    ClickIn(Box, QPoint(88 + 38, 283 + 8));
}

inline const QString Emoji = QString::fromUcs4(U"\U0001F600");

inline const QLineEdit& NameBox(const TTopTenBox& Box)
{
    return Box.State().Name;
}

inline bool Offered(const TTopTenBox& Box)
{
    return !NameBox(Box).isHidden() && NameBox(Box).isEnabled();
}
