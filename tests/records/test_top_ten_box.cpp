/*
 * Tests the Records dialog, from what it paints to how it saves the name typed for a new result.
 * Most tests write a records file, create the dialog through Open, send it keys or clicks, and
 * then compare the file, the errors the desktop recorded and the pixels of the canvas. The dialog
 * and the tests share the globals GameWon, LastScore, NewRank and NewName, which init resets along
 * with the folder and the desktop. Keys need a focused name box, so tests that type call
 * ShowActive first. Several tests change the file or have its lock held elsewhere between opening
 * the dialog and pressing Enter.
 */
#include "RecordsFixture.h"

#include "GameResult.h"
#include "HelpViewer.h"
#include "TRecordingDesktop.h"
#include "TTopTenBox.h"
#include "WindowInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

namespace {

// The text one row shows beside its rank; both strings are empty for a blank entry.
struct TRow {
    QString Name;
    QString Score;
};
using TShownRows = QList<TRow>;

// An entry with a score below 1 shows neither name nor score: {"x", 0} becomes two empty strings.
// Its rank is still drawn, since CompareRows paints one for each row.
TShownRows ShownRows(const TRows& Table)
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
void CompareRows(const TCanvas& Canvas, const TShownRows& Rows, const QRect& Skip = QRect())
{
    // The expected picture is painted here with the same font instead of being stored, so the
    // comparison doesn't depend on which font the machine uses for this name. Names and scores get
    // a canvas each, so that a long name cannot run into the expected score column.
    const TFont font{QStringLiteral("Times New Roman"), 16, true, true, false, clWhite};
    TCanvas names(TTopTenBox::ClientSize, clNavy);
    TCanvas scores(TTopTenBox::ClientSize, clNavy);
    for (TCanvas* column : {&names, &scores}) {
        column->Font = font;
        column->Brush.Color = clNavy;
    }
    for (int i = 1; i <= Rows.size(); ++i) {
        // Row 1 starts at y 60 and row 10 at y 240.
        const int y = 20 * i + 40;
        names.TextOut(12, y, QString::asprintf("%2d", i));
        names.TextOut(35, y, Rows[i - 1].Name);
        scores.TextOut(215, y, Rows[i - 1].Score);
    }
    // The scan covers the full width, so stray pixels in the margins fail too. Left of x 213 the
    // names canvas counts, from there on the scores canvas. The default Skip is an empty
    // rectangle, which contains no pixel. For the message, y 65 gives (65 - 40) / 20 = row 1.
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
std::unique_ptr<TRecordingDesktop> Desktop;

// Sets the result of the game just played and creates a dialog for it.
std::unique_ptr<TTopTenBox> Open(bool Won, int Score)
{
    // The result has to be set before the dialog is created, because the constructor already ranks
    // it: NewRank and the name box can be checked as soon as this returns.
    GameWon = Won;
    LastScore = Score;
    return std::make_unique<TTopTenBox>(*Desktop, nullptr);
}

// Shown and active, so that the name box has the focus as a player would find it.
bool ShowActive(TTopTenBox& Box)
{
    Box.show();
    Box.activateWindow();
    // The window system activates a window some time after the request, so this waits for it. It
    // returns false when the wait times out, and callers must check that before sending keys.
    return QTest::qWaitForWindowActive(&Box);
}

// Keys into the dialog: "<" is Backspace, ">" End, "^" Home, "[" Left,
// "|" Ctrl+V, anything else is typed.
void Press(QWidget& Window, const QString& Keys)
{
    // Taken as whole code points, so that an emoji, which is two UTF-16 units, arrives as one
    // typed character and not as two halves.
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
void ClickClose(TTopTenBox& Box)
{
    // The picture lies at (88, 283) and measures 77 by 17, so its middle is (126, 291). The
    // geometry checked in isAFixedNavyBoxTitledRecords must change together with this point.
    ClickIn(Box, QPoint(88 + 38, 283 + 8));
}

// One character to the player, but two UTF-16 units in a QString and four bytes in UTF-8. The
// length tests depend on that difference.
const QString Emoji = QString::fromUcs4(U"\U0001F600");

const QLineEdit& NameBox(const TTopTenBox& Box)
{
    return Box.State().Name;
}

// Asks isHidden instead of isVisible, because a child widget is not visible until its window is
// shown. That way the answer also holds for a dialog that has only been created.
bool Offered(const TTopTenBox& Box)
{
    return !NameBox(Box).isHidden() && NameBox(Box).isEnabled();
}

} // namespace

// Qt Test calls the private slots by itself and takes a test's rows from the slot of the same name
// ending in _data. It runs init and cleanup around each row, so every row starts with a new folder
// and a new desktop.
class TestTopTenBox : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void isAFixedNavyBoxTitledRecords();
    void paintsTheTitleTheLinesAndTheRows();
    void offersAPlaceAtTheRankTheResultTakes_data();
    void offersAPlaceAtTheRankTheResultTakes();
    void offersNoPlace_data();
    void offersNoPlace();
    void enterStoresTheNameAndSavesTheFile_data();
    void enterStoresTheNameAndSavesTheFile();
    void theNameBoxTakesAtMostThirteenCharacters_data();
    void theNameBoxTakesAtMostThirteenCharacters();
    void typingKeepsTheUndoHistory();
    void enterSavesIntoTheFileAsItIsNow();
    void enterSavesTheDialogsTableWhenTheFileCannotBeRead_data();
    void enterSavesTheDialogsTableWhenTheFileCannotBeRead();
    void aResultThatLostItsPlaceMeanwhileShowsWhy();
    void theNameBoxShowsWhatEnterStores_data();
    void theNameBoxShowsWhatEnterStores();
    void eachRowStaysWithinItsColumns_data();
    void eachRowStaysWithinItsColumns();
    void aLongNameIsCutBetweenCharacters();
    void theHelpViewerStaysUsableWhileTheDialogsAreModal_data();
    void theHelpViewerStaysUsableWhileTheDialogsAreModal();
    void keysAfterTheNameIsStoredDoNothing();
    void closingWithoutEnterLeavesTheFile();
    void neitherEnterNorEscapeCloses();
    void showRecordsShowsModallyAndDestroysTheDialog();
    void theStartUpLoadWritesAMissingFileAndReportsABadOne_data();
    void theStartUpLoadWritesAMissingFileAndReportsABadOne();
    void aBadFileIsReportedAndNoPlaceOffered();
    void anUnwritableFolderIsReportedAndTheDefaultsShown();
    void aSaveErrorKeepsTheNameBoxWithTheTypedText();
    void enterWaitsForALockHeldElsewhereWhileTheDialogAnswers();
    void aLockNotHadInTimeKeepsTheResultOffered();
    void theTableIsShownWhileItsLockIsHeldElsewhere_data();
    void theTableIsShownWhileItsLockIsHeldElsewhere();
    void aSaveWithoutAFreeDescriptorKeepsTheResultOffered();
    void aTableReadWithoutTheLockIsNeverSavedBack();

  private:
    // Kept as a member so that a test can change the folder's mode or list its entries.
    std::unique_ptr<TCurrentFolder> Folder;
};

void TestTopTenBox::init()
{
    Folder = std::make_unique<TCurrentFolder>();
    Desktop = std::make_unique<TRecordingDesktop>();
    // These globals outlive a test. Without the reset, the rank or name left by one test could
    // satisfy a check in the next.
    GameWon = false;
    LastScore = 0;
    NewRank = 0;
    NewName.clear();
}

// Runs after the test function has returned, also when a check failed in it, so the dialogs held
// in its local variables are gone before the desktop they were given.
void TestTopTenBox::cleanup()
{
    Desktop.reset();
    Folder.reset();
}

void TestTopTenBox::isAFixedNavyBoxTitledRecords()
{
    const auto box = Open(false, 0);
    QCOMPARE(box->windowTitle(), QStringLiteral("Records"));
    QCOMPARE(box->size(), QSize(257, 311));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(box->minimumSize(), box->maximumSize());
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(flags.testFlag(Qt::Dialog));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(box->State().Canvas.Pixel(0, 0), ToRgb(clNavy));
    // The last pixel of a 257 by 311 canvas, so the navy reaches the far corner.
    QCOMPARE(box->State().Canvas.Pixel(256, 310), ToRgb(clNavy));

    QCOMPARE(box->State().CloseButton.geometry(), QRect(88, 283, 77, 17));
    QCOMPARE(box->State().CloseButton.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!box->State().CloseButton.pixmap().isNull());

    // No game was won, so the name box is neither shown nor enabled, yet it already has its size,
    // prompt and font.
    QVERIFY(NameBox(*box).isHidden());
    QVERIFY(!NameBox(*box).isEnabled());
    QCOMPARE(NameBox(*box).size(), QSize(153, 24));
    QCOMPARE(NameBox(*box).toolTip(), QStringLiteral("Enter your name"));
    QCOMPARE(NameBox(*box).text(), QStringLiteral("Enter your name"));
    QCOMPARE(NameBox(*box).font().pixelSize(), 13);
}

void TestTopTenBox::paintsTheTitleTheLinesAndTheRows()
{
    // No records file has been written, so the rows are those of Defaults.
    const auto box = Open(false, 0);
    const TCanvas& canvas = box->State().Canvas;
    // Both lines cover x 12 to 244; the pixels at 11 and 245 show that they end there.
    for (const int y : {50, 270}) {
        QCOMPARE(canvas.Pixel(11, y), ToRgb(clNavy));
        for (int x = 12; x < 245; ++x)
            QCOMPARE(canvas.Pixel(x, y), ToRgb(clWhite));
        QCOMPARE(canvas.Pixel(245, y), ToRgb(clNavy));
    }

    // Each letter in its colour at its place; nothing else above the line.
    struct TLetter {
        // The left edge of the 24 pixel wide strip in which the letter is looked for.
        int X;
        TColor Color;
    };
    const TLetter letters[] = {{35, clWhite}, {65, clYellow}, {95, clLime},
                               {140, clRed},  {170, clAqua},  {200, clFuchsia}};
    QList<QRgb> colours{ToRgb(clNavy)};
    for (const TLetter& letter : letters) {
        colours << ToRgb(letter.Color);
        int count = 0;
        for (int y = 4; y < 50; ++y)
            for (int x = letter.X; x < letter.X + 24; ++x)
                count += canvas.Pixel(x, y) == ToRgb(letter.Color);
        // The exact shape depends on the font, so it is enough that more than 40 pixels of the
        // strip have the letter's own colour.
        QVERIFY2(count > 40, qPrintable(QStringLiteral("letter at x %1").arg(letter.X)));
        for (int y = 0; y < 4; ++y)
            for (int x = letter.X; x < letter.X + 24; ++x)
                QCOMPARE(canvas.Pixel(x, y), ToRgb(clNavy));
    }
    // Only navy and the six pure letter colours may occur, so a smoothed edge with a blended
    // colour fails here.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 257; ++x)
            QVERIFY(colours.contains(canvas.Pixel(x, y)));
    // The big italic letters stand 35 pixels high.
    int top = 50, bottom = 0;
    // Finds the first and last row with a red pixel of the T. If there were none, top would stay
    // 50 and bottom 0, and the height of -49 would fail the lower bound below.
    for (int y = 0; y < 50; ++y)
        for (int x = 140; x < 165; ++x)
            if (canvas.Pixel(x, y) == ToRgb(clRed)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    QVERIFY2(bottom - top + 1 >= 20 && bottom - top + 1 <= 35,
             qPrintable(QStringLiteral("T from %1 to %2").arg(top).arg(bottom)));

    CompareRows(canvas, ShownRows(Defaults));
}

void TestTopTenBox::offersAPlaceAtTheRankTheResultTakes_data()
{
    QTest::addColumn<TRows>("file");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("rank");
    QTest::addColumn<TRows>("table");
    QTest::newRow("rank 1 of the defaults") << Defaults << 480 << 1 << Rows({{"Anonymous", 480}});
    // A lower score is the better one, so 999 just gets in: it replaces the tenth entry and no
    // other entry moves.
    TRows last = Numbered();
    last.back() = {"Anonymous", 999};
    QTest::newRow("rank 10") << Numbered() << 999 << 10 << last;
}

void TestTopTenBox::offersAPlaceAtTheRankTheResultTakes()
{
    QFETCH(TRows, file);
    QFETCH(int, score);
    QFETCH(int, rank);
    QFETCH(TRows, table);
    WriteRecords(FileOf(file));

    const auto box = Open(true, score);
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(NewRank, rank);
    QCOMPARE(NewName, std::string("Anonymous"));
    QVERIFY(Offered(*box));
    // The box lies over the name cell of its row: rank 1 puts it at y 60, the row's own y, and x
    // 34 is one pixel left of where names start.
    QCOMPARE(NameBox(*box).geometry(), QRect(34, 20 * rank + 40, 153, 24));
    QCOMPARE(NameBox(*box).text(), QStringLiteral("Enter your name"));
    QCOMPARE(Describe(box->State().PlayerList), Describe(table));
    // The canvas shows the provisional "Anonymous" in the new row, although the name box covers it
    // on the screen.
    CompareRows(box->State().Canvas, ShownRows(table));
    // Opening the dialog changes only its own table; the file keeps its old contents until Enter.
    QCOMPARE(ReadRecords(), FileOf(file));

    QVERIFY(ShowActive(*box));
    QVERIFY(NameBox(*box).hasFocus());
    // The focus selects the whole prompt, so the first key typed replaces it.
    QCOMPARE(NameBox(*box).selectedText(), QStringLiteral("Enter your name"));
}

void TestTopTenBox::offersNoPlace_data()
{
    QTest::addColumn<TRows>("file");
    QTest::addColumn<bool>("won");
    QTest::addColumn<int>("score");
    // A result has to be strictly lower than an entry to go above it. 500 equals the tenth score,
    // so its place would be the eleventh.
    QTest::newRow("a tie with the tenth goes below it") << Defaults << true << 500;
    // A score of 1 would take first place here, so only the missing win can keep it out.
    QTest::newRow("no game won") << Defaults << false << 1;
    // Blank entries have score 0 and the lower score wins, so a 5 does not get past them.
    QTest::newRow("blank entries are never beaten") << Rows({}, TPlayer{"x", 0}) << true << 5;
}

void TestTopTenBox::offersNoPlace()
{
    QFETCH(TRows, file);
    QFETCH(bool, won);
    QFETCH(int, score);
    WriteRecords(FileOf(file));
    const auto box = Open(won, score);
    QVERIFY(!Offered(*box));
    QVERIFY(NameBox(*box).isHidden());
    QCOMPARE(Describe(box->State().PlayerList), Describe(file));
    CompareRows(box->State().Canvas, ShownRows(file));
}

void TestTopTenBox::enterStoresTheNameAndSavesTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty box") << QString() << false << QByteArray("Anonymous");
    QTest::newRow("typed over the prompt") << QStringLiteral("Bob") << false << QByteArray("Bob");
    QTest::newRow("spaces are not trimmed") << QStringLiteral("  ") << false << QByteArray("  ");
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("Ёжик") << false << QByteArray("\xd0\x81\xd0\xb6\xd0\xb8\xd0\xba");
    // Between the B and the o the pasted text also holds the control character 0x1A, which has to
    // go together with the line break.
    QTest::newRow("pasted line breaks removed") << QStringLiteral("Ann\r\nB\x1a"
                                                                  "ob")
                                                << true << QByteArray("AnnBob");
    QTest::newRow("nothing but a pasted line break")
        << QStringLiteral("\n") << true << QByteArray("Anonymous");
}

void TestTopTenBox::enterStoresTheNameAndSavesTheFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QByteArray, stored);
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));

    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        KeyIn(*box, Qt::Key_V, Qt::ControlModifier);
    } else if (typed.isEmpty()) {
        // The focus has selected the whole prompt, so one Backspace empties the box.
        KeyIn(*box, Qt::Key_Backspace);
    } else {
        TypeIn(*box, typed);
    }
    KeyIn(*box, Qt::Key_Return);

    TRows table = Numbered();
    // Index 1 is rank 2. The tenth entry then drops off, which keeps the table at its fixed
    // length.
    table.insert(table.begin() + 1, {stored.toStdString(), 150});
    table.pop_back();
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(table));
    // Enter also replaces the provisional "Anonymous" in the global NewName.
    QCOMPARE(QByteArray::fromStdString(NewName), stored);
    QVERIFY(NameBox(*box).isHidden());
    QVERIFY(!NameBox(*box).isEnabled());
    QVERIFY(box->isVisible());
    // The row shows the confirmed name over the "Anonymous" it showed before.
    TShownRows rows = ShownRows(table);
    rows[1].Name = QString::fromUtf8(stored);
    CompareRows(box->State().Canvas, rows);
}

void TestTopTenBox::theNameBoxTakesAtMostThirteenCharacters_data()
{
    // Keys pressed (see Press) after the prompt has been selected by the
    // focus, with the clipboard holding "pasted"; the text, the caret and
    // the name line the file gets at Enter.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("stored");
    const QString letters = QStringLiteral("abcdefghijklmnopqrst");
    // The byte literal is split after \x81 because the "a" that follows is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    QTest::newRow("typed over the prompt") << QStringLiteral("ЁabcdefghijklmnopqrstЁ") << QString()
                                           << QStringLiteral("Ёabcdefghijkl") << 13
                                           << QByteArray("\xd0\x81"
                                                         "abcdefghijkl");
    // The prompt has 15 characters, two more than may be typed. The limit applies to input, not to
    // the text that was there at the start, so Enter stores all 15.
    QTest::newRow("the whole prompt is kept")
        << QString() << QString() << QStringLiteral("Enter your name") << 15
        << QByteArray("Enter your name");
    QTest::newRow("nothing more after the prompt")
        << QStringLiteral(">xy") << QString() << QStringLiteral("Enter your name") << 15
        << QByteArray("Enter your name");
    // An edit that leaves 14 characters is accepted although that is still over the limit, because
    // it makes the text shorter.
    QTest::newRow("the prompt may get shorter")
        << QStringLiteral("><") << QString() << QStringLiteral("Enter your nam") << 14
        << QByteArray("Enter your nam");
    // Five Backspaces leave the 10 characters "Enter your", so only three of the six letters typed
    // next still fit.
    QTest::newRow("shorter and then full again")
        << QStringLiteral(">"
                          "<<<<<"
                          "abcdef")
        << QString() << QStringLiteral("Enter yourabc") << 13 << QByteArray("Enter yourabc");
    QTest::newRow("pasted text is cut")
        << QStringLiteral("<|") << letters << QStringLiteral("abcdefghijklm") << 13
        << QByteArray("abcdefghijklm");
    // Home puts the caret at 0 and the two letters move it to 2. Setting the whole text anew after
    // each key would send the caret to the end.
    QTest::newRow("the caret stays where Home put it")
        << QStringLiteral("Jon^XY") << QString() << QStringLiteral("XYJon") << 2
        << QByteArray("XYJon");
    // Three steps left from 15 put the caret at 12, behind the "n" of "name". The two Backspaces
    // take that "n" and the space before it, which leaves 13 characters and the caret at 10.
    QTest::newRow("the caret stays inside the prompt as it gets shorter")
        << QStringLiteral(">[[[<<") << QString() << QStringLiteral("Enter yourame") << 10
        << QByteArray("Enter yourame");
    // The limit counts UTF-16 units: 12 letters and the emoji's 2 would make 14, and half an emoji
    // must not stay behind.
    QTest::newRow("an emoji that does not fit whole is dropped")
        << QStringLiteral("abcdefghijkl") + Emoji << QString() << QStringLiteral("abcdefghijkl")
        << 12 << QByteArray("abcdefghijkl");
    // 11 letters and the emoji's 2 units make exactly 13.
    QTest::newRow("an emoji that fits is kept whole")
        << QStringLiteral("abcdefghijk") + Emoji << QString()
        << QStringLiteral("abcdefghijk") + Emoji << 13 << QByteArray("abcdefghijk\xf0\x9f\x98\x80");
    // The cut ends the paste: the "x" after the emoji would fit as the thirteenth character, but
    // it is not taken either.
    QTest::newRow("a paste is cut before an emoji that does not fit")
        << QStringLiteral("|") << QStringLiteral("abcdefghijkl") + Emoji + QStringLiteral("xyz")
        << QStringLiteral("abcdefghijkl") << 12 << QByteArray("abcdefghijkl");
    // 5000 times 20 letters, so 100000 characters, replace the selected prompt and are cut to 13.
    QTest::newRow("a long paste over the selected prompt takes its first 13")
        << QStringLiteral("|") << letters.repeated(5000) << QStringLiteral("abcdefghijklm") << 13
        << QByteArray("abcdefghijklm");
    // The prompt's exemption from the limit does not carry over to a paste that begins with the
    // same words.
    QTest::newRow("a paste of the prompt and more over the prompt")
        << QStringLiteral("|") << QStringLiteral("Enter your name, please")
        << QStringLiteral("Enter your na") << 13 << QByteArray("Enter your na");
    // Six letters leave room for 7 more. They go in at caret 3, which moves it to 10, and the
    // "def" behind it is kept.
    QTest::newRow("a paste in the middle takes what fits there")
        << QStringLiteral("abcdef[[[|") << QStringLiteral("XYZXYZXYZXYZ")
        << QStringLiteral("abcXYZXYZXdef") << 10 << QByteArray("abcXYZXYZXdef");
    QTest::newRow("a paste into a full box changes nothing")
        << QStringLiteral("abcdefghijklm^|") << letters << QStringLiteral("abcdefghijklm") << 0
        << QByteArray("abcdefghijklm");
}

void TestTopTenBox::theNameBoxTakesAtMostThirteenCharacters()
{
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QByteArray, stored);
    // With no file written the dialog starts from the defaults, where 480 takes rank 1. That is
    // why the saved file is expected to begin with the stored name.
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QGuiApplication::clipboard()->setText(pasted);
    Press(*box, keys);
    QCOMPARE(NameBox(*box).text(), text);
    QCOMPARE(NameBox(*box).cursorPosition(), caret);
    KeyIn(*box, Qt::Key_Return);
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(Rows({{stored.toStdString(), 480}})));
}

void TestTopTenBox::typingKeepsTheUndoHistory()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    Press(*box, QStringLiteral("Jon^XY"));
    // QLineEdit forgets its undo history when its text is set by the program, so the limit has to
    // be enforced without replacing the text after each key.
    QVERIFY(NameBox(*box).isUndoAvailable());
    KeyIn(*box, Qt::Key_Z, Qt::ControlModifier);
    // Asks only that something was taken back, since Qt decides how many edits one Ctrl+Z covers.
    QVERIFY(NameBox(*box).text() != QStringLiteral("XYJon"));
}

void TestTopTenBox::enterSavesIntoTheFileAsItIsNow()
{
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    // Another game saves its result while this one waits for its name.
    TRows meanwhile = Numbered();
    // Alice's 120 beats 150, so the place at rank 2 that this dialog has offered is no longer
    // right when Enter comes.
    meanwhile.insert(meanwhile.begin() + 1, {"Alice", 120});
    meanwhile.pop_back();
    WriteRecords(FileOf(meanwhile));

    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    TRows saved = meanwhile;
    // Enter reads the file again and ranks the result anew: 150 now goes to index 2, rank 3, below
    // Alice. Both new results stay in the table and two old entries have dropped off the end.
    saved.insert(saved.begin() + 2, {"Bob", 150});
    saved.pop_back();
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(saved));
    QCOMPARE(NewRank, 3);
    QCOMPARE(Describe(box->State().PlayerList), Describe(saved));
    CompareRows(box->State().Canvas, ShownRows(saved));
    QVERIFY(!Offered(*box));
}

void TestTopTenBox::enterSavesTheDialogsTableWhenTheFileCannotBeRead_data()
{
    // What the file turns into while the dialog waits for the name.
    QTest::addColumn<QByteArray>("meanwhile");
    QByteArray first = FileOf(Numbered());
    // The very first score line is bad, so no complete entry can be read.
    first.replace("\r\n100\r\n", "\r\nabc\r\n");
    QTest::newRow("a score line abc at rank 1") << first;
    QByteArray later = FileOf(Numbered());
    // Here five good entries come before the bad line. A table only partly read from the file must
    // not be what gets saved.
    later.replace("\r\n600\r\n", "\r\n6x0\r\n");
    QTest::newRow("a bad score line at rank 6") << later;
}

void TestTopTenBox::enterSavesTheDialogsTableWhenTheFileCannotBeRead()
{
    QFETCH(QByteArray, meanwhile);
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    WriteRecords(meanwhile);

    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Bob", 150});
    saved.pop_back();
    // No error is shown, because the dialog has a good table of its own, read when it opened, and
    // saves that over the unreadable file. Compare aTableReadWithoutTheLockIsNeverSavedBack, where
    // it may not do so.
    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadRecords(), FileOf(saved));
    QCOMPARE(NewRank, 2);
    QVERIFY(!Offered(*box));
    CompareRows(box->State().Canvas, ShownRows(saved));
}

void TestTopTenBox::aResultThatLostItsPlaceMeanwhileShowsWhy()
{
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    // Other games save ten results better than this one's.
    TRows better;
    // The scores run from 10 to 100, so all ten beat 150.
    for (int k = 1; k <= TPlayerList::PlayerCount; ++k)
        better.push_back({"Q" + std::to_string(k), 10 * k});
    WriteRecords(FileOf(better));

    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadRecords(), FileOf(better));
    // Rank 0 stands for no place: the name typed is not stored and the file keeps the ten better
    // results.
    QCOMPARE(NewRank, 0);
    QVERIFY(!Offered(*box));
    QVERIFY(box->isVisible());
    // The rows now show the ten that took the places, so the player sees why.
    CompareRows(box->State().Canvas, ShownRows(better));
}

void TestTopTenBox::theNameBoxShowsWhatEnterStores_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line break") << QStringLiteral("line1\nline2") << QStringLiteral("line1line2");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\r\tb") << QStringLiteral("ab");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("ab");
    QTest::newRow("object replacement character")
        << QStringLiteral("a\uFFFCb") << QStringLiteral("ab");
    // The three line breaks go before the limit is applied, so 13 letters remain. If they counted,
    // only 10 letters would be left.
    QTest::newRow("the cut counts what is kept")
        << QStringLiteral("abc\n\n\ndefghijklmnop") << QStringLiteral("abcdefghijklm");
}

void TestTopTenBox::theNameBoxShowsWhatEnterStores()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QGuiApplication::clipboard()->setText(pasted);
    KeyIn(*box, Qt::Key_V, Qt::ControlModifier);
    // What the box displays before Enter and the name line written afterwards have to be the same
    // text.
    QCOMPARE(NameBox(*box).displayText(), shown);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadRecords(), FileOf(Rows({{shown.toStdString(), 480}})));
}

void TestTopTenBox::eachRowStaysWithinItsColumns_data()
{
    QTest::addColumn<QString>("name");
    // 26 UTF-16 units, twice what the name box accepts, but a name read from the file doesn't pass
    // through that box.
    QTest::newRow("thirteen emoji") << Emoji.repeated(13);
    QTest::newRow("thirteen wide letters") << QStringLiteral("Ж").repeated(13);
    QTest::newRow("a long line of a hand-edited file") << QStringLiteral("W").repeated(60);
}

void TestTopTenBox::eachRowStaysWithinItsColumns()
{
    QFETCH(QString, name);
    TRows table = Numbered();
    table[0].Name = name.toStdString();
    WriteRecords(FileOf(table));
    const auto box = Open(false, 0);
    QCOMPARE(Desktop->Errors, QStringList());
    // The expected name is painted at its full length and compared only left of x 213, so a long
    // name has to be cut off there.
    CompareRows(box->State().Canvas, ShownRows(table));
    // Outside its name cell the row shows what it would show without the name.
    TShownRows nameless = ShownRows(table);
    nameless[0].Name.clear();
    // The rectangle includes both corners: x 33 to 212 and y 60 to 79, the name cell of row 1.
    // Everything outside it, the rank, the score and the other rows, must look as if the name were
    // empty.
    CompareRows(box->State().Canvas, nameless, QRect(QPoint(33, 60), QPoint(212, 79)));
}

// The limit counts bytes, and the cut has to fall back to the end of a whole letter. Were the
// limit 10, the name would be "a" and six letters, 13 bytes, and the tenth byte would be the first
// half of the fifth letter's successor boundary, so only whole letters up to byte 9 are kept.
void TestTopTenBox::aLongNameIsCutBetweenCharacters()
{
    // A name of two-byte letters whose bytes reach past the limit, so that the
    // limit falls inside a letter.
    const std::size_t lead = TPlayerList::NameLimit % 2 == 0 ? 1 : 0;
    const std::string letter = "\xd0\xb6"; // ж
    std::string name(lead, 'a');
    for (std::size_t k = 0; k <= TPlayerList::NameLimit / 2; ++k)
        name += letter;
    TRows table = Rows({{name, 40}});
    WriteRecords(FileOf(table));
    const auto box = Open(false, 0);
    QCOMPARE(Desktop->Errors, QStringList());

    std::string kept(lead, 'a');
    while (kept.size() + letter.size() <= TPlayerList::NameLimit)
        kept += letter;
    QCOMPARE(box->State().PlayerList.Player(1).Name.size(), kept.size());
    QVERIFY(box->State().PlayerList.Player(1).Name == kept);
    TShownRows rows = ShownRows(table);
    rows[0].Name = QString::fromUtf8(kept);
    CompareRows(box->State().Canvas, rows);
}

void TestTopTenBox::theHelpViewerStaysUsableWhileTheDialogsAreModal_data()
{
    // The records file, and the class of the modal window looked at.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("modal");
    QTest::newRow("the records dialog") << FileOf(Defaults) << "TTopTenBox";
    QTest::newRow("the error box of a bad file") << QByteArray("A\r\nx\r\n") << "QMessageBox";
}

void TestTopTenBox::theHelpViewerStaysUsableWhileTheDialogsAreModal()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, modal);
    WriteRecords(file);
    // The error has to be a real message box in this test, because its modality is what one of the
    // rows looks at.
    Desktop->RealErrorBox = true;
    Desktop->Help = [](QWidget* Owner, const QString& File, THelpCommand Command, int Data) {
        WinHelp(*Desktop, Owner, File, Command, Data);
    };
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    int ownerClicks = 0;
    // Counts the mouse presses that reach the owner window. It returns false, so the events go on
    // to the window as usual.
    struct TClickCount : QObject {
        int& Count;
        explicit TClickCount(int& ACount) : Count(ACount) {}
        bool eventFilter(QObject*, QEvent* Event) override
        {
            Count += Event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter(ownerClicks);
    owner.installEventFilter(&counter);

    SetHelpSearchFolders({QStringLiteral(PIPSTACK_HELP_SOURCE_DIR)});
    WinHelp(*Desktop, &owner, QStringLiteral("pipstk.hlp"), THelpCommand::Contents, 1);
    // A QPointer becomes null when the viewer is destroyed, so it never dangles.
    QPointer<THelpViewer> viewer = THelpViewer::Current();
    QVERIFY(viewer && QTest::qWaitForWindowExposed(viewer));
    QScrollBar* scroll = viewer->Browser()->verticalScrollBar();
    // The contents must be longer than the viewer, or a click on the scroll bar could not move
    // anything.
    QVERIFY(scroll->maximum() > 0);
    const int top = scroll->value();

    QString seen;
    Qt::WindowModality modality = Qt::NonModal;
    // Stays -1 if the expected window never appears, which then fails the check against top.
    int scrolled = -1;
    // Looks at what is shown every few milliseconds until the showing ends.
    QTimer poll;
    poll.setInterval(10);
    // ShowRecords returns only when its windows are closed, so this timer does the looking as well
    // as the closing. With the bad file two windows follow each other, the error box and then the
    // dialog, and each tick answers the one that is up.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        // The test on seen makes the clicks happen once, at the first sight of the wanted class.
        if (shown && shown->isVisible() && seen.isEmpty() &&
            QLatin1String(shown->metaObject()->className()) == modal) {
            seen = modal;
            modality = shown->windowModality();
            // Real clicks through the window system: on the game's window,
            // and on the viewer's scroll bar below its handle.
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
            // The point is mapped into the viewer's coordinates because the click goes to its
            // window. 20 pixels above the bar's lower end lies below the handle while the page is
            // at its top.
            const QPoint below =
                scroll->mapTo(viewer, QPoint(scroll->width() / 2, scroll->height() - 20));
            QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, below);
            scrolled = scroll->value();
        }
        if (auto* box = qobject_cast<QMessageBox*>(shown))
            box->button(QMessageBox::Ok)->click();
        else if (auto* records = qobject_cast<TTopTenBox*>(shown); records && records->isVisible())
            ClickClose(*records);
    });
    poll.start();
    ShowRecords(*Desktop, &owner);
    poll.stop();
    // The viewer and the search folders are shared by the whole program, so both are dealt with
    // before the checks, which may return early.
    WinHelp(*Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
    SetHelpSearchFolders({});

    QCOMPARE(seen, modal);
    QCOMPARE(ownerClicks, 0);
    QVERIFY2(scrolled > top, "the help viewer did not scroll");
    // Window modality blocks the owner but leaves an unrelated top-level window such as the viewer
    // usable. Application modality would block both.
    QCOMPARE(modality, Qt::WindowModal);
}

void TestTopTenBox::keysAfterTheNameIsStoredDoNothing()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);
    QVERIFY(!Offered(*box));

    // The file now differs from what the dialog saved, so a second save by the keys that follow
    // would show up in it.
    const QByteArray later = FileOf(Numbered());
    WriteRecords(later);
    TypeIn(*box, QStringLiteral("Eve"));
    KeyIn(*box, Qt::Key_Return);
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(ReadRecords(), later);
    QVERIFY(!Offered(*box));
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(box->State().PlayerList.Player(1), (TPlayer{"Bob", 480}));
}

void TestTopTenBox::closingWithoutEnterLeavesTheFile()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    ClickClose(*box);
    QVERIFY(!box->isVisible());
    QCOMPARE(ReadRecords(), file);

    // The score is still 150 but no game counts as won, so this dialog shows the file alone,
    // without a trace of Bob.
    const auto next = Open(false, 150);
    QCOMPARE(Describe(next->State().PlayerList), Describe(Numbered()));
}

void TestTopTenBox::neitherEnterNorEscapeCloses()
{
    // Escape in the name box; Enter there confirms the name and nothing more;
    // then both keys with no name box.
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    KeyIn(*box, Qt::Key_Escape);
    QVERIFY(box->isVisible());
    QVERIFY(Offered(*box));
    // The test wrote no file, so this one was created with the defaults when the dialog opened.
    QCOMPARE(ReadRecords(), FileOf(Defaults));
    KeyIn(*box, Qt::Key_Return);
    QVERIFY(box->isVisible());
    QVERIFY(!Offered(*box));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return})
        KeyIn(*box, key);
    QVERIFY(box->isVisible());
    // Enter confirmed the untouched prompt, which counts as a name like any other. The keys
    // pressed after it changed nothing.
    QCOMPARE(ReadRecords(), FileOf(Rows({{"Enter your name", 480}})));

    const auto shown = Open(false, 0);
    QVERIFY(ShowActive(*shown));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return})
        KeyIn(*shown, key);
    QVERIFY(shown->isVisible());
}

void TestTopTenBox::showRecordsShowsModallyAndDestroysTheDialog()
{
    // Becomes null when the dialog is destroyed, which is how the check after ShowRecords can
    // tell.
    QPointer<TTopTenBox> shown;
    bool modal = false;
    // A named std::function, because the lambda has to pass itself to the timer again until the
    // dialog is up.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        shown = box;
        modal = box->isModal() && box->isVisible();
        ClickClose(*box);
    };
    // Has to be started before ShowRecords, which does not return until the dialog is closed.
    QTimer::singleShot(0, answer);
    ShowRecords(*Desktop, nullptr);
    QVERIFY(modal);
    QVERIFY(shown.isNull());
    QVERIFY(Desktop->Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(Defaults));
}

void TestTopTenBox::theStartUpLoadWritesAMissingFileAndReportsABadOne_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("errors");
    // The second entry's score line is empty, which counts as a bad number.
    const QByteArray bad("A\r\n7\r\nB\r\n\r\nC\r\n9\r\n");
    const QByteArray good = FileOf(Rows({{"Ann", 40}, {"Bob", 90}}));
    QTest::newRow("missing") << QByteArray() << FileOf(Defaults) << QStringList();
    QTest::newRow("bad score line")
        << bad << bad << QStringList{QStringLiteral("Invalid numeric input.")};
    QTest::newRow("good") << good << good << QStringList();
}

void TestTopTenBox::theStartUpLoadWritesAMissingFileAndReportsABadOne()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, errors);
    if (!file.isEmpty()) WriteRecords(file);
    LoadRecordsAtStartUp(*Desktop, nullptr);
    QCOMPARE(Desktop->Errors, errors);
    // A bad file is reported but left as it was; only a missing one is written.
    QCOMPARE(ReadRecords(), after);
    // Nothing of it is shown, before or after the box.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestTopTenBox::aBadFileIsReportedAndNoPlaceOffered()
{
    const QByteArray file("A\r\n7\r\nB\r\n\r\nC\r\n9\r\n");
    WriteRecords(file);
    // A win with 1 would beat the 7 in the file, so only the failed load keeps the place from
    // being offered.
    const auto box = Open(true, 1);
    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("Invalid numeric input.")});
    QVERIFY(!Offered(*box));
    // What was read before the bad line stays: A with its 7, and B's name with score 0. The entry
    // of C behind it is not reached, and B's row shows as blank because of its score.
    const TRows table = Rows({{"A", 7}, {"B", 0}}, TPlayer{});
    QCOMPARE(Describe(box->State().PlayerList), Describe(table));
    CompareRows(box->State().Canvas, ShownRows(table));
    QCOMPARE(ReadRecords(), file);
    box->show();
    QVERIFY(box->isVisible());
}

void TestTopTenBox::anUnwritableFolderIsReportedAndTheDefaultsShown()
{
    // An ordinary user cannot create files in a folder without write permission, so writing the
    // missing records file at opening fails.
    Folder->SetMode(0555);
    const auto box = Open(true, 1);
    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(!Offered(*box));
    QCOMPARE(Describe(box->State().PlayerList), Describe(Defaults));
    CompareRows(box->State().Canvas, ShownRows(Defaults));
    // The failed write must not leave a partial or temporary file behind.
    QVERIFY(Folder->Entries().isEmpty());
}

void TestTopTenBox::aSaveErrorKeepsTheNameBoxWithTheTypedText()
{
    const QByteArray file = FileOf(Defaults);
    WriteRecords(file);
    // The file can still be read, so the place is offered, and the trouble comes only at Enter.
    SetRecordsMode(0444);
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(Offered(*box));
    QCOMPARE(NameBox(*box).text(), QStringLiteral("Bob"));
    // The dialog's own table already has the name although the save failed.
    QCOMPARE(box->State().PlayerList.Player(1), (TPlayer{"Bob", 480}));
    QCOMPARE(ReadRecords(), file);

    // Enter again tries again, and succeeds once the file may be replaced.
    SetRecordsMode(0644);
    KeyIn(*box, Qt::Key_Return);
    // Still only the error of the first attempt, so the second one reported nothing.
    QCOMPARE(Desktop->Errors.size(), 1);
    QVERIFY(!Offered(*box));
    QCOMPARE(ReadRecords(), FileOf(Rows({{"Bob", 480}})));
}

void TestTopTenBox::enterWaitsForALockHeldElsewhereWhileTheDialogAnswers()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    THelper holder({QStringLiteral("lock")});
    // Waits for the helper's word, so the lock is certainly held before Enter is pressed.
    QCOMPARE(holder.Line(), QByteArray("locked"));
    TypeIn(*box, QStringLiteral("Bob"));

    // Only an event loop that runs while Enter waits lets the other program go.
    bool answered = false;
    QByteArray fileWhenAnswered;
    // Started before Enter, because the key press returns only when the waiting is over. The file
    // is read before the lock is let go, which shows that nothing was saved while another program
    // held it.
    QTimer::singleShot(200, [&] {
        answered = true;
        fileWhenAnswered = ReadRecords();
        holder.Go();
    });
    KeyIn(*box, Qt::Key_Return);

    QVERIFY2(answered, "the dialog did not answer while it waited for the lock");
    QCOMPARE(fileWhenAnswered, file);
    QVERIFY(Desktop->Errors.isEmpty());
    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Bob", 150});
    saved.pop_back();
    QCOMPARE(ReadRecords(), FileOf(saved));
    QVERIFY(!Offered(*box));
}

void TestTopTenBox::aLockNotHadInTimeKeepsTheResultOffered()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    // Held by pointer so that the test can end the helper, and with it the lock, before the
    // function returns.
    auto holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")});
    QCOMPARE(holder->Line(), QByteArray("locked"));
    TypeIn(*box, QStringLiteral("Bob"));
    // Nothing releases the lock this time, so the wait has to give up by itself and report the
    // file as in use.
    KeyIn(*box, Qt::Key_Return);

    QCOMPARE(Desktop->Errors,
             QStringList{QStringLiteral("The records file is in use by another program.")});
    QVERIFY(Offered(*box));
    QCOMPARE(NameBox(*box).text(), QStringLiteral("Bob"));
    QCOMPARE(ReadRecords(), file);

    // Enter tries again, and saves once the other program has let go.
    holder.reset();
    KeyIn(*box, Qt::Key_Return);
    // Still one message: the second Enter got the lock and had nothing to report.
    QCOMPARE(Desktop->Errors.size(), 1);
    TRows saved = Numbered();
    saved.insert(saved.begin() + 1, {"Bob", 150});
    saved.pop_back();
    QCOMPARE(ReadRecords(), FileOf(saved));
    QVERIFY(!Offered(*box));
}

void TestTopTenBox::theTableIsShownWhileItsLockIsHeldElsewhere_data()
{
    // Which load meets the lock: the start-up's, a Records dialog's, or the
    // dialog's after a win, which offers the result its place all the same.
    QTest::addColumn<QString>("load");
    QTest::newRow("at start-up") << "start-up";
    QTest::newRow("the Records dialog") << "records";
    QTest::newRow("the dialog after a win") << "win";
}

void TestTopTenBox::theTableIsShownWhileItsLockIsHeldElsewhere()
{
    QFETCH(QString, load);
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    auto holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")});
    QCOMPARE(holder->Line(), QByteArray("locked"));
    const QStringList inUse{QStringLiteral("The records file is in use by another program.")};
    if (load == QLatin1String("start-up")) {
        // The start-up load opens no dialog, so the report and the unchanged file are all there is
        // to check.
        LoadRecordsAtStartUp(*Desktop, nullptr);
        QCOMPARE(Desktop->Errors, inUse);
        QCOMPARE(ReadRecords(), file);
        return;
    }
    const bool won = load == QLatin1String("win");
    const auto box = Open(won, 150);
    // A lock that cannot be had is reported, but the table is read and shown all the same.
    QCOMPARE(Desktop->Errors, inUse);
    QCOMPARE(ReadRecords(), file);
    TRows shown = Numbered();
    if (won) {
        // 150 takes rank 2 in the dialog's table, while the file still holds the old entries.
        shown.insert(shown.begin() + 1, {"Anonymous", 150});
        shown.pop_back();
    }
    QCOMPARE(Describe(box->State().PlayerList), Describe(shown));
    CompareRows(box->State().Canvas, ShownRows(shown));
    QCOMPARE(Offered(*box), won);
    // Without a win there is no name to enter, so the rest applies to the last row only.
    if (!won) return;

    holder.reset();
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);
    // The list still holds just the message from opening, so the save went through without
    // another.
    QCOMPARE(Desktop->Errors, inUse);
    shown[1].Name = "Bob";
    QCOMPARE(ReadRecords(), FileOf(shown));
}

void TestTopTenBox::aSaveWithoutAFreeDescriptorKeepsTheResultOffered()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    // The limit at the lowest free descriptor: the next one opened fails.
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor number. Once it is closed again, that is the number
    // the next file opened would get.
    const int lowest = ::dup(0);
    QVERIFY(lowest >= 0);
    ::close(lowest);
    struct rlimit lowered = saved;
    // The limit is one above the highest number allowed. If the lowest free one is 9, a limit of 9
    // permits 0 to 8, and opening another file fails.
    lowered.rlim_cur = rlim_t(lowest);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    KeyIn(*box, Qt::Key_Return);
    // Put back before the checks, since ReadRecords needs a descriptor of its own and a failing
    // check would leave the limit lowered for the tests that follow.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    QCOMPARE(Desktop->Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(Offered(*box));
    QCOMPARE(ReadRecords(), file);
    // With the limit restored, the same dialog saves at the second Enter without the name being
    // typed again.
    KeyIn(*box, Qt::Key_Return);
    QCOMPARE(Desktop->Errors.size(), 1);
    QVERIFY(!Offered(*box));
}

void TestTopTenBox::aTableReadWithoutTheLockIsNeverSavedBack()
{
    WriteRecords(FileOf(Numbered()));
    auto holder = std::make_unique<THelper>(QStringList{QStringLiteral("lock")});
    QCOMPARE(holder->Line(), QByteArray("locked"));
    // The lock is held elsewhere here, so the dialog reads its table without it and reports that.
    // The place is offered nevertheless.
    const auto box = Open(true, 150);
    QVERIFY(Offered(*box));
    holder.reset();
    // The file turns bad before Enter: the table the dialog read without the
    // lock must not take its place, and the result stays offered.
    const QByteArray bad("A\r\nabc\r\n");
    WriteRecords(bad);
    QVERIFY(ShowActive(*box));
    TypeIn(*box, QStringLiteral("Bob"));
    KeyIn(*box, Qt::Key_Return);

    // The first message comes from opening the dialog under the held lock, the second from Enter,
    // which got the lock but could not read the file.
    QCOMPARE(Desktop->Errors,
             (QStringList{QStringLiteral("The records file is in use by another program."),
                          QStringLiteral("Invalid numeric input.")}));
    QCOMPARE(ReadRecords(), bad);
    QVERIFY(Offered(*box));
}

// Creates a full QApplication, which the widgets, the clipboard and the key events need.
QTEST_MAIN(TestTopTenBox)
#include "test_top_ten_box.moc"
