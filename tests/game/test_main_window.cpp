#include "GameFixture.h"

#include "HelpViewer.h"
#include "TAboutBox.h"
#include "TDomino.h"
#include "TFormView.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void startsIdleWithTheSolvedLayout();
    void menusReadAsDesigned();
    void stepLabelsAreDerivedFromInfotxt();
    void repaintRebuildsThePictureFromState();
    void stepLabelsShowLimeOverABlackShadow();
    void outerSizeIsHeldWithinLimits_data();
    void outerSizeIsHeldWithinLimits();
    void startsMaximisedAtTheTopLeft();
    void exitClosesWithoutWriting();
    void f1OpensTopicOneInTheMainWindowButNothingInTheAboutBox();
};

void TestMainWindow::startsIdleWithTheSolvedLayout()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    QCOMPARE(m.windowTitle(), QStringLiteral("Pipstack"));
    QVERIFY(!m.State().Playing);
    QVERIFY(m.State().FirstClick);
    QCOMPARE(m.State().Steps, 0);
    QCOMPARE(m.State().CursorIndex, 1);
    QVERIFY(!CommandOf(m, QStringLiteral("&Again"))->isEnabled());
    QVERIFY(!CommandOf(m, QStringLiteral("&Undo"))->isEnabled());
    QVERIFY(CommandOf(m, QStringLiteral("&New"))->isEnabled());
    QVERIFY(m.State().Board.Solved());
    QVERIFY(!m.State().Frame.IsVisible());
    QCOMPARE(m.State().Frame.GetX(), 10);
    QCOMPARE(m.State().Frame.GetY(), 20);
    // Cells are numbered from 1 to CellCount inclusive; index 0 is not a cell to check.
    for (int i = 1; i <= CellCount; ++i)
        QVERIFY(m.State().Board.Cells[i].IsVisible());
    // Clicking a tile before the first game does nothing.
    f.Click(1);
    QVERIFY(m.State().FirstClick);
    QVERIFY(!m.State().Frame.IsVisible());
}

void TestMainWindow::menusReadAsDesigned()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    QStringList game;
    for (QAction* a : MenuOf(m, QStringLiteral("&Game"))->actions())
        game << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The player's own history stands beside New and Records..., its setting apart.
    QCOMPARE(game, (QStringList{"&New", "&Deal by number...", "&Again", "&Undo", "&Hint      H",
                                "&Records...", "&Statistics...", "-", "&Winnable deals only", "-",
                                "E&xit"}));
    QStringList help;
    for (QAction* a : MenuOf(m, QStringLiteral("&Help"))->actions())
        help << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(help, (QStringList{"&Index      F1", "&How to play", "&Rules", "&Commands", "-",
                                "&About..."}));
    QCOMPARE(MenuOf(m, QStringLiteral("&Game"))->title(), QStringLiteral("&Game"));
    QCOMPARE(MenuOf(m, QStringLiteral("&Help"))->title(), QStringLiteral("&Help"));
}

void TestMainWindow::stepLabelsAreDerivedFromInfotxt()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    struct TRow {
        const TLabel& Label;
        int Left, Top, Height;
    };
    // Each shadow lies one pixel left of and one below its label: 10 - 1 = 9 and 294 + 1 = 295,
    // likewise 60 and 59. TRow holds references into the form's state, so the fixture must outlive
    // this table.
    const TRow rows[] = {{m.State().InfoShadowTxt, 9, 295, 23},
                         {m.State().Infotxt, 10, 294, 23},
                         {m.State().InfoShadowNum, 59, 295, 23},
                         {m.State().InfoNum, 60, 294, 23}};
    for (const TRow& r : rows) {
        QCOMPARE(r.Label.Left, r.Left);
        QCOMPARE(r.Label.Top, r.Top);
        QCOMPARE(r.Label.Height, r.Height);
    }
}

void TestMainWindow::repaintRebuildsThePictureFromState()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    Repaint(m);
    QCOMPARE(m.State().Infotxt.Caption, QStringLiteral("Step: "));
    QCOMPARE(m.State().InfoNum.Caption, QStringLiteral("0"));
    // The picture is the board's own drawing on green.
    const QImage expected = HomePicture();
    // Rows 290 to 317 are left out because the step labels are drawn there and HomePicture is only
    // the board. The lower shadow starts at 295 and is 23 high, so it ends at row 317 and the
    // second loop resumes at 318.
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 650; ++x)
            QCOMPARE(m.State().Canvas.Pixel(x, y), expected.pixel(x, y));
    for (int y = 318; y < 440; ++y)
        for (int x = 0; x < 650; ++x)
            QCOMPARE(m.State().Canvas.Pixel(x, y), expected.pixel(x, y));
}

void TestMainWindow::stepLabelsShowLimeOverABlackShadow()
{
    TGameFixture f;
    TMainForm& m = *f.Form;
    Repaint(m);
    // The lime letters of a label with their black twin one pixel left and one down.
    TCanvas lime(QSize(650, 440), clGreen);
    // Painting a copy onto a separate canvas gives the lime letters alone, without shadow, as the
    // reference for where lime and black belong.
    TLabel label = m.State().Infotxt;
    label.Paint(lime);
    TLabel number = m.State().InfoNum;
    number.Paint(lime);
    int limePixels = 0;
    for (int y = 290; y < 320; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Lime wins where letter and shadow overlap, so it is tested first. A lime pixel at
            // (20, 300) calls for black at (19, 301) unless that pixel is lime itself; seen from
            // the shadow, this is the look at x + 1, y - 1. Whatever is neither must still be
            // green.
            const bool isLime = lime.Pixel(x, y) == ToRgb(clLime);
            limePixels += isLime;
            if (isLime)
                QCOMPARE(m.State().Canvas.Pixel(x, y), ToRgb(clLime));
            else if (lime.Pixel(x + 1, y - 1) == ToRgb(clLime))
                QCOMPARE(m.State().Canvas.Pixel(x, y), ToRgb(clBlack));
            else if (m.State().Canvas.Pixel(x, y) != ToRgb(clGreen))
                QFAIL(qPrintable(QStringLiteral("stray pixel at %1,%2").arg(x).arg(y)));
        }
    }
    // Without letters on the reference canvas the loop would accept an all-green picture, so a
    // minimum of lime is required.
    QVERIFY(limePixels > 100);
}

void TestMainWindow::outerSizeIsHeldWithinLimits_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("got");
    // Width and height are limited independently, between 350 and 650 and between 240 and 440. The
    // last row shows it: 800 is cut to 650 while 300 stays.
    QTest::newRow("too large") << QSize(1000, 900) << QSize(650, 440);
    QTest::newRow("too small") << QSize(100, 100) << QSize(350, 240);
    QTest::newRow("within") << QSize(500, 300) << QSize(500, 300);
    QTest::newRow("too wide only") << QSize(800, 300) << QSize(650, 300);
}

void TestMainWindow::outerSizeIsHeldWithinLimits()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, got);
    TGameFixture f;
    f.Form->show();
    f.ResizeOuter(asked);
    QCOMPARE(f.Form->OuterSize(), got);
}

void TestMainWindow::startsMaximisedAtTheTopLeft()
{
    TGameFixture f;
    f.Form->ShowMaximisedAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
    QTest::qWait(50);
    QCOMPARE(f.Form->OuterRect(), QRect(QPoint(0, 0), QSize(650, 440)));
    // QRect::bottom() is top + height - 1, so a value below 440 puts the view's last row at 439 or
    // higher up.
    QVERIFY(f.Form->View->geometry().bottom() < 440);
}

void TestMainWindow::exitClosesWithoutWriting()
{
    TGameFixture f;
    f.Form->show();
    // Listed before the game starts, so a file created by either New or Exit would show up. Names
    // are compared, not contents.
    const QStringList before = QDir(f.Dir.path()).entryList(QDir::Files);
    CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
    QSignalSpy closed(f.Form.get(), &TMainForm::Closed);
    CommandOf(*f.Form, QStringLiteral("E&xit"))->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.Form->isVisible());
    QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files), before);
}

void TestMainWindow::f1OpensTopicOneInTheMainWindowButNothingInTheAboutBox()
{
    SetHelpSearchFolders({QStringLiteral(PIPSTACK_HELP_SOURCE_DIR)});
    TGameFixture f;
    f.Desktop.Help = [&](QWidget* Owner, const QString& File, THelpCommand Command, int Data) {
        WinHelp(f.Desktop, Owner, File, Command, Data);
    };
    TMainForm& m = *f.Form;
    m.show();
    QVERIFY(QTest::qWaitForWindowActive(&m));

    // F1 while the About box is up reaches neither the box nor the window behind it.
    bool answered = false;
    // Triggering About does not return until the box closes, so the keys have to be sent from a
    // timer that fires inside the box's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        // Through the window system, so that modality and focus decide who gets the key.
        QTest::keyClick(box->windowHandle(), Qt::Key_F1);
        QTest::keyClick(m.windowHandle(), Qt::Key_F1);
        // Read while the box is still up: true only if neither key opened a viewer and the box
        // survived both. Closing the box afterwards is what lets trigger() return.
        answered = !THelpViewer::Current() && box->isVisible();
        box->close();
    });
    poll.start(10);
    CommandOf(m, QStringLiteral("&About..."))->trigger();
    QVERIFY2(answered, "F1 in the About box opened help or closed the box");
    QVERIFY(!THelpViewer::Current());

    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QTest::keyClick(m.windowHandle(), Qt::Key_F1);
    QVERIFY(THelpViewer::Current());
    QCOMPARE(THelpViewer::Current()->Topic(), 1);
    QCOMPARE(THelpViewer::Current()->windowTitle(),
             QStringLiteral("Pipstack Help - The main window"));
    // The viewer and the search folders are reached through static or free functions, not through
    // the fixture, so the test puts both back itself.
    WinHelp(f.Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
    SetHelpSearchFolders({});
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
