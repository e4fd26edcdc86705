#include "WindowSystem.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

class TestNormalStateHold : public QObject {
    Q_OBJECT
  private slots:
    void afterAMaximiseTheOuterLimitIsSentAgain();
};

// Qt's offscreen platform reports the restored size before the normal state,
// so no resize follows the state change, as after Maximise on KWin.
void TestNormalStateHold::afterAMaximiseTheOuterLimitIsSentAgain()
{
    const QSize maxOuter(650, 440);
    QWidget window;
    window.setMaximumSize(644, 407);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.windowHandle()->setMaximumSize(maxOuter);
    HoldNormalState(&window, maxOuter);

    window.setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY2(window.windowHandle()->maximumSize() != maxOuter,
                 "the limit was not lifted in the maximised state");
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.windowHandle()->maximumSize(), maxOuter);
    QCOMPARE(window.size(), QSize(400, 300));
}

QTEST_MAIN(TestNormalStateHold)
#include "test_normal_state_hold.moc"
