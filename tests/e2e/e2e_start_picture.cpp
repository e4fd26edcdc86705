#include "TDesktop.h"

#include "Colors.h"
#include "Layout.h"

#include <QDir>
#include <QFile>
#include <QTest>

class E2eStartPicture : public QObject {
    Q_OBJECT
  private slots:
    void theSolvedLayoutOpensMaximisedAtTheTopLeft();
};

void E2eStartPicture::theSolvedLayoutOpensMaximisedAtTheTopLeft()
{
    TDesktop desktop;
    QVERIFY2(desktop.Started(), "Xvfb did not start");
    TGameWindow window;
    QVERIFY(StartAtHome(desktop, window));
    const QImage screen = desktop.Screenshot();
    // Below the menu bar at the top-left of the screen, 650 x 440 in all.
    QVERIFY(window.ClientOrigin.y() > 10 && window.ClientOrigin.y() < 60);
    QCOMPARE(screen.pixel(649, 430), ToRgb(clGreen));
    QCOMPARE(screen.pixel(650, 430), qRgb(0, 0, 0));
    QCOMPARE(screen.pixel(10, 439), ToRgb(clGreen));
    QCOMPARE(screen.pixel(10, 440), qRgb(0, 0, 0));
    // The reserve cells hatched: outline on the left and bottom, a hatch line inside.
    for (int i = 29; i <= 31; ++i) {
        const TPlace p = HomePlace(i);
        QCOMPARE(ClientPixel(screen, window, p.X - 3, p.Y + 20), ToRgb(clBlack));
        QCOMPARE(ClientPixel(screen, window, p.X + 30, p.Y + 42), ToRgb(clBlack));
    }
    // No frame: not a single red pixel.
    int red = 0, lime = 0, shadow = 0;
    for (int y = window.ClientOrigin.y(); y < 440; ++y)
        for (int x = 0; x < 650; ++x)
            red += screen.pixel(x, y) == ToRgb(clRed);
    QCOMPARE(red, 0);
    // "Step: " and "0" in lime over black, left of the triangle above the reserve cells.
    for (int y = 294; y < 318; ++y) {
        for (int x = 9; x < 100; ++x) {
            const QRgb p = ClientPixel(screen, window, x, y);
            lime += p == ToRgb(clLime);
            shadow += p == ToRgb(clBlack);
        }
    }
    QVERIFY(lime > 100);
    QVERIFY(shadow > 50);
    int numberLime = 0;
    for (int y = 294; y < 318; ++y)
        for (int x = 60; x < 80; ++x)
            numberLime += ClientPixel(screen, window, x, y) == ToRgb(clLime);
    QVERIFY(numberLime > 20);
    // The records file of defaults is written at start-up.
    const QString records = QDir(desktop.WorkDir()).filePath(QStringLiteral("pipstk.rdt"));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(records).size() == 160; }, WaitLimitMs));
}

QTEST_GUILESS_MAIN(E2eStartPicture)
#include "e2e_start_picture.moc"
