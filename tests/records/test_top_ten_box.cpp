#include "RecordsFixture.h"

#include "ErrorBox.h"
#include "GameResult.h"
#include "HelpViewer.h"
#include "TTopTenBox.h"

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

struct TRow {
    QString Name;
    QString Score;
};
using TShownRows = QList<TRow>;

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
// nothing left over from what the rows showed before.
void CompareRows(const TCanvas& Canvas, const TShownRows& Rows)
{
    TCanvas expected(TTopTenBox::ClientSize, clNavy);
    expected.Font = TFont{QStringLiteral("Times New Roman"), 16, true, true, false, clWhite};
    expected.Brush.Color = clNavy;
    for (int i = 1; i <= Rows.size(); ++i) {
        const int y = 20 * i + 40;
        expected.TextOut(12, y, QString::asprintf("%2d", i));
        expected.TextOut(35, y, Rows[i - 1].Name);
        expected.TextOut(215, y, Rows[i - 1].Score);
    }
    for (int y = 51; y < 270; ++y)
        for (int x = 0; x < TTopTenBox::ClientSize.width(); ++x)
            if (Canvas.Pixel(x, y) != expected.Pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("row %1 differs first at (%2, %3)")
                                     .arg((y - 40) / 20)
                                     .arg(x)
                                     .arg(y)));
}

// Sets the result of the game just played and creates a dialog for it.
std::unique_ptr<TTopTenBox> Open(bool Won, int Score)
{
    GameWon = Won;
    LastScore = Score;
    return std::make_unique<TTopTenBox>();
}

// Shown and active, so that the name box has the focus as a player would find it.
bool ShowActive(TTopTenBox& Box)
{
    Box.show();
    Box.activateWindow();
    return QTest::qWaitForWindowActive(&Box);
}

// Types any characters, also those QTest::keyClicks cannot: one key per
// character, a character outside the Basic Multilingual Plane included.
void Type(QWidget* Widget, const QString& Text)
{
    for (const char32_t c : Text.toUcs4()) {
        const QString key = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, Widget, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, Widget, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

// Keys into the name box: "<" is Backspace, ">" End, "^" Home, "[" Left,
// "|" Ctrl+V, anything else is typed.
void Press(QWidget* Widget, const QString& Keys)
{
    for (const char32_t c : Keys.toUcs4()) {
        switch (c) {
        case U'<': QTest::keyClick(Widget, Qt::Key_Backspace); break;
        case U'>': QTest::keyClick(Widget, Qt::Key_End); break;
        case U'^': QTest::keyClick(Widget, Qt::Key_Home); break;
        case U'[': QTest::keyClick(Widget, Qt::Key_Left); break;
        case U'|': QTest::keyClick(Widget, Qt::Key_V, Qt::ControlModifier); break;
        default: Type(Widget, QString::fromUcs4(&c, 1));
        }
    }
}

const QString Emoji = QString::fromUcs4(U"\U0001F600");

bool Offered(const TTopTenBox& Box)
{
    return !Box.Name->isHidden() && Box.Name->isEnabled();
}

} // namespace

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

  private:
    std::unique_ptr<TCurrentFolder> Folder;
    QStringList Errors;
    TErrorBoxHandler PreviousHandler;
};

void TestTopTenBox::init()
{
    Folder = std::make_unique<TCurrentFolder>();
    Errors.clear();
    PreviousHandler = SetErrorBoxHandler([this](const QString& Text) { Errors << Text; });
    GameWon = false;
    LastScore = 0;
    NewRank = 0;
    NewName.clear();
}

void TestTopTenBox::cleanup()
{
    SetErrorBoxHandler(PreviousHandler);
    Folder.reset();
}

void TestTopTenBox::isAFixedNavyBoxTitledRecords()
{
    const auto box = Open(false, 0);
    QCOMPARE(box->windowTitle(), QStringLiteral("Records"));
    QCOMPARE(box->size(), QSize(257, 311));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(flags.testFlag(Qt::Dialog));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(box->Canvas.Pixel(0, 0), ToRgb(clNavy));
    QCOMPARE(box->Canvas.Pixel(256, 310), ToRgb(clNavy));

    QCOMPARE(box->CloseButton->geometry(), QRect(88, 283, 77, 17));
    QCOMPARE(box->CloseButton->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!box->CloseButton->pixmap().isNull());

    QVERIFY(box->Name->isHidden());
    QVERIFY(!box->Name->isEnabled());
    QCOMPARE(box->Name->size(), QSize(153, 24));
    QCOMPARE(box->Name->toolTip(), QStringLiteral("Enter your name"));
    QCOMPARE(box->Name->text(), QStringLiteral("Enter your name"));
    QCOMPARE(box->Name->font().pixelSize(), 13);
}

void TestTopTenBox::paintsTheTitleTheLinesAndTheRows()
{
    const auto box = Open(false, 0);
    const TCanvas& canvas = box->Canvas;
    for (const int y : {50, 270}) {
        QCOMPARE(canvas.Pixel(11, y), ToRgb(clNavy));
        for (int x = 12; x < 245; ++x)
            QCOMPARE(canvas.Pixel(x, y), ToRgb(clWhite));
        QCOMPARE(canvas.Pixel(245, y), ToRgb(clNavy));
    }

    // Each letter in its colour at its place; nothing else above the line.
    struct TLetter {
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
        QVERIFY2(count > 40, qPrintable(QStringLiteral("letter at x %1").arg(letter.X)));
        for (int y = 0; y < 4; ++y)
            for (int x = letter.X; x < letter.X + 24; ++x)
                QCOMPARE(canvas.Pixel(x, y), ToRgb(clNavy));
    }
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 257; ++x)
            QVERIFY(colours.contains(canvas.Pixel(x, y)));
    // The big italic letters stand 35 pixels high.
    int top = 50, bottom = 0;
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
    QVERIFY(Errors.isEmpty());
    QCOMPARE(NewRank, rank);
    QCOMPARE(NewName, std::string("Anonymous"));
    QVERIFY(Offered(*box));
    QCOMPARE(box->Name->geometry(), QRect(34, 20 * rank + 40, 153, 24));
    QCOMPARE(box->Name->text(), QStringLiteral("Enter your name"));
    QCOMPARE(Describe(box->PlayerList), Describe(table));
    CompareRows(box->Canvas, ShownRows(table));
    QCOMPARE(ReadRecords(), FileOf(file));

    QVERIFY(ShowActive(*box));
    QVERIFY(box->Name->hasFocus());
    QCOMPARE(box->Name->selectedText(), QStringLiteral("Enter your name"));
}

void TestTopTenBox::offersNoPlace_data()
{
    QTest::addColumn<TRows>("file");
    QTest::addColumn<bool>("won");
    QTest::addColumn<int>("score");
    QTest::newRow("a tie with the tenth goes below it") << Defaults << true << 500;
    QTest::newRow("no game won") << Defaults << false << 1;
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
    QVERIFY(box->Name->isHidden());
    QCOMPARE(Describe(box->PlayerList), Describe(file));
    CompareRows(box->Canvas, ShownRows(file));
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

    if (pasted)
        box->Name->insert(typed);
    else if (typed.isEmpty())
        QTest::keyClick(box->Name, Qt::Key_Backspace);
    else
        Type(box->Name, typed);
    QTest::keyClick(box->Name, Qt::Key_Return);

    TRows table = Numbered();
    table.insert(table.begin() + 1, {stored.toStdString(), 150});
    table.pop_back();
    QVERIFY(Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(table));
    QCOMPARE(QByteArray::fromStdString(NewName), stored);
    QVERIFY(box->Name->isHidden());
    QVERIFY(!box->Name->isEnabled());
    QVERIFY(box->isVisible());
    // The row shows the confirmed name over the "Anonymous" it showed before.
    TShownRows rows = ShownRows(table);
    rows[1].Name = QString::fromUtf8(stored);
    CompareRows(box->Canvas, rows);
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
    QTest::newRow("typed over the prompt") << QStringLiteral("ЁabcdefghijklmnopqrstЁ") << QString()
                                           << QStringLiteral("Ёabcdefghijkl") << 13
                                           << QByteArray("\xd0\x81"
                                                         "abcdefghijkl");
    QTest::newRow("the whole prompt is kept")
        << QString() << QString() << QStringLiteral("Enter your name") << 15
        << QByteArray("Enter your name");
    QTest::newRow("nothing more after the prompt")
        << QStringLiteral(">xy") << QString() << QStringLiteral("Enter your name") << 15
        << QByteArray("Enter your name");
    QTest::newRow("the prompt may get shorter")
        << QStringLiteral("><") << QString() << QStringLiteral("Enter your nam") << 14
        << QByteArray("Enter your nam");
    QTest::newRow("shorter and then full again")
        << QStringLiteral(">"
                          "<<<<<"
                          "abcdef")
        << QString() << QStringLiteral("Enter yourabc") << 13 << QByteArray("Enter yourabc");
    QTest::newRow("pasted text is cut")
        << QStringLiteral("<|") << letters << QStringLiteral("abcdefghijklm") << 13
        << QByteArray("abcdefghijklm");
    QTest::newRow("the caret stays where Home put it")
        << QStringLiteral("Jon^XY") << QString() << QStringLiteral("XYJon") << 2
        << QByteArray("XYJon");
    QTest::newRow("the caret stays inside the prompt as it gets shorter")
        << QStringLiteral(">[[[<<") << QString() << QStringLiteral("Enter yourame") << 10
        << QByteArray("Enter yourame");
    QTest::newRow("an emoji that does not fit whole is dropped")
        << QStringLiteral("abcdefghijkl") + Emoji << QString() << QStringLiteral("abcdefghijkl")
        << 12 << QByteArray("abcdefghijkl");
    QTest::newRow("an emoji that fits is kept whole")
        << QStringLiteral("abcdefghijk") + Emoji << QString()
        << QStringLiteral("abcdefghijk") + Emoji << 13 << QByteArray("abcdefghijk\xf0\x9f\x98\x80");
    QTest::newRow("a paste is cut before an emoji that does not fit")
        << QStringLiteral("|") << QStringLiteral("abcdefghijkl") + Emoji + QStringLiteral("xyz")
        << QStringLiteral("abcdefghijkl") << 12 << QByteArray("abcdefghijkl");
    QTest::newRow("a long paste over the selected prompt takes its first 13")
        << QStringLiteral("|") << letters.repeated(5000) << QStringLiteral("abcdefghijklm") << 13
        << QByteArray("abcdefghijklm");
    QTest::newRow("a paste of the prompt and more over the prompt")
        << QStringLiteral("|") << QStringLiteral("Enter your name, please")
        << QStringLiteral("Enter your na") << 13 << QByteArray("Enter your na");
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
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QGuiApplication::clipboard()->setText(pasted);
    Press(box->Name, keys);
    QCOMPARE(box->Name->text(), text);
    QCOMPARE(box->Name->cursorPosition(), caret);
    QTest::keyClick(box->Name, Qt::Key_Return);
    QVERIFY(Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(Rows({{stored.toStdString(), 480}})));
}

void TestTopTenBox::typingKeepsTheUndoHistory()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    Press(box->Name, QStringLiteral("Jon^XY"));
    QVERIFY(box->Name->isUndoAvailable());
    box->Name->undo();
    QVERIFY(box->Name->text() != QStringLiteral("XYJon"));
}

void TestTopTenBox::enterSavesIntoTheFileAsItIsNow()
{
    WriteRecords(FileOf(Numbered()));
    const auto box = Open(true, 150);
    QCOMPARE(NewRank, 2);
    QVERIFY(ShowActive(*box));
    // Another game saves its result while this one waits for its name.
    TRows meanwhile = Numbered();
    meanwhile.insert(meanwhile.begin() + 1, {"Alice", 120});
    meanwhile.pop_back();
    WriteRecords(FileOf(meanwhile));

    Type(box->Name, QStringLiteral("Bob"));
    QTest::keyClick(box->Name, Qt::Key_Return);

    TRows saved = meanwhile;
    saved.insert(saved.begin() + 2, {"Bob", 150});
    saved.pop_back();
    QVERIFY(Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(saved));
    QCOMPARE(NewRank, 3);
    QCOMPARE(Describe(box->PlayerList), Describe(saved));
    CompareRows(box->Canvas, ShownRows(saved));
    QVERIFY(!Offered(*box));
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
    SetErrorBoxHandler({});
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    int ownerClicks = 0;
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
    WinHelp(&owner, QStringLiteral("pipstk.hlp"), THelpCommand::Contents, 1);
    QPointer<THelpViewer> viewer = THelpViewer::Current();
    QVERIFY(viewer && QTest::qWaitForWindowExposed(viewer));
    QScrollBar* scroll = viewer->Browser()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    const int top = scroll->value();

    QString seen;
    Qt::WindowModality modality = Qt::NonModal;
    int scrolled = -1;
    // Looks at what is shown every few milliseconds until the showing ends.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown && shown->isVisible() && seen.isEmpty() &&
            QLatin1String(shown->metaObject()->className()) == modal) {
            seen = modal;
            modality = shown->windowModality();
            // Real clicks through the window system: on the game's window,
            // and on the viewer's scroll bar below its handle.
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
            const QPoint below =
                scroll->mapTo(viewer, QPoint(scroll->width() / 2, scroll->height() - 20));
            QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, below);
            scrolled = scroll->value();
        }
        if (auto* box = qobject_cast<QMessageBox*>(shown))
            box->button(QMessageBox::Ok)->click();
        else if (auto* records = qobject_cast<TTopTenBox*>(shown); records && records->isVisible())
            QTest::mouseClick(records->CloseButton, Qt::LeftButton, {}, QPoint(38, 8));
    });
    poll.start();
    ShowRecords(&owner);
    poll.stop();
    WinHelp(nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
    SetHelpSearchFolders({});

    QCOMPARE(seen, modal);
    QCOMPARE(ownerClicks, 0);
    QVERIFY2(scrolled > top, "the help viewer did not scroll");
    QCOMPARE(modality, Qt::WindowModal);
}

void TestTopTenBox::keysAfterTheNameIsStoredDoNothing()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QTest::keyClicks(box->Name, QStringLiteral("Bob"));
    QTest::keyClick(box->Name, Qt::Key_Return);
    QVERIFY(!Offered(*box));

    const QByteArray later = FileOf(Numbered());
    WriteRecords(later);
    QTest::keyClicks(box->Name, QStringLiteral("Eve"));
    QTest::keyClick(box->Name, Qt::Key_Return);
    QTest::keyClick(box.get(), Qt::Key_Return);
    QCOMPARE(ReadRecords(), later);
    QVERIFY(!Offered(*box));
    QCOMPARE(box->PlayerList.Player(1), (TPlayer{"Bob", 480}));
}

void TestTopTenBox::closingWithoutEnterLeavesTheFile()
{
    const QByteArray file = FileOf(Numbered());
    WriteRecords(file);
    const auto box = Open(true, 150);
    QVERIFY(ShowActive(*box));
    QTest::keyClicks(box->Name, QStringLiteral("Bob"));
    QTest::mouseClick(box->CloseButton, Qt::LeftButton, {}, QPoint(38, 8));
    QVERIFY(!box->isVisible());
    QCOMPARE(ReadRecords(), file);

    const auto next = Open(false, 150);
    QCOMPARE(Describe(next->PlayerList), Describe(Numbered()));
}

void TestTopTenBox::neitherEnterNorEscapeCloses()
{
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QTest::keyClick(box->Name, Qt::Key_Escape);
    QTest::keyClick(box.get(), Qt::Key_Escape);
    QTest::keyClick(box.get(), Qt::Key_Enter);
    QTest::keyClick(box.get(), Qt::Key_Return);
    QVERIFY(box->isVisible());
    QVERIFY(Offered(*box));
    QCOMPARE(ReadRecords(), FileOf(Defaults));
}

void TestTopTenBox::showRecordsShowsModallyAndDestroysTheDialog()
{
    QPointer<TTopTenBox> shown;
    bool modal = false;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        shown = box;
        modal = box->isModal() && box->isVisible();
        QTest::mouseClick(box->CloseButton, Qt::LeftButton, {}, QPoint(38, 8));
    };
    QTimer::singleShot(0, answer);
    ShowRecords();
    QVERIFY(modal);
    QVERIFY(shown.isNull());
    QVERIFY(Errors.isEmpty());
    QCOMPARE(ReadRecords(), FileOf(Defaults));
}

void TestTopTenBox::theStartUpLoadWritesAMissingFileAndReportsABadOne_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("errors");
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
    LoadRecordsAtStartUp(nullptr);
    QCOMPARE(Errors, errors);
    QCOMPARE(ReadRecords(), after);
    // Nothing of it is shown, before or after the box.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestTopTenBox::aBadFileIsReportedAndNoPlaceOffered()
{
    const QByteArray file("A\r\n7\r\nB\r\n\r\nC\r\n9\r\n");
    WriteRecords(file);
    const auto box = Open(true, 1);
    QCOMPARE(Errors, QStringList{QStringLiteral("Invalid numeric input.")});
    QVERIFY(!Offered(*box));
    const TRows table = Rows({{"A", 7}, {"B", 0}}, TPlayer{});
    QCOMPARE(Describe(box->PlayerList), Describe(table));
    CompareRows(box->Canvas, ShownRows(table));
    QCOMPARE(ReadRecords(), file);
    box->show();
    QVERIFY(box->isVisible());
}

void TestTopTenBox::anUnwritableFolderIsReportedAndTheDefaultsShown()
{
    Folder->SetMode(0555);
    const auto box = Open(true, 1);
    QCOMPARE(Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(!Offered(*box));
    QCOMPARE(Describe(box->PlayerList), Describe(Defaults));
    CompareRows(box->Canvas, ShownRows(Defaults));
    QVERIFY(Folder->Entries().isEmpty());
}

void TestTopTenBox::aSaveErrorKeepsTheNameBoxWithTheTypedText()
{
    const QByteArray file = FileOf(Defaults);
    WriteRecords(file);
    SetRecordsMode(0444);
    const auto box = Open(true, 480);
    QVERIFY(ShowActive(*box));
    QTest::keyClicks(box->Name, QStringLiteral("Bob"));
    QTest::keyClick(box->Name, Qt::Key_Return);

    QCOMPARE(Errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(Offered(*box));
    QCOMPARE(box->Name->text(), QStringLiteral("Bob"));
    QCOMPARE(box->PlayerList.Player(1), (TPlayer{"Bob", 480}));
    QCOMPARE(ReadRecords(), file);

    // Enter again tries again, and succeeds once the file may be replaced.
    SetRecordsMode(0644);
    QTest::keyClick(box->Name, Qt::Key_Return);
    QCOMPARE(Errors.size(), 1);
    QVERIFY(!Offered(*box));
    QCOMPARE(ReadRecords(), FileOf(Rows({{"Bob", 480}})));
}

QTEST_MAIN(TestTopTenBox)
#include "test_top_ten_box.moc"
