#include "TDesktop.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Where the keyboard puts the pointer, read from outside: after each key the
// pointer stands at one point of the cursor cell, 41 across and 8 down from
// the tile face's top-left corner, under any frame, menu font and scale. The
// corner is found in the screenshot: a black pixel with green to its left
// and above it.
class E2eKeyboardPointer : public QObject {
    Q_OBJECT
  private slots:
    void thePointerLandsAtOnePointOfTheCell_data();
    void thePointerLandsAtOnePointOfTheCell();
};

namespace {

constexpr QRgb Black = 0xff000000;
constexpr QRgb Green = 0xff008000;

QPoint PointerOf(const TDesktop& Desktop)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("x:(\\d+) y:(\\d+)"))
            .match(Desktop.Query({QStringLiteral("getmouselocation")}));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

QRgb At(const QImage& Image, QPoint P)
{
    return Image.rect().contains(P) ? (Image.pixel(P) | 0xff000000) : 0;
}

} // namespace

void E2eKeyboardPointer::thePointerLandsAtOnePointOfTheCell_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("fontDpi");
    QTest::addColumn<int>("scale");
    QTest::newRow("no window manager") << QString() << QStringList() << 0 << 1;
    QTest::newRow("openbox") << QStringLiteral("openbox") << QStringList() << 0 << 1;
    // A 37-pixel title bar.
    QTest::newRow("metacity") << QStringLiteral("metacity") << QStringList() << 0 << 1;
    // A menu bar twice as tall, in device pixels as the rest.
    QTest::newRow("Xft.dpi 192, the toolkit's scaling off")
        << QString() << QStringList{QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0")} << 192 << 1;
    QTest::newRow("200 %") << QString() << QStringList{QStringLiteral("QT_SCALE_FACTOR=2")} << 0
                           << 2;
}

void E2eKeyboardPointer::thePointerLandsAtOnePointOfTheCell()
{
    QFETCH(QString, windowManager);
    QFETCH(QStringList, environment);
    QFETCH(int, fontDpi);
    QFETCH(int, scale);
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    if (fontDpi) {
        // As the desktop's settings publish it, on the root window.
        QProcess xprop;
        xprop.setProcessEnvironment(desktop.Environment());
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("-f"),
                     QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"),
                     QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                     QStringLiteral("Xft.dpi:\t%1\n").arg(fontDpi)});
        QVERIFY(xprop.waitForFinished(10000) && xprop.exitCode() == 0);
    }
    if (!windowManager.isEmpty())
        QVERIFY2(desktop.StartWindowManager(windowManager), qPrintable(windowManager));
    QVERIFY(desktop.StartGame(PipstackProgram(), QString(), environment));
    QVERIFY2(
        WaitUntil([&] { return !desktop.FindWindows(QStringLiteral("^Pipstack$")).isEmpty(); }),
        "no game window");
    // The start picture is on the screen: every tile at home.
    QVERIFY(desktop.WaitFor([](const QImage& s) { return s.pixelColor(5, 5).isValid(); }));
    QTest::qWait(500);
    QPoint last = PointerOf(desktop);
    // From cell 1 along the top row: cells 2 to 6.
    for (int cell = 2; cell <= 6; ++cell) {
        desktop.Key(QStringLiteral("Right"));
        QPoint pointer;
        QVERIFY2(WaitUntil([&] {
                     pointer = PointerOf(desktop);
                     return pointer != last;
                 }),
                 qPrintable(QStringLiteral("cell %1: the pointer stayed at %2,%3")
                                .arg(cell)
                                .arg(last.x())
                                .arg(last.y())));
        last = pointer;
        const QPoint corner = pointer - QPoint(41, 8) * scale;
        QString seen;
        const bool onCell = desktop.WaitFor([&](const QImage& s) {
            seen =
                QStringLiteral("pointer %1,%2: corner %3, left %4, above %5")
                    .arg(pointer.x())
                    .arg(pointer.y())
                    .arg(QColor(At(s, corner)).name(), QColor(At(s, corner - QPoint(1, 0))).name(),
                         QColor(At(s, corner - QPoint(0, 1))).name());
            return At(s, corner) == Black && At(s, corner - QPoint(1, 0)) == Green &&
                   At(s, corner - QPoint(0, 1)) == Green &&
                   At(s, corner + QPoint(0, scale)) == Black;
        });
        QVERIFY2(onCell, qPrintable(QStringLiteral("cell %1: ").arg(cell) + seen));
    }
}

QTEST_GUILESS_MAIN(E2eKeyboardPointer)
#include "e2e_keyboard_pointer.moc"
