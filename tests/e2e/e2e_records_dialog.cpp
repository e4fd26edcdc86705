/*
 * Opens the game's dialogs with real keys and checks from outside, through X tools, where they
 * stand and when the game ends. Four tests start a display of their own and run the game as a
 * separate process on it; the victory test builds the main form in this process, on the server
 * that main() starts before Qt. Keys, clicks and close requests take effect at some later moment,
 * so the tests poll for a window, a focus or an exit before the next step. Places inside a dialog
 * are fixed client rectangles, shifted by the client origin that the X server reports.
 */
#include "TDesktop.h"

#include "Arranged.h"
#include "GameResult.h"
#include "Layout.h"
#include "PlayerInput.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"
#include "TTopTenBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>

// The records dialog as the window system places and closes it: centred by
// its whole window under a window manager, its Close picture on a screen too
// small for it, and a request to close the game while it is up.

namespace {

// Bounds one wait, not a whole test: a test of several steps may take several times this long.
constexpr int StepTimeoutMs = WaitLimitMs;
// In client coordinates of the records dialog: columns 88 to 164 and rows 283 to 299, so its
// centre is 126,291.
const QRect ClosePicture(88, 283, 77, 17);
// In client coordinates of the About box: columns 133 to 198 and rows 164 to 184.
const QRect OkButton(133, 164, 66, 21);

// The test's own X server, with openbox, for the game window made in this process.
TDesktop* Desktop = nullptr;

QString Describe(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// The one window of this name, once it is mapped; 0 when none came.
TWindowId WaitForWindow(const TDesktop& Desk, const QString& Name)
{
    TWindowId window = 0;
    const bool found = QTest::qWaitFor(
        [&] {
            const QList<TWindowId> windows = Desk.FindWindows(Name);
            // Two matches count as none, so the wait goes on until the name is unambiguous and the
            // id can be used for focus, position and close requests.
            window = windows.size() == 1 ? windows.first() : 0;
            return window != 0;
        },
        StepTimeoutMs);
    return found ? window : 0;
}

bool WaitUntilGone(const TDesktop& Desk, const QString& Name)
{
    return QTest::qWaitFor([&] { return Desk.FindWindows(Name, false).isEmpty(); }, StepTimeoutMs);
}

// The game under openbox, with its window; 0 when it did not come up.
TWindowId StartUnderOpenbox(TDesktop& Desk)
{
    // The window manager comes first, so that it is there to frame the game's window when that is
    // mapped; if it fails, the game is not started at all.
    if (!Desk.StartWindowManager() || !Desk.StartGame(PipstackProgram())) return 0;
    const TWindowId main = WaitForWindow(Desk, QStringLiteral("^Pipstack$"));
    // The menus answer once the game holds the keyboard.
    const bool focused =
        main && QTest::qWaitFor([&] { return Desk.FocusedWindow() == main; }, StepTimeoutMs);
    // A window that is up but never got the focus also gives 0, since the tests steer the game by
    // keys.
    return focused ? main : 0;
}

// Where the window's client area stands on the screen, as the X server says.
QPoint ClientOrigin(const TDesktop& Desk, TWindowId Window)
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(Desk.Environment());
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
    // The same -1,-1 comes back when the tool ends without printing the two lines looked for.
    if (!xwininfo.waitForFinished(StepTimeoutMs)) return {-1, -1};
    QPoint origin(-1, -1);
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split('\n')) {
        // Takes all that follows the first colon: a line ending in "X:  120" gives 120. Negative
        // values parse too, as for a dialog that reaches above the screen.
        const QString value = line.section(':', 1).trimmed();
        if (line.contains(QLatin1String("Absolute upper-left X"))) origin.setX(value.toInt());
        if (line.contains(QLatin1String("Absolute upper-left Y"))) origin.setY(value.toInt());
    }
    return origin;
}

// Whether the window is mapped and shown, on the display the game uses.
bool IsViewable(const TDesktop& Desk, TWindowId Window)
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(Desk.GameEnvironment());
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
    // xwininfo names the map state in words. The other two, IsUnMapped and IsUnviewable, do not
    // contain this text, and neither does the output for an id that no longer exists.
    return xwininfo.waitForFinished(StepTimeoutMs) &&
           xwininfo.readAllStandardOutput().contains("IsViewable");
}

// The window system's close request, as the close box of the frame sends it;
// under a compositor, on its XWayland display.
bool AskToClose(const TDesktop& Desk, TWindowId Window)
{
    QProcess wmctrl;
    wmctrl.setProcessEnvironment(Desk.GameEnvironment());
    wmctrl.start(QStringLiteral("wmctrl"),
                 {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(Window)});
    // True means that the request was sent, not that the window closed. wmctrl passes it to the
    // window manager by way of the root window, so one has to be running.
    return wmctrl.waitForFinished(StepTimeoutMs) && wmctrl.exitCode() == 0;
}

// Waits until the dialog's whole window stands centred on the screen, to
// within the pixel that the frame's width, unknown until the window manager
// has framed it, may take; on a time-out, says where it stood last.
bool StandsCentred(const TDesktop& Desk, TWindowId Window, QString& Seen)
{
    return QTest::qWaitFor(
        [&] {
            // Read afresh at each poll, since both size and position may change when the frame is
            // added.
            const QRect outer = Desk.OuterGeometry(Window);
            const QPoint centred((TDesktop::ScreenWidth - outer.width()) / 2,
                                 (TDesktop::ScreenHeight - outer.height()) / 2);
            Seen = QStringLiteral("outer %1, centred would be at %2,%3")
                       .arg(Describe(outer))
                       .arg(centred.x())
                       .arg(centred.y());
            const QPoint off = outer.topLeft() - centred;
            // With a screen 1000 wide and a window 255 wide, the division gives 372, and 371 to
            // 373 pass. A rectangle without width never passes, wherever it stands.
            return outer.width() > 0 && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
        },
        StepTimeoutMs);
}

} // namespace

// Holds no state between tests, so each can be run alone by name; only the victory test leans on
// something outside itself, the server behind Desktop.
class E2eRecordsDialog : public QObject {
    Q_OBJECT
  private slots:
    void bothDialogsStandCentredByTheirWholeWindow();
    void onATinyScreenEachDialogKeepsItsCloseControlOnIt();
    void aCloseRequestDuringTheRecordsDialogIsHonouredAfterIt();
    void aCloseRequestDuringTheVictorysRecordsDialogIsHonouredAfterIt();
    void underGnomeACloseRequestDuringTheRecordsDialogIsHonouredAfterIt();
};

void E2eRecordsDialog::bothDialogsStandCentredByTheirWholeWindow()
{
    TDesktop desk;
    QVERIFY2(desk.Started(), "Xvfb did not start");
    const TWindowId main = StartUnderOpenbox(desk);
    QVERIFY2(main != 0, "the game did not come up under openbox");

    desk.Key(QStringLiteral("alt+g"));
    desk.Key(QStringLiteral("r"));
    const TWindowId records = WaitForWindow(desk, QStringLiteral("^Records$"));
    QVERIFY2(records != 0, "Alt+G, R showed no window named Records");
    QString seen;
    QVERIFY2(StandsCentred(desk, records, seen), qPrintable(QStringLiteral("Records: ") + seen));
    const QPoint client = ClientOrigin(desk, records);
    // With the client area at 400,100 the click lands at 526,391.
    desk.Click(client + ClosePicture.center());
    QVERIFY2(WaitUntilGone(desk, QStringLiteral("^Records$")),
             "a click on the Close picture left the dialog open");

    // The main window has to get the focus back from the closed dialog first, or Alt+H might not
    // reach its menu.
    QVERIFY(QTest::qWaitFor([&] { return desk.FocusedWindow() == main; }, StepTimeoutMs));
    desk.Key(QStringLiteral("alt+h"));
    desk.Key(QStringLiteral("a"));
    const TWindowId about = WaitForWindow(desk, QStringLiteral("^About$"));
    QVERIFY2(about != 0, "Alt+H, A showed no window named About");
    QVERIFY2(StandsCentred(desk, about, seen), qPrintable(QStringLiteral("About: ") + seen));
    desk.Key(QStringLiteral("Return"));
    QVERIFY2(WaitUntilGone(desk, QStringLiteral("^About$")), "Enter left the About box open");
}

void E2eRecordsDialog::onATinyScreenEachDialogKeepsItsCloseControlOnIt()
{
    // No window manager: nothing but the game places its windows.
    TDesktop desk(TCompositor::None, QSize(320, 240));
    QVERIFY2(desk.Started(), "Xvfb did not start");
    // Has to match the size given to the server above; as a QRect it covers columns 0 to 319 and
    // rows 0 to 239.
    const QRect screen(0, 0, 320, 240);
    QVERIFY(desk.StartGame(PipstackProgram()));
    const TWindowId main = WaitForWindow(desk, QStringLiteral("^Pipstack$"));
    QVERIFY2(main != 0, "the game did not come up");
    QVERIFY(QTest::qWaitFor([&] { return desk.FocusedWindow() == main; }, StepTimeoutMs));

    // A bad file, so that the error box comes first.
    QFile bad(QDir(desk.WorkDir()).filePath(QStringLiteral("pipstk.rdt")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A name, then "x" on the line where the number of steps belongs.
    QVERIFY(bad.write("A\r\nx\r\n") > 0);
    // Closing flushes the bytes to disk before the keys make the game read them.
    bad.close();
    desk.Key(QStringLiteral("alt+g"));
    desk.Key(QStringLiteral("r"));
    TWindowId error = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // The error box bears the same title as the main window, so it is told apart
                     // by its id. WaitForWindow would not do here: it takes two matches for none.
                     for (const TWindowId w : desk.FindWindows(QStringLiteral("^Pipstack$")))
                         if (w != main) error = w;
                     return error != 0;
                 },
                 StepTimeoutMs),
             "Alt+G, R with a bad file showed no error box");
    QRect box;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // Nothing frames the windows here, so client origin and window size give the
                     // whole box. A failed origin of -1,-1 lies off the screen, and the poll goes
                     // on.
                     box = QRect(ClientOrigin(desk, error), desk.WindowGeometry(error).size());
                     return box.width() > 0 && screen.contains(box);
                 },
                 StepTimeoutMs),
             qPrintable(QStringLiteral("the error box stands at ") + Describe(box)));
    desk.Key(QStringLiteral("Return"));
    // One window of that title left means that the main window stands alone again.
    QVERIFY2(
        QTest::qWaitFor([&] { return desk.FindWindows(QStringLiteral("^Pipstack$")).size() == 1; },
                        StepTimeoutMs),
        "Enter left the error box open");
    // No key is sent for this: the records dialog has to follow by itself once the error box is
    // answered.
    const TWindowId records = WaitForWindow(desk, QStringLiteral("^Records$"));
    QVERIFY2(records != 0, "no window named Records after the error box");
    QRect close;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // The picture's last row is 299 and the screen's is 239, so the dialog has to
                     // stand with its client area at -60 or higher, its top cut off, for the
                     // picture to fit.
                     close = ClosePicture.translated(ClientOrigin(desk, records));
                     return screen.contains(close);
                 },
                 StepTimeoutMs),
             qPrintable(QStringLiteral("the Close picture stands at ") + Describe(close)));
    desk.Click(close.center());
    QVERIFY2(WaitUntilGone(desk, QStringLiteral("^Records$")),
             "a click on the Close picture left the dialog open");

    QVERIFY(QTest::qWaitFor([&] { return desk.FocusedWindow() == main; }, StepTimeoutMs));
    desk.Key(QStringLiteral("alt+h"));
    desk.Key(QStringLiteral("a"));
    const TWindowId about = WaitForWindow(desk, QStringLiteral("^About$"));
    QVERIFY2(about != 0, "Alt+H, A showed no window named About");
    QRect ok;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // Fits once the client area starts no further right than 121 and no lower
                     // than 55: 121 + 198 = 319 and 55 + 184 = 239.
                     ok = OkButton.translated(ClientOrigin(desk, about));
                     return screen.contains(ok);
                 },
                 StepTimeoutMs),
             qPrintable(QStringLiteral("the OK button stands at ") + Describe(ok)));
    desk.Click(ok.center());
    QVERIFY2(WaitUntilGone(desk, QStringLiteral("^About$")), "OK left the About box open");
    // Closing the three dialogs must not have ended the game along with them.
    QVERIFY(desk.GameRunning());
}

void E2eRecordsDialog::aCloseRequestDuringTheRecordsDialogIsHonouredAfterIt()
{
    TDesktop desk;
    QVERIFY2(desk.Started(), "Xvfb did not start");
    const TWindowId main = StartUnderOpenbox(desk);
    QVERIFY2(main != 0, "the game did not come up under openbox");
    desk.Key(QStringLiteral("alt+g"));
    desk.Key(QStringLiteral("r"));
    const TWindowId records = WaitForWindow(desk, QStringLiteral("^Records$"));
    QVERIFY2(records != 0, "Alt+G, R showed no window named Records");

    // Sent to the main window, not to the dialog in front of it.
    QVERIFY(AskToClose(desk, main));
    // The dialog stays until the player closes it.
    QTest::qWait(500);
    // That nothing happens cannot be polled for, so a fixed pause gives a premature exit time to
    // show before process and dialog are checked.
    QVERIFY2(desk.GameRunning(), "the game ended while the records dialog was up");
    QCOMPARE(desk.FindWindows(QStringLiteral("^Records$")).size(), 1);

    const QPoint client = ClientOrigin(desk, records);
    desk.Click(client + ClosePicture.center());
    QVERIFY2(WaitUntilGone(desk, QStringLiteral("^Records$")),
             "a click on the Close picture left the dialog open");
    // No second request is sent: the one made while the dialog was up has to be remembered and end
    // the process now.
    QVERIFY2(QTest::qWaitFor([&] { return !desk.GameRunning(); }, StepTimeoutMs),
             "the game still runs after the records dialog has closed");
}

// Runs the form in this process because the victory needs an arranged board, one move from the
// end, which PlayDeal can be handed directly.
void E2eRecordsDialog::aCloseRequestDuringTheVictorysRecordsDialogIsHonouredAfterIt()
{
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // Files that the form opens by a relative path land in the temporary folder.
    QDir::setCurrent(folder.path());
    {
        // Declared before the form, which is built on it, and so destroyed after it.
        TRecordingDesktop services;
        TMainForm form(services);
        QSignalSpy closed(&form, &TMainForm::Closed);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PlayDeal(Arranged({{28, EmptyCell}, {29, 0}}));

        // Three flags carry the timer's progress: request sent, answer begun, and whether the
        // window had closed before the answer.
        bool asked = false;
        bool answering = false;
        bool closedDuringDialog = false;
        // The winning click does not return while the modal dialog is up, so the request and the
        // answer have to come from a timer that the dialog's own event loop keeps firing.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
            // The pause below runs the event loop, where this 20 ms timer fires about 25 more
            // times in 500 ms; without the answering flag each of those ticks would enter the
            // handler again.
            if (!box || !box->isVisible() || answering) return;
            if (!asked) {
                // If wmctrl fails, asked stays false and the next tick tries again. On success the
                // handler returns, and a later tick gives the answer.
                asked = AskToClose(*Desktop, form.winId());
                return;
            }
            // Answered once the request has had time to arrive.
            answering = true;
            QTest::qWait(500);
            // Has to be read before the answer, because afterwards the window is expected to
            // close.
            closedDuringDialog = closed.count() > 0 || !form.isVisible();
            // Ends the dialog, which lets the click that won the game return.
            AnswerRecords(*box);
        });
        poll.start();
        // The winning move: 0|0 home from reserve cell 29.
        for (const int cell : {29, 28})
            ClickAt(form, Qt::LeftButton, QPoint(HomePlace(cell).X + 10, HomePlace(cell).Y + 10));
        poll.stop();
        QVERIFY2(asked, "the records dialog never came up, or wmctrl failed");
        QVERIFY(!closedDuringDialog);
        // Exactly one: the delayed request must close the window once, not a second time.
        QVERIFY2(QTest::qWaitFor([&] { return closed.count() == 1; }, StepTimeoutMs),
                 "the game window was not closed after the records dialog");
        QVERIFY(!form.isVisible());
        // The win must not outlast the game that was closed.
        QVERIFY(!GameWon);
    }
    // By now the inner block has destroyed the form, so it spent its whole life in the temporary
    // folder.
    QDir::setCurrent(previous);
}

void E2eRecordsDialog::underGnomeACloseRequestDuringTheRecordsDialogIsHonouredAfterIt()
{
    // An empty name means that every program needed is there; otherwise the test is skipped rather
    // than failed.
    if (const QString missing = TDesktop::MissingProgram(TCompositor::MutterNested);
        !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desk(TCompositor::MutterNested);
    QVERIFY2(desk.Started(),
             qPrintable(QStringLiteral("the compositor did not start: ") + desk.CompositorLog()));
    QVERIFY(desk.StartGame(PipstackProgram()));
    TGameWindow window;
    QVERIFY2(desk.WaitFor(
                 [&](const QImage& s) {
                     // The board is found in the screenshot itself, and the game counts as ready
                     // once each tile is read at its home cell. Starting up gets twice the usual
                     // limit.
                     window = FindBoard(s);
                     return window.Valid() && ReadCells(s, window) == HomeCells();
                 },
                 2 * StepTimeoutMs),
             "the whole solved board never showed");
    // The mapped one: Qt names its hidden leader window after the program too.
    QList<TWindowId> mains;
    for (const TWindowId w : desk.FindXWaylandWindows(QStringLiteral("^Pipstack$")))
        if (IsViewable(desk, w)) mains << w;
    // Exactly one has to remain, since the close request below goes to the first in the list.
    QCOMPARE(mains.size(), 1);

    desk.Key(QStringLiteral("alt+g"));
    desk.Key(QStringLiteral("r"));
    QList<TWindowId> records;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     records = desk.FindXWaylandWindows(QStringLiteral("^Records$"));
                     return records.size() == 1;
                 },
                 StepTimeoutMs),
             "Alt+G, R showed no window named Records");

    QVERIFY(AskToClose(desk, mains.first()));
    QTest::qWait(500);
    QVERIFY2(desk.GameRunning(), "the game ended while the records dialog was up");
    QCOMPARE(desk.FindXWaylandWindows(QStringLiteral("^Records$")).size(), 1);

    // The dialog's own close box.
    QVERIFY(AskToClose(desk, records.first()));
    // Here the request made before the dialog was closed has to end the game, with no further one
    // sent to the main window.
    QVERIFY2(QTest::qWaitFor([&] { return !desk.GameRunning(); }, StepTimeoutMs),
             qPrintable(QStringLiteral("the game still runs after the records dialog has "
                                       "closed; Records windows: %1")
                            .arg(desk.FindXWaylandWindows(QStringLiteral("^Records$")).size())));
}

int main(int argc, char* argv[])
{
    // The X server first: this test's own Qt connects to it.
    TDesktop desktop;
    Desktop = &desktop;
    // A server that did not start is not fatal here: the victory test checks Started() itself, and
    // the others bring their own.
    if (desktop.Started()) desktop.StartWindowManager();
    qputenv("DISPLAY", desktop.Display().toLocal8Bit());
    // Both variables have to be set before QApplication is made, which reads them once to choose
    // its platform and display. Naming xcb keeps Qt off a Wayland session it may have been started
    // from.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Made after the server's object and so destroyed before it: Qt drops its connection while the
    // server still runs.
    QApplication application(argc, argv);
    E2eRecordsDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_records_dialog.moc"
