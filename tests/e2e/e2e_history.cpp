#include "TDesktop.h"

#include "Deal.h"
#include "Layout.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The player's own history as a player reaches it: the Game menu by its keys,
// a deal named by number and dealt, a number that names no deal refused, the
// statistics box opened and closed; on X11 and natively on Wayland.

namespace {

constexpr std::uint64_t SharedDeal = 8431207;

bool StartOnBoard(TDesktop& Desktop, TGameWindow& Window, const QStringList& Environment)
{
    if (!Desktop.StartGame(PipstackProgram(), QString(), Environment)) return false;
    return Desktop.WaitFor([&](const QImage& s) {
        Window = FindBoard(s);
        return Window.Valid() && ReadCells(s, Window) == HomeCells();
    });
}

} // namespace

class E2eHistory : public QObject {
    Q_OBJECT
  private slots:
    void aDealIsNamedByItsNumberFromTheKeyboard_data();
    void aDealIsNamedByItsNumberFromTheKeyboard();
};

void E2eHistory::aDealIsNamedByItsNumberFromTheKeyboard_data()
{
    QTest::addColumn<int>("compositor");
    QTest::newRow("X11, openbox") << int(TCompositor::None);
    QTest::newRow("native Wayland, GNOME (mutter)") << int(TCompositor::MutterNested);
}

void E2eHistory::aDealIsNamedByItsNumberFromTheKeyboard()
{
    QFETCH(int, compositor);
    const auto kind = static_cast<TCompositor>(compositor);
    if (const QString missing = TDesktop::MissingProgram(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TDesktop desktop(kind);
    QVERIFY2(desktop.Started(), qPrintable(desktop.CompositorLog()));
    if (kind == TCompositor::None) QVERIFY(desktop.StartWindowManager());
    TGameWindow window;
    const QStringList environment =
        kind == TCompositor::None
            ? QStringList()
            : QStringList{QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY")};
    QVERIFY2(StartOnBoard(desktop, window, environment), "the solved board never showed");
    // Keys reach a nested compositor only while the pointer is over it.
    desktop.Run({QStringLiteral("mousemove"), QString::number(window.ClientOrigin.x() + 300),
                 QString::number(window.ClientOrigin.y() + 10)});

    desktop.Key(QStringLiteral("alt+g"));
    desktop.Key(QStringLiteral("d"));
    QTest::qWait(500);
    desktop.Type(QStringLiteral("8 431 207"));
    desktop.Key(QStringLiteral("Return"));
    QVERIFY2(desktop.WaitFor(
                 [&](const QImage& s) { return ReadCells(s, window) == SeededDeal(SharedDeal); }),
             "the deal of the number typed never showed");

    // A number that names no deal leaves the board as it is.
    desktop.Key(QStringLiteral("alt+g"));
    desktop.Key(QStringLiteral("d"));
    QTest::qWait(500);
    desktop.Key(QStringLiteral("ctrl+a"));
    desktop.Type(QStringLiteral("1000000000"));
    desktop.Key(QStringLiteral("Return"));
    QTest::qWait(500);
    desktop.Key(QStringLiteral("Escape"));
    desktop.Key(QStringLiteral("F2"));
    std::array<int, 32> dealt{};
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        dealt = ReadCells(s, window);
        return dealt != SeededDeal(SharedDeal) && dealt != HomeCells();
    }),
             "F2 dealt nothing after the refused number: the box stayed or took the key");

    // The statistics box opens on the keys and closes on Enter, the game goes on.
    desktop.Key(QStringLiteral("alt+g"));
    desktop.Key(QStringLiteral("s"));
    if (kind == TCompositor::None)
        QVERIFY2(desktop.WaitFor([&](const QImage&) {
            return !desktop.FindWindows(QStringLiteral("^Statistics$")).isEmpty();
        }),
                 "no statistics box");
    else
        QTest::qWait(1000);
    desktop.Key(QStringLiteral("Return"));
    if (kind == TCompositor::None)
        QVERIFY(desktop.WaitFor([&](const QImage&) {
            return desktop.FindWindows(QStringLiteral("^Statistics$")).isEmpty();
        }));
    desktop.Key(QStringLiteral("F2"));
    QVERIFY2(desktop.WaitFor([&](const QImage& s) {
        const std::array<int, 32> now = ReadCells(s, window);
        return now != dealt && now != HomeCells();
    }),
             "F2 dealt nothing after the statistics box");
    QVERIFY(desktop.GameRunning());
    // Nothing was played, so nothing was counted or written.
    QVERIFY(!QDir(QDir(desktop.WorkDir()).filePath(QStringLiteral(".data"))).exists());
}

QTEST_MAIN(E2eHistory)
#include "e2e_history.moc"
