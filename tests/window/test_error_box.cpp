/*
 * Exercises the error box on three levels: the text rule alone, the real modal box, and the path
 * from a thrown exception to a shown error. The text rows call ErrorBoxText directly. The box test
 * opens a real QMessageBox and reads it from a timer, because ShowErrorBox does not return until
 * the box is answered. The handler test passes a recording desktop to RunHandler, so its error
 * lands in a list and nothing opens.
 */
#include "ErrorBox.h"
#include "TRecordingDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

class TestErrorBox : public QObject {
    Q_OBJECT
  private slots:
    void errorBoxAddsAFullStopAfterCharactersAboveIt_data();
    void errorBoxAddsAFullStopAfterCharactersAboveIt();
    void errorBoxIsAStopBoxWithOkAndTheApplicationTitle();
    void aHandlerErrorEndsTheHandlerAndIsShown();
};

void TestErrorBox::errorBoxAddsAFullStopAfterCharactersAboveIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << QStringLiteral("Invalid numeric input")
                            << QStringLiteral("Invalid numeric input.");
    QTest::newRow("digit") << QStringLiteral("I/O error 103") << QStringLiteral("I/O error 103.");
    // The rule compares character codes: '/' is 47, one above '.' at 46, so it gains a stop, while
    // '-' at 45 does not.
    QTest::newRow("slash, just above") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("full stop itself") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("dash, just below") << QStringLiteral("a-") << QStringLiteral("a-");
    QTest::newRow("space") << QStringLiteral("a ") << QStringLiteral("a ");
    QTest::newRow("empty") << QString() << QString();
}

void TestErrorBox::errorBoxAddsAFullStopAfterCharactersAboveIt()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(text), shown);
}

void TestErrorBox::errorBoxIsAStopBoxWithOkAndTheApplicationTitle()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box is modal: answer it from the event loop it runs.
    std::function<void()> answer = [&] {
        // Null until the box is up, so the lambda queues itself again every 10 ms; giving up here
        // would leave the box open and the test hanging.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        // Everything is copied out before the click, which closes the box and lets ShowErrorBox
        // return.
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    };
    // Queued before the blocking call, since nothing after that call runs until the box closes.
    QTimer::singleShot(0, answer);
    ShowErrorBox(QStringLiteral("I/O error 103"));
    QCOMPARE(title, QStringLiteral("Pipstack"));
    QCOMPARE(text, QStringLiteral("I/O error 103."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestErrorBox::aHandlerErrorEndsTheHandlerAndIsShown()
{
    TRecordingDesktop desktop;
    // What the handler did before the error stands; the throw itself ends it.
    bool started = false;
    const bool ran = RunHandler(desktop, nullptr, [&] {
        started = true;
        throw std::runtime_error("Invalid numeric input");
    });
    bool finished = false;
    // A second, clean run shows that the earlier failure does not stick and that success returns
    // true.
    const bool ranClean = RunHandler(desktop, nullptr, [&] { finished = true; });
    QVERIFY(started);
    QVERIFY(!ran);
    QVERIFY(ranClean);
    QVERIFY(finished);
    // One entry in all: the clean run adds none.
    QCOMPARE(desktop.Errors, QStringList{QStringLiteral("Invalid numeric input.")});
}

QTEST_MAIN(TestErrorBox)
#include "test_error_box.moc"
