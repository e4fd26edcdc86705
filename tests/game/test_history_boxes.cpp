#include "Colors.h"
#include "TCanvas.h"
#include "TDealNumberBox.h"
#include "TStatisticsBox.h"
#include "TStatisticsFile.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

namespace {

std::string Contents(const std::string& Name)
{
    std::ifstream in(Name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TStatistics ASeason()
{
    TStatistics s;
    for (const int steps : {44, 38, 0, 41}) {
        s.CountPlayed();
        if (steps)
            s.CountWin(steps, steps == 38);
        else
            s.CountLoss();
    }
    s.CountPlayed();
    return s;
}

// Answers the question box that the next event-loop turn shows.
void AnswerQuestion(QMessageBox::StandardButton Answer, QString* Text)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        *Text = box->text();
        box->button(Answer)->click();
    });
}

// Whether every label's text fits its label, as the player must read it whole.
void RequireNoClippedText(const QWidget& Box)
{
    for (const QLabel* label : Box.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->wordWrap()) continue;
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(width <= label->width(), qPrintable(label->text()));
        QVERIFY2(label->fontMetrics().height() <= label->height(), qPrintable(label->text()));
    }
}

// How many pixels of a part are near black and near white.
std::pair<int, int> DarkAndLight(const QImage& Image, const QRect& Part)
{
    int dark = 0;
    int light = 0;
    for (int y = Part.top(); y <= Part.bottom(); ++y) {
        for (int x = Part.left(); x <= Part.right(); ++x) {
            const int v = qGray(Image.pixel(x, y));
            dark += v < 64;
            light += v > 224;
        }
    }
    return {dark, light};
}

} // namespace

class TestHistoryBoxes : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void statisticsShowTheFiguresOfTheFile();
    void resetAsksFirstAndANoChangesNothing();
    void aDamagedFileIsSaidOnce();
    void aFileThatCannotBeUsedIsSaidAndCountsAsNone();
    void statisticsTextStaysDarkOnTheSilverInADarkTheme();
    void theDealNumberBoxShowsTheDealOnTheBoard();
    void aNamedDealIsTaken_data();
    void aNamedDealIsTaken();
    void aTextThatNamesNoDealIsRefusedAndTheBoxStays_data();
    void aTextThatNamesNoDealIsRefusedAndTheBoxStays();

  private:
    std::unique_ptr<QTemporaryDir> Folder;
    std::string Name;
};

void TestHistoryBoxes::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    Name = Folder->filePath(QStringLiteral("statistics")).toStdString();
}

void TestHistoryBoxes::statisticsShowTheFiguresOfTheFile()
{
    TStatisticsFile file(Name);
    file.Change([](TStatistics& s) { s = ASeason(); });
    TStatisticsBox box(file, {}, nullptr);
    const QStringList expected = {"Games played: 5",           "Games won: 3",
                                  "of them with hints: 1",     "Share won: 60 %",
                                  "Current streak: 1",         "Longest streak: 2",
                                  "Fewest steps of a win: 38", "Average steps: 41.0"};
    QCOMPARE(box.Lines(), expected);
    QCOMPARE(box.Message(), QString());
    QCOMPARE(box.accessibleDescription(), expected.join(QLatin1Char(' ')));
    RequireNoClippedText(box);

    // A screen reader reads the box's figures, each with its name.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(dialog);
    QCOMPARE(dialog->text(QAccessible::Description), expected.join(QLatin1Char(' ')));
    QStringList read;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* Part) {
        for (int i = 0; i < Part->childCount(); ++i) {
            QAccessibleInterface* child = Part->child(i);
            if (child->role() == QAccessible::StaticText) read << child->text(QAccessible::Name);
            walk(child);
        }
    };
    walk(dialog);
    for (const QString& line : expected)
        QVERIFY2(read.contains(line), qPrintable(line));

    TStatisticsFile none(Name + ".none");
    TStatisticsBox fresh(none, {}, nullptr);
    QCOMPARE(fresh.Lines(), QStringList({"Games played: 0", "Games won: 0", "of them with hints: 0",
                                         "Share won: -", "Current streak: 0", "Longest streak: 0",
                                         "Fewest steps of a win: -", "Average steps: -"}));
}

void TestHistoryBoxes::resetAsksFirstAndANoChangesNothing()
{
    TStatisticsFile file(Name);
    file.Change([](TStatistics& s) { s = ASeason(); });
    const std::string before = Contents(Name);
    TStatisticsBox box(file, {}, nullptr);
    box.show();
    auto* reset = box.findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(reset);
    QCOMPARE(reset->text(), QStringLiteral("&Reset..."));

    QString question;
    AnswerQuestion(QMessageBox::No, &question);
    reset->click();
    QCOMPARE(question, QStringLiteral("Reset the statistics? Every count starts again from zero."));
    QCOMPARE(Contents(Name), before);
    QCOMPARE(box.Lines().first(), QStringLiteral("Games played: 5"));

    AnswerQuestion(QMessageBox::Yes, &question);
    reset->click();
    QCOMPARE(Contents(Name), WriteStatistics({}));
    QCOMPARE(box.Lines().first(), QStringLiteral("Games played: 0"));
    QVERIFY(box.isVisible());
}

void TestHistoryBoxes::aDamagedFileIsSaidOnce()
{
    std::ofstream(Name) << "not the figures\n";
    TStatisticsFile file(Name);
    {
        TStatisticsBox box(file, {}, nullptr);
        QVERIFY2(box.Message().contains(QString::fromStdString(Name + ".damaged")),
                 qPrintable(box.Message()));
        QVERIFY(box.Message().contains(QStringLiteral("counting has started again")));
        QVERIFY(box.accessibleDescription().endsWith(box.Message()));
        QCOMPARE(box.Lines().first(), QStringLiteral("Games played: 0"));
    }
    TStatisticsBox again(file, {}, nullptr);
    QCOMPARE(again.Message(), QString());
}

void TestHistoryBoxes::aFileThatCannotBeUsedIsSaidAndCountsAsNone()
{
    QVERIFY(::mkdir(Name.c_str(), 0700) == 0);
    TStatisticsFile file(Name);
    TStatisticsBox box(file, {}, nullptr);
    QCOMPARE(box.Message(), QStringLiteral("The statistics file cannot be used: I/O error 103."));
    QCOMPARE(box.Lines().first(), QStringLiteral("Games played: 0"));
}

void TestHistoryBoxes::statisticsTextStaysDarkOnTheSilverInADarkTheme()
{
    const QPalette old = QApplication::palette();
    QPalette dark = old;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, QColor(0x30, 0x30, 0x30));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(dark);
    TStatisticsFile file(Name);
    file.Change([](TStatistics& s) { s = ASeason(); });
    TStatisticsBox statistics(file, {}, nullptr);
    TDealNumberBox deal(1234, nullptr);
    QApplication::setPalette(old);

    for (QWidget* box : {static_cast<QWidget*>(&statistics), static_cast<QWidget*>(&deal)}) {
        const QImage picture = box->grab().toImage();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            const QRect part(label->mapTo(box, QPoint(0, 0)), label->size());
            const auto [darkPixels, lightPixels] = DarkAndLight(picture, part);
            QVERIFY2(darkPixels > 0 && lightPixels == 0, qPrintable(label->text()));
            QCOMPARE(picture.pixelColor(part.topLeft()), ToQColor(clSilver));
        }
    }
}

void TestHistoryBoxes::theDealNumberBoxShowsTheDealOnTheBoard()
{
    TDealNumberBox box(8431207, nullptr);
    auto* edit = box.findChild<QLineEdit*>();
    QCOMPARE(edit->text(), QStringLiteral("8431207"));
    QCOMPARE(edit->selectedText(), edit->text());
    QCOMPARE(edit->accessibleDescription(),
             QStringLiteral("The deal on the board is number 8431207."));
    RequireNoClippedText(box);

    TDealNumberBox none(0, nullptr);
    QCOMPARE(none.findChild<QLineEdit*>()->text(), QString());
}

void TestHistoryBoxes::aNamedDealIsTaken_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint64>("number");
    QTest::newRow("plain") << "8431207" << quint64(8431207);
    QTest::newRow("in groups") << "8 431 207" << quint64(8431207);
    QTest::newRow("the first") << "1" << quint64(1);
    QTest::newRow("the last") << "999999999" << quint64(999999999);
    QTest::newRow("leading zeros") << "0042" << quint64(42);
}

void TestHistoryBoxes::aNamedDealIsTaken()
{
    QFETCH(QString, typed);
    QFETCH(quint64, number);
    TDealNumberBox box(77, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* edit = box.findChild<QLineEdit*>();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(quint64(box.Number()), number);
    QVERIFY(!box.isVisible());
}

void TestHistoryBoxes::aTextThatNamesNoDealIsRefusedAndTheBoxStays_data()
{
    QTest::addColumn<QString>("typed");
    for (const char* text : {"", " ", "0", "1000000000", "-5", "12a", "3.5", "99999999999999999999",
                             "18446744073709551617"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestHistoryBoxes::aTextThatNamesNoDealIsRefusedAndTheBoxStays()
{
    QFETCH(QString, typed);
    TDealNumberBox box(77, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* edit = box.findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(box.isVisible());
    QCOMPARE(quint64(box.Number()), quint64(0));
    QCOMPARE(box.Message(), QStringLiteral("A deal number is a whole number from 1 to 999999999."));
    QCOMPARE(edit->accessibleDescription(), box.Message());
    QVERIFY(edit->hasFocus());
}

QTEST_MAIN(TestHistoryBoxes)
#include "test_history_boxes.moc"
