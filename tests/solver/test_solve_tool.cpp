/*
 * Runs the solver's command-line program as a child process and checks what its user would see:
 * the exit status, the lines on standard output and the messages on standard error. RunTool starts
 * one process per call, hands it the whole input and gathers the three results in a TRun. Line
 * writes a position in the form the tool reads, and PlayMoves plays the printed moves back. The
 * deals and the rule that the answers are held against are linked into this test, so both programs
 * must be built from the same rules.
 */
#include "SolverFixtures.h"

#include "Deal.h"
#include "TSolver.h"

#include <QProcess>
#include <QTest>

namespace {

// What one run left behind. ExitCode stays -1 when the process did not start or did not end
// normally, a value no test here expects.
struct TRun {
    int ExitCode = -1;
    QStringList Out; // lines of standard output
    QString Err;
};

// Runs the tool once and blocks until it has ended or five minutes have passed.
TRun RunTool(const QStringList& Arguments, const QByteArray& Input = {})
{
    QProcess tool;
    tool.start(PIPSTACK_SOLVE_PATH, Arguments);
    if (!tool.waitForStarted()) return {};
    tool.write(Input);
    // The tool sees the end of its input only once this channel is closed. A tool that reads to
    // the end would otherwise keep waiting.
    tool.closeWriteChannel();
    tool.waitForFinished(300'000);
    TRun run;
    run.ExitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    // Empty lines are dropped, so the tests can count lines without the empty piece after the last
    // newline.
    run.Out = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.Err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// Writes cells 1 to 31 in order as one line of tool input. A space follows each value, the last
// one too, so the line ends in a space and a newline; the tests that cut or compare such lines
// depend on that ending.
QByteArray Line(const TCells& Cells)
{
    QByteArray line;
    for (int c = 1; c <= CellCount; ++c)
        line += QByteArray::number(Cells[c]) + ' ';
    return line + '\n';
}

// The moves of the tool's answer for one position, played on Cells under the
// game's rule; false at the first move that is malformed or illegal.
bool PlayMoves(const QStringList& Lines, TCells& Cells)
{
    for (const QString& line : Lines) {
        // A colon marks a summary such as "solved: 1 moves", which ends the moves of this
        // position.
        if (line.contains(':')) break;
        const QStringList parts = line.split(' ');
        if (parts.size() != 2) return false;
        bool sourceOk = false, targetOk = false;
        const int s = parts[0].toInt(&sourceOk);
        const int t = parts[1].toInt(&targetOk);
        // The range is checked before the rule is asked, since s and t index Cells.
        if (!sourceOk || !targetOk || !InRange(s, 1, CellCount) || !InRange(t, 1, CellCount)) {
            return false;
        }
        if (!MoveLegal(Cells, s, t)) return false;
        // Cells belongs to the caller, who can ask afterwards whether the position reached is
        // solved.
        std::swap(Cells[s], Cells[t]);
    }
    return true;
}

const QStringList Budget = {"--states", "400000", "--time", "600"};

} // namespace

class TestSolveTool : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs a slot with its table by name: the one ending in _data runs first and fills
    // the rows. Rename both together.
    void malformedInputIsRefusedWithExitStatusTwo_data();
    void malformedInputIsRefusedWithExitStatusTwo();
    void badOptionIsRefusedWithExitStatusTwo_data();
    void badOptionIsRefusedWithExitStatusTwo();
    void positionOneMoveFromSolvedGetsThatMoveAndSummary();
    void everyInputLineGetsItsOwnAnswer();
    void seedDealIsTheDealOfThatSeed();
    void seedSolutionPlaysLegallyToSolved();
    void dealsPrintTheTally();
    void dealsUpToTheLastSeedAreTheSeedsReported();
};

void TestSolveTool::malformedInputIsRefusedWithExitStatusTwo_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    const QByteArray home = Line(HomeCells());
    QByteArray shortLine = home;
    // A line of home ends in its three empty cells. Taking one -1 out leaves 30 of the 31 values.
    shortLine.replace(" -1 -1 -1 ", " -1 -1 ");
    QTest::newRow("30 values") << shortLine << "line 1: expected 31 values (cells 1..31), got 30";
    QTest::newRow("a word") << QByteArray("66 65 x\n") << "line 1: \"x\" is not an integer";
    QTest::newRow("a fraction") << QByteArray("66 6.5\n") << "\"6.5\" is not an integer";
    QTest::newRow("no tile") << Line(Arranged({{9, 45}}))
                             << "line 1: cell 9 holds 45, which is no tile";
    // 6|4 already stands in its home cell 3. The copy in cell 29 also leaves only two cells empty,
    // yet the repeated tile is what must be reported.
    QTest::newRow("tile twice") << Line(Arranged({{29, 64}}))
                                << "line 1: tile 6|4 (64) appears twice, in cells 3 and 29";
    QTest::newRow("four empty cells")
        << Line(Arranged({{5, EmptyCell}})) << "line 1: 4 empty cells, expected exactly 3";
    QTest::newRow("second line bad, first good")
        << home + Line(Arranged({{9, 45}})) << "line 2: cell 9 holds 45, which is no tile";
    QTest::newRow("nothing") << QByteArray() << "no position on standard input";
    // 16 << 20 is 16777216 characters. The message must quote the first 40 and still give the full
    // length.
    QTest::newRow("a word of 16 MB")
        << "66 " + QByteArray(16 << 20, 'w') + "\n"
        << "line 1: \"" + QString(40, 'w') + "...\" (16777216 characters) is not an integer";
}

void TestSolveTool::malformedInputIsRefusedWithExitStatusTwo()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    const TRun run = RunTool(Budget, input);
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err.left(300)));
    // What is echoed of the input is cut.
    QVERIFY2(run.Err.size() < 300, qPrintable(QString::number(run.Err.size())));
    // Nothing is solved, not even the good lines before a bad one.
    QVERIFY2(run.Out.isEmpty(), qPrintable(run.Out.join('\n')));
}

void TestSolveTool::badOptionIsRefusedWithExitStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << QStringList{"--fast"} << "unknown option --fast";
    QTest::newRow("seed without number") << QStringList{"--seed"} << "--seed needs a whole number";
    QTest::newRow("negative seed") << QStringList{"--seed", "-3"} << "--seed needs a whole number";
    QTest::newRow("no time") << QStringList{"--time", "0"} << "--time needs a number of seconds";
    QTest::newRow("no states") << QStringList{"--states", "0"} << "--states needs at least 1";
    QTest::newRow("no deals") << QStringList{"--deals", "0"} << "--deals needs at least 1";
    QTest::newRow("print-deal alone") << QStringList{"--print-deal"} << "--print-deal needs --seed";
    // Seeds are 32 bits: the run would wrap to 0 and 1.
    QTest::newRow("deals past the last seed")
        << QStringList{"--deals", "3", "--seed", "4294967295"}
        << "--deals 3 from seed 4294967295 runs past seed 4294967295";
}

void TestSolveTool::badOptionIsRefusedWithExitStatusTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The position on standard input is a good one, so only the options can cause the refusal.
    const TRun run = RunTool(arguments, Line(HomeCells()));
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    QVERIFY(run.Err.contains("usage: pipstack-solve"));
    QVERIFY(run.Out.isEmpty());
}

void TestSolveTool::positionOneMoveFromSolvedGetsThatMoveAndSummary()
{
    const TRun run = RunTool(Budget, Line(Arranged({{28, EmptyCell}, {29, 0}})));
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out.size(), 2);
    // A move is printed as source, then target: 0|0 goes from cell 29 to its home, cell 28.
    QCOMPARE(run.Out[0], "29 28");
    QVERIFY2(run.Out[1].startsWith("solved: 1 moves, proven shortest, "), qPrintable(run.Out[1]));
}

void TestSolveTool::everyInputLineGetsItsOwnAnswer()
{
    // Blank lines are skipped; each position ends with its summary line.
    const QByteArray input = Line(HomeCells()) + "\n" +
                             Line(Arranged({{27, 0}, {28, EmptyCell}, {29, 10}})) +
                             Line(Arranged({{1, EmptyCell}, {31, 66}}));
    const TRun run = RunTool(Budget, input);
    // An unsolvable position is an answer, not an error, so the status stays 0.
    QCOMPARE(run.ExitCode, 0);
    // One line for the solved position, one for the unsolvable one, and two for the last: its move
    // and its summary.
    QCOMPARE(run.Out.size(), 4);
    QVERIFY(run.Out[0].startsWith("solved: 0 moves, proven shortest, "));
    QVERIFY(run.Out[1].startsWith("unsolvable: 1 states, "));
    QCOMPARE(run.Out[2], "31 1");
    QVERIFY(run.Out[3].startsWith("solved: 1 moves, proven shortest, "));
}

void TestSolveTool::seedDealIsTheDealOfThatSeed()
{
    // 0 and 4294967295 are the two ends of the 32-bit seed range.
    for (const std::uint32_t seed : {0u, 1u, 42u, 4294967295u}) {
        const TRun run = RunTool({"--seed", QString::number(seed), "--print-deal"});
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Out.size(), 1);
        // Line puts a space before the newline and the tool does not, so that space is taken off.
        // The newline lost in splitting the output is put back.
        QCOMPARE(run.Out[0].toUtf8() + '\n', Line(SeededDeal(seed)).replace(" \n", "\n"));
    }
}

void TestSolveTool::seedSolutionPlaysLegallyToSolved()
{
    TCells cells = SeededDeal(5);
    const TRun run = RunTool(QStringList{"--seed", "5"} + Budget);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(!run.Out.isEmpty());
    QVERIFY(PlayMoves(run.Out, cells));
    QVERIFY(IsSolved(cells));
    const QString summary = run.Out.last();
    // Each line but the last is a move, so the summary must count one less than there are lines.
    QVERIFY2(summary.startsWith(QString("solved: %1 moves, ").arg(run.Out.size() - 1)),
             qPrintable(summary));
}

void TestSolveTool::dealsPrintTheTally()
{
    // Seed 3 is a deal that no budget here decides.
    const TRun run =
        RunTool({"--deals", "3", "--seed", "2", "--states", "100000", "--time", "600"});
    QCOMPARE(run.ExitCode, 0);
    // Only the start of each line is compared, which leaves the measured times open. Two deals of
    // three make 66.7 %, one makes 33.3 %.
    const QStringList expected = {
        "deals: 3, seeds 2 to 4",         "solved: 2 (66.7 %)",    "proven shortest: ",
        "proven unsolvable: 0 (0.0 %)",   "undecided: 1 (33.3 %)", "time per deal: median ",
        "time to first solution: median "};
    QCOMPARE(run.Out.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(run.Out[i].startsWith(expected[i]), qPrintable(run.Out[i]));
    }
}

void TestSolveTool::dealsUpToTheLastSeedAreTheSeedsReported()
{
    // The second deal has the highest 32-bit seed, so this run ends exactly at the limit and must
    // not be refused. 1000 states are enough, as only the seeds are checked and not the verdicts.
    const TRun run = RunTool(
        {"--deals", "2", "--seed", "4294967294", "--verbose", "--states", "1000", "--time", "600"});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.size() >= 3);
    QVERIFY2(run.Out[0].startsWith("deal 4294967294: "), qPrintable(run.Out[0]));
    QVERIFY2(run.Out[1].startsWith("deal 4294967295: "), qPrintable(run.Out[1]));
    QCOMPARE(run.Out[2], QStringLiteral("deals: 2, seeds 4294967294 to 4294967295"));
}

// No application object is created. The blocking waits of QProcess work without an event loop.
QTEST_APPLESS_MAIN(TestSolveTool)
#include "test_solve_tool.moc"
