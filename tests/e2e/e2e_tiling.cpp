#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

// A tiling window manager gives the window a tile larger than its limits and
// keeps it there: all of the client area past the board is background, also
// where a dialog stood over it.

namespace {

const QRect ClosePicture(88, 283, 77, 17);

QString Describe(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// The window's client area on the screen, as the X server says.
QRect ClientRect(const TDesktop& Desk, TWindowId Window)
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(Desk.Environment());
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
    if (!xwininfo.waitForFinished(WaitLimitMs)) return {};
    int values[4] = {0, 0, 0, 0};
    static const char* const keys[4] = {
        "Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split('\n'))
        for (int k = 0; k < 4; ++k)
            if (line.trimmed().startsWith(QLatin1String(keys[k])))
                values[k] = line.trimmed().mid(int(qstrlen(keys[k]))).trimmed().toInt();
    return QRect(values[0], values[1], values[2], values[3]);
}

TWindowId WaitForWindow(const TDesktop& Desk, const QString& Name)
{
    TWindowId window = 0;
    WaitUntil([&] {
        const QList<TWindowId> windows = Desk.FindWindows(Name);
        window = windows.size() == 1 ? windows.first() : 0;
        return window != 0;
    });
    return window;
}

// The board's extent in client pixels: every cell with its shadow.
QRect BoardExtent()
{
    QRect board;
    for (int i = 1; i <= CellCount; ++i)
        board |= QRect(HomePlace(i).X, HomePlace(i).Y, 86, 48);
    return board;
}

// The first pixel of Client (screen coordinates, below the menu bar from
// Origin down) that lies past the board and is not background; empty when
// there is none. Counts them in Wrong.
QString PastTheBoard(const QImage& Screen, const QRect& Client, QPoint Origin, int& Wrong)
{
    const QRect board = BoardExtent().translated(Origin);
    const QRect below(Client.left(), Origin.y(), Client.width(), Client.bottom() - Origin.y() + 1);
    QString first;
    Wrong = 0;
    for (int y = below.top(); y <= below.bottom(); ++y)
        for (int x = below.left(); x <= below.right(); ++x) {
            if (x <= board.right() && y <= board.bottom()) continue;
            const QRgb p = Screen.pixel(x, y);
            if (p == ToRgb(clGreen)) continue;
            if (Wrong++ == 0)
                first = QStringLiteral("%1,%2 is #%3")
                            .arg(x)
                            .arg(y)
                            .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    return first;
}

} // namespace

class E2eTiling : public QObject {
    Q_OBJECT
  private slots:
    void theTilePastTheBoardStaysGreenAfterTheRecordsDialog_data();
    void theTilePastTheBoardStaysGreenAfterTheRecordsDialog();
    void theGameMenuOpensBelowTheMenuBar_data();
    void theGameMenuOpensBelowTheMenuBar();
};

void E2eTiling::theTilePastTheBoardStaysGreenAfterTheRecordsDialog_data()
{
    QTest::addColumn<TCompositor>("compositor");
    // i3 on the test's own X server; sway with the game through its XWayland.
    QTest::newRow("i3") << TCompositor::None;
    QTest::newRow("sway, XWayland") << TCompositor::SwayHeadless;
}

void E2eTiling::theTilePastTheBoardStaysGreenAfterTheRecordsDialog()
{
    QFETCH(TCompositor, compositor);
    if (const QString missing = TDesktop::MissingProgram(compositor); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desk(compositor);
    QVERIFY2(desk.Started(),
             qPrintable(QStringLiteral("the desktop did not start: ") + desk.CompositorLog()));
    if (compositor == TCompositor::None)
        QVERIFY2(desk.StartWindowManager(QStringLiteral("i3")), "i3 did not start");
    QVERIFY(desk.StartGame(PipstackProgram()));
    const TWindowId main = WaitForWindow(desk, QStringLiteral("^Pipstack$"));
    QVERIFY2(main != 0, "the game's window never came up");

    // The window manager tiles the whole screen, past the window's limits.
    QRect client;
    QVERIFY2(
        WaitUntil([&] {
            client = ClientRect(desk, main);
            return client.width() > 650 && client.height() > 440;
        }),
        qPrintable(QStringLiteral("the tile is no larger than the limits: ") + Describe(client)));

    // The board at 100 %, at the tile's top-left under the menu bar.
    TGameWindow board;
    QVERIFY2(desk.WaitFor([&](const QImage& s) {
        board = FindBoard(s);
        return board.Valid() && ReadCells(s, board) == HomeCells();
    }),
             "the whole solved board never showed");
    QVERIFY2(board.ClientOrigin.x() == client.x() && board.ClientOrigin.y() > client.y() &&
                 board.ClientOrigin.y() < client.y() + 60,
             qPrintable(QStringLiteral("the board stands at %1,%2 in the client area %3")
                            .arg(board.ClientOrigin.x())
                            .arg(board.ClientOrigin.y())
                            .arg(Describe(client))));
    QVERIFY2(WaitUntil([&] { return desk.FocusedWindow() == main; }),
             "the game never held the keyboard");

    int wrong = 0;
    QString seen;
    const auto allGreen = [&](const QImage& s) {
        seen = PastTheBoard(s, client, board.ClientOrigin, wrong);
        return wrong == 0;
    };
    QVERIFY2(desk.WaitFor(allGreen),
             qPrintable(QStringLiteral("before the dialog, %1 pixels past the board are not "
                                       "background; the first: %2")
                            .arg(wrong)
                            .arg(seen)));

    // The records dialog stands centred on the screen, partly past the board.
    desk.Key(QStringLiteral("alt+g"));
    desk.Key(QStringLiteral("r"));
    const TWindowId records = WaitForWindow(desk, QStringLiteral("^Records$"));
    QVERIFY2(records != 0, "Alt+G, R showed no window named Records");
    QRect dialog;
    QVERIFY2(
        WaitUntil([&] {
            dialog = ClientRect(desk, records);
            return dialog.bottom() > board.ClientOrigin.y() + BoardExtent().bottom();
        }),
        qPrintable(
            QStringLiteral("the dialog stands at %1, not past the board").arg(Describe(dialog))));
    // Drawn before it is closed, so that its picture is what it leaves behind.
    QVERIFY2(desk.WaitFor([&](const QImage& s) {
        return s.pixel(dialog.center()) != ToRgb(clGreen) &&
               s.pixel(dialog.center()) != qRgb(0, 0, 0);
    }),
             "the dialog never drew itself");
    desk.Click(dialog.topLeft() + ClosePicture.center());
    QVERIFY2(
        WaitUntil([&] { return desk.FindWindows(QStringLiteral("^Records$"), false).isEmpty(); }),
        "a click on the Close picture left the dialog open");

    QVERIFY2(desk.WaitFor(allGreen),
             qPrintable(QStringLiteral("after the dialog, %1 pixels past the board are not "
                                       "background; the first: %2")
                            .arg(wrong)
                            .arg(seen)));
    const QImage after = desk.Screenshot();
    QCOMPARE(ReadCells(after, board), HomeCells());
    QCOMPARE(ClientRect(desk, main), client);
}

void E2eTiling::theGameMenuOpensBelowTheMenuBar_data()
{
    QTest::addColumn<TCompositor>("compositor");
    QTest::newRow("i3") << TCompositor::None;
    QTest::newRow("sway, XWayland") << TCompositor::SwayHeadless;
}

void E2eTiling::theGameMenuOpensBelowTheMenuBar()
{
    // Where the game believes its window stands, there its menus open.
    QFETCH(TCompositor, compositor);
    if (const QString missing = TDesktop::MissingProgram(compositor); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desk(compositor);
    QVERIFY2(desk.Started(),
             qPrintable(QStringLiteral("the desktop did not start: ") + desk.CompositorLog()));
    if (compositor == TCompositor::None)
        QVERIFY2(desk.StartWindowManager(QStringLiteral("i3")), "i3 did not start");
    QVERIFY(desk.StartGame(PipstackProgram()));
    const TWindowId main = WaitForWindow(desk, QStringLiteral("^Pipstack$"));
    QVERIFY2(main != 0, "the game's window never came up");
    QRect client;
    QVERIFY(WaitUntil([&] {
        client = ClientRect(desk, main);
        return client.width() > 650 && client.height() > 440;
    }));
    // The menu bar ends where the board's background begins.
    TGameWindow board;
    QVERIFY2(desk.WaitFor([&](const QImage& s) {
        board = FindBoard(s);
        return board.Valid() && ReadCells(s, board) == HomeCells();
    }),
             "the whole solved board never showed");
    QVERIFY(WaitUntil([&] { return desk.FocusedWindow() == main; }));
    const QList<TWindowId> before = desk.FindWindows(QStringLiteral(".*"));
    desk.Click(QPoint(client.x() + 15, (client.y() + board.ClientOrigin.y()) / 2));
    QRect menu;
    QVERIFY2(WaitUntil([&] {
                 for (const TWindowId id : desk.FindWindows(QStringLiteral(".*")))
                     if (!before.contains(id) && (menu = ClientRect(desk, id)).height() > 40)
                         return true;
                 return false;
             }),
             "a click on Game opened no menu");
    // sway keeps the window at its tile and answers the game's request for
    // its place with nothing: Qt must not take the window for standing there.
    QVERIFY2(menu.top() >= board.ClientOrigin.y() - 1 && menu.top() <= board.ClientOrigin.y() + 2 &&
                 menu.left() >= client.left() && menu.left() < client.left() + 20,
             qPrintable(QStringLiteral("the menu stands at %1 under the menu bar %2,%3 to %4")
                            .arg(Describe(menu))
                            .arg(client.x())
                            .arg(client.y())
                            .arg(board.ClientOrigin.y())));
    desk.Key(QStringLiteral("Escape"));
}

QTEST_GUILESS_MAIN(E2eTiling)

#include "e2e_tiling.moc"
