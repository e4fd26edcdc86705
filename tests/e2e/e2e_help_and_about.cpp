#include "Contrast.h"
#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

#include <cmath>

namespace {

constexpr int StepTimeoutMs = WaitLimitMs;

// The About box's link labels, at their places in its client area.
const QPoint MailOrigin(143, 104);
const QPoint HomePageOrigin(116, 124);
constexpr int LinkHeight = 12;

// Stands for the desktop's opener: each call becomes a line of the log, every
// argument in brackets, so that a split or added argument shows.
bool WriteRecorder(const QString& Folder, const QString& Log)
{
    QFile script(QDir(Folder).filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write("#!/bin/sh\n"
                 "line=\n"
                 "for a in \"$@\"; do line=\"$line[$a]\"; done\n"
                 "printf '%s\\n' \"$line\" >> '" +
                 Log.toUtf8() + "'\n");
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner |
                                 QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QStringList RecordedCalls(const QString& Log)
{
    QFile file(Log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The screen rectangle of the navy pixels in Band: a link's text and underline.
QRect NavyText(const QImage& Screen, const QRect& Band)
{
    QRect found;
    for (int y = Band.top(); y <= Band.bottom(); ++y)
        for (int x = Band.left(); x <= Band.right(); ++x)
            if (Screen.pixel(x, y) == ToRgb(clNavy)) found |= QRect(x, y, 1, 1);
    return found;
}

// The game started and drawn, holding the keyboard focus as it does on opening.
// The game at home, holding the keyboard focus.
TWindowId StartFocusedAtHome(TDesktop& Desktop, TGameWindow& Window,
                             const QStringList& Environment = {})
{
    if (!StartAtHome(Desktop, Window, Environment, StepTimeoutMs)) return 0;
    TWindowId main = 0;
    const bool focused = QTest::qWaitFor(
        [&] {
            const QList<TWindowId> found = Desktop.FindWindows(QStringLiteral("^Pipstack$"));
            main = found.size() == 1 ? found.first() : 0;
            return main != 0 && Desktop.FocusedWindow() == main;
        },
        StepTimeoutMs);
    return focused ? main : 0;
}

// No window manager brings a window forward when it is clicked, but the
// toolkit asks for the focus itself: a click on the empty end of the menu bar
// gives the keyboard back to the game without touching the board.
bool ClickIntoGame(const TDesktop& Desktop, TWindowId Main, const TGameWindow& Window)
{
    const QRect frame = Desktop.WindowGeometry(Main);
    Desktop.Click(QPoint(frame.right() - 20, frame.top() + Window.ClientOrigin.y() / 2));
    return QTest::qWaitFor([&] { return Desktop.FocusedWindow() == Main; }, StepTimeoutMs);
}

QString HelpWindowsNow(const TDesktop& Desktop)
{
    QStringList names;
    for (TWindowId w : Desktop.FindWindows(QStringLiteral("^Pipstack Help"), false))
        names << QStringLiteral("%1 \"%2\"").arg(w).arg(Desktop.WindowName(w));
    if (names.isEmpty()) names << QStringLiteral("no help window");
    return names.join(QStringLiteral(", ")) +
           QStringLiteral("; keyboard focus on %1").arg(Desktop.FocusedWindow());
}

// The viewer's title, as the toolkit may end it with the application's name.
bool IsHelpTitle(const QString& Name, const QString& Heading)
{
    const QString title = QStringLiteral("Pipstack Help - ") + Heading;
    return Name == title || Name == title + QStringLiteral(" \u2014 Pipstack");
}

// The dark pixels of the viewer's bottom-right corner: the caption of its
// Close button, when that is all there is.
QRect CloseCaption(const QImage& Screen, const QRect& Viewer)
{
    const QRect corner = QRect(Viewer.right() - 140, Viewer.bottom() - 50, 140, 50) &
                         QRect(0, 0, Screen.width(), Screen.height());
    QRect found;
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x)
            if (qGray(Screen.pixel(x, y)) < 80) found |= QRect(x, y, 1, 1);
    return found;
}

// Of the area's colours seen at least a few times, the one that stands out most from Ground.
QRgb MostContrasting(const QImage& Screen, const QRect& Area, QRgb Ground)
{
    QMap<QRgb, int> count;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            ++count[Screen.pixel(x, y) | 0xFF000000u];
    QRgb most = Ground;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() >= 5 && Contrast(it.key(), Ground) > Contrast(most, Ground)) most = it.key();
    return most;
}

} // namespace

class E2eHelpAndAbout : public QObject {
    Q_OBJECT
  private slots:
    void aboutLinksOpenTheSupportMailAndTheHomePageAndEnterClosesTheBox();
    void eachHelpCommandMovesTheOneViewerToItsTopic();
    void withoutAWindowManagerEscapeOrTheCloseButtonClosesTheViewer();
    void aboutBoxStaysReadableInADarkGtkTheme();
};

void E2eHelpAndAbout::aboutLinksOpenTheSupportMailAndTheHomePageAndEnterClosesTheBox()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString log = bin.filePath(QStringLiteral("opened.log"));
    QVERIFY(WriteRecorder(bin.path(), log));
    const QString path = bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH");
    TGameWindow window;
    const TWindowId main = StartFocusedAtHome(desktop, window, {QStringLiteral("PATH=") + path});
    QVERIFY2(main != 0, "the game did not open at home with the keyboard focus");

    desktop.Key(QStringLiteral("alt+h"));
    desktop.Key(QStringLiteral("a"));
    TWindowId box = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QList<TWindowId> found = desktop.FindWindows(QStringLiteral("^About$"));
                     box = found.size() == 1 ? found.first() : 0;
                     return box != 0;
                 },
                 StepTimeoutMs),
             "Alt+H, A showed no window named About");
    const QRect client = desktop.WindowGeometry(box);
    QCOMPARE(client.size(), QSize(329, 192));
    QCOMPARE(client.topLeft(),
             QPoint((TDesktop::ScreenWidth - 329) / 2, (TDesktop::ScreenHeight - 192) / 2));

    // Each link is found where it is drawn, its text starting at its label's left.
    const QRect mailBand(client.topLeft() + MailOrigin,
                         QSize(client.right() - MailOrigin.x() - client.left(), LinkHeight));
    const QRect homeBand(client.topLeft() + HomePageOrigin,
                         QSize(client.right() - HomePageOrigin.x() - client.left(), LinkHeight));
    QRect mail, homePage;
    QVERIFY2(desktop.WaitFor(
                 [&](const QImage& s) {
                     mail = NavyText(s, mailBand);
                     homePage = NavyText(s, homeBand);
                     return !mail.isEmpty() && !homePage.isEmpty();
                 },
                 StepTimeoutMs),
             "the About box shows no navy link text where its labels stand");
    QCOMPARE(mail.left(), mailBand.left());
    QCOMPARE(homePage.left(), homeBand.left());

    desktop.Click(mail.center());
    QVERIFY2(QTest::qWaitFor([&] { return !RecordedCalls(log).isEmpty(); }, StepTimeoutMs),
             "a click on the mail link reached no xdg-open");
    desktop.Click(homePage.center());
    QVERIFY2(QTest::qWaitFor([&] { return RecordedCalls(log).size() >= 2; }, StepTimeoutMs),
             "a click on the home page link reached no xdg-open");
    const QStringList expected{
        QStringLiteral("[mailto:%1]").arg(QStringLiteral(PIPSTACK_SUPPORT_MAIL)),
        QStringLiteral("[%1]").arg(QStringLiteral(PIPSTACK_HOME_PAGE))};
    QCOMPARE(RecordedCalls(log), expected);

    // F1 in the box asks for no help. The box goes away only after the F1 has
    // been handled, so a viewer it asked for would exist by then.
    desktop.Key(QStringLiteral("F1"));
    desktop.Key(QStringLiteral("Return"));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return desktop.FindWindows(QStringLiteral("^About$"), false).isEmpty(); },
                 StepTimeoutMs),
             "Enter did not close the About box");
    QVERIFY2(desktop.FindWindows(QStringLiteral("^Pipstack Help"), false).isEmpty(),
             qPrintable(QStringLiteral("F1 in the About box opened ") + HelpWindowsNow(desktop)));
    QCOMPARE(RecordedCalls(log), expected);
    QVERIFY(desktop.GameRunning());
}

void E2eHelpAndAbout::eachHelpCommandMovesTheOneViewerToItsTopic()
{
    struct TStep {
        QStringList Keys;
        QString Heading;
    };
    // Consecutive topics differ, so each new title shows that its request arrived.
    const TStep steps[] = {
        {{QStringLiteral("F1")}, QStringLiteral("The main window")},
        {{QStringLiteral("alt+h"), QStringLiteral("i")}, QStringLiteral("Contents")},
        {{QStringLiteral("alt+h"), QStringLiteral("h")}, QStringLiteral("How to play")},
        {{QStringLiteral("alt+h"), QStringLiteral("r")}, QStringLiteral("Rules")},
        {{QStringLiteral("alt+h"), QStringLiteral("c")}, QStringLiteral("Commands")},
        {{QStringLiteral("F1")}, QStringLiteral("The main window")},
    };
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TGameWindow window;
    const TWindowId main = StartFocusedAtHome(desktop, window);
    QVERIFY2(main != 0, "the game did not open at home with the keyboard focus");

    TWindowId viewer = 0;
    bool first = true;
    for (const TStep& step : steps) {
        const QString what =
            step.Keys.join(QLatin1Char(' ')) + QStringLiteral(" for ") + step.Heading;
        // The viewer took the focus when it came to the front.
        if (!first) QVERIFY2(ClickIntoGame(desktop, main, window), qPrintable(what));
        first = false;
        for (const QString& key : step.Keys)
            desktop.Key(key);
        TWindowId shown = 0;
        const bool arrived = QTest::qWaitFor(
            [&] {
                const QList<TWindowId> all =
                    desktop.FindWindows(QStringLiteral("^Pipstack Help"), false);
                shown = all.size() == 1 ? all.first() : 0;
                return shown != 0 && IsHelpTitle(desktop.WindowName(shown), step.Heading) &&
                       desktop.FocusedWindow() == shown;
            },
            StepTimeoutMs);
        QVERIFY2(arrived, qPrintable(what + QStringLiteral(": ") + HelpWindowsNow(desktop)));
        QCOMPARE(desktop.FindWindows(QStringLiteral("^Pipstack Help - ") + step.Heading),
                 QList<TWindowId>{shown});
        if (viewer == 0) viewer = shown;
        QVERIFY2(shown == viewer, qPrintable(what + QStringLiteral(": a second viewer")));
    }
    QVERIFY(desktop.GameRunning());
}

void E2eHelpAndAbout::withoutAWindowManagerEscapeOrTheCloseButtonClosesTheViewer()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TGameWindow window;
    const TWindowId main = StartFocusedAtHome(desktop, window);
    QVERIFY2(main != 0, "the game did not open at home with the keyboard focus");

    for (const bool byKey : {true, false}) {
        const QString how = byKey ? QStringLiteral("Escape") : QStringLiteral("its Close button");
        if (!byKey) QVERIFY2(ClickIntoGame(desktop, main, window), "the game took no focus");
        desktop.Key(QStringLiteral("F1"));
        TWindowId viewer = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QList<TWindowId> all =
                             desktop.FindWindows(QStringLiteral("^Pipstack Help"));
                         viewer = all.size() == 1 ? all.first() : 0;
                         return viewer != 0 && desktop.FocusedWindow() == viewer;
                     },
                     StepTimeoutMs),
                 qPrintable(QStringLiteral("F1 before ") + how + QStringLiteral(": ") +
                            HelpWindowsNow(desktop)));
        const QRect shown = desktop.WindowGeometry(viewer);
        QVERIFY2(QRect(0, 0, TDesktop::ScreenWidth, TDesktop::ScreenHeight).contains(shown),
                 "the viewer stands partly off the screen");
        QRect caption;
        QVERIFY2(desktop.WaitFor(
                     [&](const QImage& s) {
                         caption = CloseCaption(s, shown);
                         // One word on one line, not lines of the help text.
                         return caption.width() >= 15 && caption.width() <= 80 &&
                                caption.height() >= 5 && caption.height() <= 20;
                     },
                     StepTimeoutMs),
                 "no Close button is drawn in the viewer's bottom-right corner");
        if (byKey)
            desktop.Key(QStringLiteral("Escape"));
        else
            desktop.Click(caption.center());
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return desktop.FindWindows(QStringLiteral("^Pipstack Help")).isEmpty(); },
                StepTimeoutMs),
            qPrintable(how + QStringLiteral(" left ") + HelpWindowsNow(desktop)));
    }
    QVERIFY(desktop.GameRunning());
}

void E2eHelpAndAbout::aboutBoxStaysReadableInADarkGtkTheme()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TGameWindow window;
    const TWindowId main = StartFocusedAtHome(
        desktop, window,
        {QStringLiteral("QT_QPA_PLATFORMTHEME=gtk3"), QStringLiteral("GTK_THEME=Adwaita:dark")});
    QVERIFY2(main != 0, "the game did not open at home with the keyboard focus");
    // The theme took: the menu bar is dark.
    const QRect frame = desktop.WindowGeometry(main);
    const QPoint menuBar(frame.right() - 20, frame.top() + window.ClientOrigin.y() / 2);
    QVERIFY2(desktop.WaitFor([&](const QImage& s) { return qGray(s.pixel(menuBar)) < 100; },
                             StepTimeoutMs),
             "the menu bar is not dark: is qt6-gtk-platformtheme installed?");

    desktop.Key(QStringLiteral("alt+h"));
    desktop.Key(QStringLiteral("a"));
    TWindowId box = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QList<TWindowId> found = desktop.FindWindows(QStringLiteral("^About$"));
                     box = found.size() == 1 ? found.first() : 0;
                     return box != 0;
                 },
                 StepTimeoutMs),
             "Alt+H, A showed no window named About");
    const QPoint client = desktop.WindowGeometry(box).topLeft();
    // The labels in the panel at 8, 8, and the OK button inside its edge.
    const struct {
        const char* Name;
        QRect Area;
    } texts[] = {{"Version", QRect(8 + 155, 8 + 48, 60, 15)},
                 {"Copyright", QRect(8 + 88, 8 + 72, 150, 15)},
                 {"Email", QRect(8 + 100, 8 + 96, 30, 13)},
                 {"OK", QRect(133 + 4, 164 + 4, 66 - 8, 21 - 8)}};
    QImage screen;
    QVERIFY(desktop.WaitFor(
        [&](const QImage& s) {
            screen = s;
            return MostContrasting(s, texts[0].Area.translated(client), ToRgb(clSilver)) !=
                   ToRgb(clSilver);
        },
        StepTimeoutMs));
    for (const auto& text : texts) {
        const QRect area = text.Area.translated(client);
        // The OK button's face is the classic silver too.
        const QRgb ground = ToRgb(clSilver);
        const QRgb seen = MostContrasting(screen, area, ground);
        QVERIFY2(Contrast(seen, ground) >= 4.5,
                 qPrintable(QStringLiteral("%1: #%2 on the silver, contrast %3")
                                .arg(QString::fromLatin1(text.Name))
                                .arg(seen & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                                .arg(Contrast(seen, ground), 0, 'f', 1)));
    }
    const QRgb face = screen.pixel(client + QPoint(133 + 6, 164 + 10));
    QVERIFY2(Contrast(face, ToRgb(clSilver)) < 1.3,
             qPrintable(QStringLiteral("the OK button's face is #%1")
                            .arg(face & 0xFFFFFFu, 6, 16, QLatin1Char('0'))));
    desktop.Key(QStringLiteral("Return"));
    QVERIFY(QTest::qWaitFor(
        [&] { return desktop.FindWindows(QStringLiteral("^About$"), false).isEmpty(); },
        StepTimeoutMs));
}

QTEST_GUILESS_MAIN(E2eHelpAndAbout)
#include "e2e_help_and_about.moc"
