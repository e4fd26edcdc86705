// The records dialog itself: how it looks, the place it offers a result,
// how it opens and closes, and the help viewer beside it while it is modal.
#include "TopTenBoxTest.h"

#include "HelpViewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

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
    void eachRowStaysWithinItsColumns_data();
    void eachRowStaysWithinItsColumns();
    void aLongNameIsCutBetweenCharacters();
    void theHelpViewerStaysUsableWhileTheDialogsAreModal_data();
    void theHelpViewerStaysUsableWhileTheDialogsAreModal();
    void closingWithoutEnterLeavesTheFile();
    void neitherEnterNorEscapeCloses();
    void showRecordsShowsModallyAndDestroysTheDialog();

  private:
    TTopTenTestState State;
};

void TestTopTenBox::init()
{
    State.Begin();
}

void TestTopTenBox::cleanup()
{
    State.End();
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

// Creates a full QApplication, which the widgets, the clipboard and the key events need.
QTEST_MAIN(TestTopTenBox)
#include "test_top_ten_box.moc"
