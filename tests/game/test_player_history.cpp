#include "Deal.h"
#include "GameFixture.h"
#include "TDealNumberBox.h"
#include "TSolver.h"
#include "TStatisticsBox.h"
#include "TStatisticsFile.h"
#include "TTopTenBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

std::string StatisticsName()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("statistics")).toStdString();
}

TStatistics Figures()
{
    return TStatisticsFile(StatisticsName()).Read();
}

// Closes the records dialog whenever it comes up.
void CloseRecordsWhenShown()
{
    QTimer::singleShot(20, [] {
        auto* box = qobject_cast<TTopTenBox*>(QApplication::activeModalWidget());
        if (!box) return CloseRecordsWhenShown();
        AnswerRecords(*box);
    });
}

// A win in 1 + Detours steps: 1|1 out to reserve cell 30 and back, then 0|0 home.
void Win(TGameFixture& f, int Detours)
{
    f.Play(OneMoveFromSolved());
    f.MoveBackAndForth(26, 30, Detours);
    CloseRecordsWhenShown();
    f.Move(29, 28);
    QVERIFY(!f.Form->State().Board.Solved() || f.Form->State().Steps == 0);
}

// A game of the deal on the board with one move made: 1|1 out to the reserve.
void MoveOnce(TGameFixture& f)
{
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
}

// What the statistics box from the menu reads out.
QStringList BoxLines(TMainForm& Form)
{
    QStringList lines;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TStatisticsBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        lines = box->Lines();
        box->accept();
    });
    CommandOf(Form, QStringLiteral("&Statistics..."))->trigger();
    return lines;
}

QByteArray SolverDeal(std::uint64_t Number)
{
    QProcess tool;
    tool.start(QStringLiteral(PIPSTACK_SOLVE_TOOL),
               {QStringLiteral("--seed"), QString::number(Number), QStringLiteral("--print-deal")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput().trimmed();
}

QByteArray DealLine(const TCells& Cells)
{
    QByteArrayList values;
    for (int i = 1; i <= CellCount; ++i)
        values << QByteArray::number(Cells[i]);
    return values.join(' ');
}

// Answers the deal number box with Typed and Enter, then, if it stays, Escape.
void AnswerDealNumber(const QString& Typed, QString* Shown, QString* Message)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<TDealNumberBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        auto* edit = box->findChild<QLineEdit*>();
        *Shown = edit->text();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, Typed);
        QTest::keyClick(edit, Qt::Key_Return);
        *Message = box->Message();
        if (box->isVisible()) QTest::keyClick(edit, Qt::Key_Escape);
    });
}

} // namespace

class TestPlayerHistory : public QObject {
    Q_OBJECT
  private slots:
    void gamesCountFromTheFirstMoveAndEndAsWonOrLost();
    void aWinWithHintsCountsApart();
    void nothingIsWrittenUntilAGameIsPlayed();
    void aDealByNumberIsTheSolverToolsDealOfThatNumber();
    void aNumberThatNamesNoDealChangesNothing();
    void winnableOnlyDealsOnlyDealsTheSolverWins();
};

void TestPlayerHistory::gamesCountFromTheFirstMoveAndEndAsWonOrLost()
{
    auto f = std::make_unique<TGameFixture>();
    f->Form->show();
    // Left before its first move: no game at all.
    CommandOf(*f->Form, QStringLiteral("&New"))->trigger();
    CommandOf(*f->Form, QStringLiteral("&New"))->trigger();
    QCOMPARE(Figures().Played, 0);

    Win(*f, 0);
    Win(*f, 2);
    TStatistics s = Figures();
    QCOMPARE(s.Played, 2);
    QCOMPARE(s.Won, 2);
    QCOMPARE(s.CurrentStreak, 2);
    QCOMPARE(s.FewestSteps, 1);
    QCOMPARE(s.AverageStepsTenths(), std::optional<std::int64_t>(20));

    // Left by New after a move: lost, and the streak ends.
    MoveOnce(*f);
    QCOMPARE(Figures().Played, 3);
    QCOMPARE(Figures().CurrentStreak, 2);
    CommandOf(*f->Form, QStringLiteral("&New"))->trigger();
    QCOMPARE(Figures().CurrentStreak, 0);

    // Again leaves the game as lost; the replay is a game of its own, which
    // Undo back to the deal does not make a new one.
    MoveOnce(*f);
    CommandOf(*f->Form, QStringLiteral("&Again"))->trigger();
    f->Move(26, 30);
    CommandOf(*f->Form, QStringLiteral("&Undo"))->trigger();
    f->Move(26, 30);
    s = Figures();
    QCOMPARE(s.Played, 5);
    QCOMPARE(s.Won, 2);
    QCOMPARE(s.LongestStreak, 2);

    QCOMPARE(BoxLines(*f->Form),
             QStringList({"Games played: 5", "Games won: 2", "of them with hints: 0",
                          "Share won: 40 %", "Current streak: 0", "Longest streak: 2",
                          "Fewest steps of a win: 1", "Average steps: 2.0"}));

    // Exit without a win is a loss too; the next start reads the same figures.
    Win(*f, 0);
    MoveOnce(*f);
    CommandOf(*f->Form, QStringLiteral("E&xit"))->trigger();
    QCOMPARE(Figures().CurrentStreak, 0);
    f->Form = std::make_unique<TMainForm>(f->Desktop);
    QCOMPARE(BoxLines(*f->Form),
             QStringList({"Games played: 7", "Games won: 3", "of them with hints: 0",
                          "Share won: 42 %", "Current streak: 0", "Longest streak: 2",
                          "Fewest steps of a win: 1", "Average steps: 1.7"}));
}

void TestPlayerHistory::aWinWithHintsCountsApart()
{
    TGameFixture f;
    f.Form->show();
    f.Play(OneMoveFromSolved());
    PressKey(*f.Form, 'H', {});
    QTRY_VERIFY_WITH_TIMEOUT(!f.Form->HintText().isEmpty(), 10000);
    CloseRecordsWhenShown();
    PressKey(*f.Form, VK_RETURN, {});
    QCOMPARE(f.Form->State().Steps, 0);
    QCOMPARE(Figures().Won, 1);
    QCOMPARE(Figures().WonWithHints, 1);

    Win(f, 0);
    QCOMPARE(Figures().Won, 2);
    QCOMPARE(Figures().WonWithHints, 1);
}

void TestPlayerHistory::nothingIsWrittenUntilAGameIsPlayed()
{
    TGameFixture f;
    f.Form->show();
    CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
    CommandOf(*f.Form, QStringLiteral("&Again"))->trigger();
    CommandOf(*f.Form, QStringLiteral("E&xit"))->trigger();
    QVERIFY(!QDir(f.Dir.filePath(QStringLiteral("data"))).exists());
    QVERIFY(!QDir(f.Dir.filePath(QStringLiteral("config"))).exists());
}

void TestPlayerHistory::aDealByNumberIsTheSolverToolsDealOfThatNumber()
{
    TGameFixture f;
    f.Form->show();
    QString shown;
    QString message;
    AnswerDealNumber(QStringLiteral("8 431 207"), &shown, &message);
    CommandOf(*f.Form, QStringLiteral("&Deal by number..."))->trigger();
    QCOMPARE(shown, QString());
    QCOMPARE(message, QString());
    QVERIFY(f.Form->State().Playing);
    for (const std::uint64_t number : {std::uint64_t{8431207}, std::uint64_t{1}, LastDealNumber}) {
        if (number != 8431207) {
            AnswerDealNumber(QString::number(number), &shown, &message);
            CommandOf(*f.Form, QStringLiteral("&Deal by number..."))->trigger();
        }
        QCOMPARE(DealLine(f.Form->State().Board.Values()), SolverDeal(number));
        QCOMPARE(f.Form->State().Board.Values(), SeededDeal(number));
        QCOMPARE(f.Form->State().Steps, 0);
    }
    // The box shows the deal on the board, also after Again and a move.
    CommandOf(*f.Form, QStringLiteral("&Again"))->trigger();
    AnswerDealNumber(QStringLiteral("5"), &shown, &message);
    CommandOf(*f.Form, QStringLiteral("&Deal by number..."))->trigger();
    QCOMPARE(shown, QString::number(LastDealNumber));
}

void TestPlayerHistory::aNumberThatNamesNoDealChangesNothing()
{
    TGameFixture f;
    f.Form->show();
    f.Play(OneMoveFromSolved());
    f.Move(26, 30);
    const TCells before = f.Form->State().Board.Values();
    for (const char* typed : {"0", "1000000000", "deal 5", ""}) {
        QString shown;
        QString message;
        AnswerDealNumber(QString::fromLatin1(typed), &shown, &message);
        CommandOf(*f.Form, QStringLiteral("&Deal by number..."))->trigger();
        QCOMPARE(message, QStringLiteral("A deal number is a whole number from 1 to 999999999."));
        QCOMPARE(f.Form->State().Board.Values(), before);
        QCOMPARE(f.Form->State().Steps, 1);
    }
    // The game on the board is still the one played, not lost.
    QCOMPARE(Figures().CurrentStreak, 0);
    QCOMPARE(Figures().Played, 1);
}

void TestPlayerHistory::winnableOnlyDealsOnlyDealsTheSolverWins()
{
    TGameFixture f;
    f.Form->show();
    QAction* winnable = CommandOf(*f.Form, QStringLiteral("&Winnable deals only"));
    QVERIFY(winnable && winnable->isCheckable());
    MenuOf(*f.Form, QStringLiteral("&Game"))->aboutToShow();
    QVERIFY(!winnable->isChecked());
    winnable->trigger();
    QVERIFY(winnable->isChecked());
    for (int n = 0; n < 100; ++n) {
        CommandOf(*f.Form, QStringLiteral("&New"))->trigger();
        TBudget budget;
        budget.Time = std::chrono::seconds(10);
        budget.SeekShortest = false;
        const TSolution answer = Solve(f.Form->State().Board.Values(), budget);
        QVERIFY2(answer.Verdict == TVerdict::Solved,
                 qPrintable(DealLine(f.Form->State().Board.Values())));
    }
    // Kept for the next start, in the player's configuration folder.
    QFile settings(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                       .filePath(QStringLiteral("pipstack.conf")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("winnable-only=true"));
    winnable->trigger();
    QVERIFY(!winnable->isChecked());
}

QTEST_MAIN(TestPlayerHistory)
#include "test_player_history.moc"
