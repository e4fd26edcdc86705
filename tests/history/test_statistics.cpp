#include "TStatistics.h"

#include <QTest>

#include <string>

class TestStatistics : public QObject {
    Q_OBJECT
  private slots:
    void aSeasonOfGamesCountsStreaksAndSteps();
    void figuresReadBackAsWritten();
    void damagedText_data();
    void damagedText();
    void aLaterVersionsFigureIsSkipped();
    void countsNeverWrapRound();
};

void TestStatistics::aSeasonOfGamesCountsStreaksAndSteps()
{
    TStatistics s;
    struct TGame {
        int Steps;
        bool Won;
        bool WithHints;
    };
    // won, won, lost, won with hints, won, won, lost
    const TGame season[] = {{40, true, false}, {36, true, false}, {0, false, false},
                            {44, true, true},  {38, true, false}, {41, true, false},
                            {0, false, false}};
    for (const TGame& g : season) {
        s.CountPlayed();
        if (g.Won)
            s.CountWin(g.Steps, g.WithHints);
        else
            s.CountLoss();
    }
    // A game begun and never ended stays played.
    s.CountPlayed();

    QCOMPARE(s.Played, 8);
    QCOMPARE(s.Won, 5);
    QCOMPARE(s.WonWithHints, 1);
    QCOMPARE(s.CurrentStreak, 0);
    QCOMPARE(s.LongestStreak, 3);
    QCOMPARE(s.FewestSteps, 36);
    QCOMPARE(s.SharePercent(), 62);
    // (40 + 36 + 44 + 38 + 41) / 5 = 39.8
    QCOMPARE(s.AverageStepsTenths(), std::optional<std::int64_t>(398));
}

void TestStatistics::figuresReadBackAsWritten()
{
    TStatistics s;
    QCOMPARE(ReadStatistics(WriteStatistics(s)), std::optional<TStatistics>(s));
    QCOMPARE(s.AverageStepsTenths(), std::optional<std::int64_t>());
    QCOMPARE(s.SharePercent(), 0);

    s.Played = 12;
    s.Won = 7;
    s.WonWithHints = 2;
    s.CurrentStreak = 1;
    s.LongestStreak = 4;
    s.FewestSteps = 33;
    s.StepsOfWins = 290;
    QCOMPARE(ReadStatistics(WriteStatistics(s)), std::optional<TStatistics>(s));
}

void TestStatistics::damagedText_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray whole = "Pipstack statistics 1\nplayed 3\nwon 2\nwon-with-hints 0\n"
                             "current-streak 1\nlongest-streak 2\nfewest-steps 30\n"
                             "steps-of-wins 70\n";
    QVERIFY(ReadStatistics(whole.toStdString()));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another file") << QByteArray("[settings]\nplayed=3\n");
    QTest::newRow("cut short") << whole.left(whole.size() - 1);
    QTest::newRow("a figure missing") << QByteArray(whole).replace("won 2\n", "");
    QTest::newRow("a figure twice") << QByteArray(whole).replace("won 2\n", "won 2\nwon 2\n");
    QTest::newRow("negative") << QByteArray(whole).replace("played 3", "played -3");
    QTest::newRow("not a number") << QByteArray(whole).replace("played 3", "played three");
    QTest::newRow("past the range") << QByteArray(whole).replace("played 3", "played 9999999999");
    QTest::newRow("more won than played")
        << QByteArray(whole).replace("won 2\n", "won 4\n").replace("wins 70", "wins 130");
    QTest::newRow("a streak longer than the wins")
        << QByteArray(whole).replace("longest-streak 2", "longest-streak 3");
    QTest::newRow("wins without their fewest steps")
        << QByteArray(whole).replace("fewest-steps 30", "fewest-steps 0");
    QTest::newRow("steps below the fewest times the wins")
        << QByteArray(whole).replace("steps-of-wins 70", "steps-of-wins 50");
    QTest::newRow("more steps than wins can take")
        << QByteArray(whole).replace("steps-of-wins 70", "steps-of-wins 1201");
    QTest::newRow("a zero byte") << QByteArray(whole).replace("won 2", QByteArray("won 2\0", 6));
}

void TestStatistics::damagedText()
{
    QFETCH(QByteArray, text);
    QCOMPARE(ReadStatistics(text.toStdString()), std::optional<TStatistics>());
}

void TestStatistics::aLaterVersionsFigureIsSkipped()
{
    TStatistics s;
    s.CountPlayed();
    s.CountWin(50, false);
    const std::string text = WriteStatistics(s) + "fastest-seconds 93\n";
    QCOMPARE(ReadStatistics(text), std::optional<TStatistics>(s));
}

void TestStatistics::countsNeverWrapRound()
{
    TStatistics s;
    s.Played = s.Won = s.CurrentStreak = s.LongestStreak = std::numeric_limits<int>::max();
    s.FewestSteps = 30;
    s.StepsOfWins = std::int64_t{TStatistics::StepLimit} * s.Won;
    s.CountPlayed();
    s.CountWin(40, false);
    QCOMPARE(s.Played, std::numeric_limits<int>::max());
    QCOMPARE(s.Won, std::numeric_limits<int>::max());
    QCOMPARE(s.CurrentStreak, std::numeric_limits<int>::max());
    QCOMPARE(s.SharePercent(), 100);
    QCOMPARE(s.AverageStepsTenths(), std::optional<std::int64_t>(6000));
    QCOMPARE(ReadStatistics(WriteStatistics(s)), std::optional<TStatistics>(s));
}

QTEST_APPLESS_MAIN(TestStatistics)
#include "test_statistics.moc"
