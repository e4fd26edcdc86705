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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

} // namespace

class TestSolveTool : public QObject {
    Q_OBJECT
  private slots:
    void malformedInputIsRefusedWithExitStatusTwo_data();
    void malformedInputIsRefusedWithExitStatusTwo();
    void positionsBeforeABadLineAreAnsweredAsTheyCome();
    void aFailedWriteFailsTheRun_data();
    void aFailedWriteFailsTheRun();
    void anEndlessInputIsAnsweredWithinLittleMemory_data();
    void anEndlessInputIsAnsweredWithinLittleMemory();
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
    shortLine.replace(" -1 -1 -1 ", " -1 -1 ");
    QTest::newRow("30 values") << shortLine << "line 1: expected 31 values (cells 1..31), got 30";
    QTest::newRow("a word") << QByteArray("66 65 x\n") << "line 1: \"x\" is not an integer";
    QTest::newRow("a fraction") << QByteArray("66 6.5\n") << "\"6.5\" is not an integer";
    QTest::newRow("no tile") << Line(Arranged({{9, 45}}))
                             << "line 1: cell 9 holds 45, which is no tile";
    QTest::newRow("tile twice") << Line(Arranged({{29, 64}}))
                                << "line 1: tile 6|4 (64) appears twice, in cells 3 and 29";
    QTest::newRow("four empty cells")
        << Line(Arranged({{5, EmptyCell}})) << "line 1: 4 empty cells, expected exactly 3";
    QTest::newRow("nothing") << QByteArray() << "no position on standard input";
    QTest::newRow("a word of 900 characters")
        << "66 " + QByteArray(900, 'w') + "\n"
        << "line 1: \"" + QString(40, 'w') + "...\" (900 characters) is not an integer";
    // Refused at its length, before it is read whole.
    QTest::newRow("a line of 16 MB") << "66 " + QByteArray(16 << 20, 'w') + "\n"
                                     << "line 1: longer than 1000 characters, which no position is";
    QTest::newRow("a line of 1001 characters") << QByteArray(1001, ' ') + "\n"
                                               << "line 1: longer than 1000 characters";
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

void TestSolveTool::positionsBeforeABadLineAreAnsweredAsTheyCome()
{
    // Streamed: the good lines are answered before the bad one is read.
    const QByteArray padded = QByteArray(900, ' ') + Line(HomeCells());
    const TRun run = RunTool(Budget, Line(HomeCells()) + padded + Line(Arranged({{9, 45}})));
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains("line 3: cell 9 holds 45, which is no tile"), qPrintable(run.Err));
    QCOMPARE(run.Out.size(), 2);
    QVERIFY(run.Out[0].startsWith("solved: 0 moves, proven shortest, "));
    QVERIFY(run.Out[1].startsWith("solved: 0 moves, proven shortest, "));
}

void TestSolveTool::aFailedWriteFailsTheRun_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("arguments");
    const QList<QPair<QString, QString>> outputs = {{">/dev/full", "No space left on device"},
                                                    {">&-", "Bad file descriptor"}};
    const QList<QStringList> runs = {{"--seed", "1"},
                                     {"--deals", "2", "--seed", "1"},
                                     {"--help"},
                                     {"--print-deal", "--seed", "1"}};
    for (const auto& [redirection, reason] : outputs) {
        for (const QStringList& arguments : runs) {
            QTest::newRow(qPrintable(arguments.join(' ') + " " + redirection))
                << redirection << reason << arguments;
        }
    }
}

void TestSolveTool::aFailedWriteFailsTheRun()
{
    QFETCH(QString, redirection);
    QFETCH(QString, reason);
    QFETCH(QStringList, arguments);
    QProcess shell;
    shell.start("/bin/sh",
                QStringList{"-c", "exec \"$0\" \"$@\" " + redirection, PIPSTACK_SOLVE_PATH} +
                    arguments);
    QVERIFY(shell.waitForStarted());
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(120'000));
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    QCOMPARE(err, "pipstack-solve: write error: " + reason + "\n");
    QCOMPARE(shell.exitCode(), 1);
}

void TestSolveTool::anEndlessInputIsAnsweredWithinLittleMemory_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("lines");
    QByteArray deals;
    while (deals.size() < 1 << 16)
        deals += Line(SeededDeal(5));
    QTest::newRow("the same deal again and again") << deals << true;
    QTest::newRow("one line without end") << QByteArray(1 << 16, '6') << false;
}

void TestSolveTool::anEndlessInputIsAnsweredWithinLittleMemory()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, lines);
    // AddressSanitizer reserves terabytes of address space for itself.
    if (SanitizerBuild) QSKIP("a sanitizer build cannot start under ulimit -v");
    // Far less address space than an input held whole would need.
    QProcess tool;
    tool.start("/bin/sh", QStringList{"-c", "ulimit -v 200000 && exec \"$0\" \"$@\"",
                                      PIPSTACK_SOLVE_PATH, "--time", "600"});
    QVERIFY(tool.waitForStarted());
    QByteArray out;
    int answers = 0;
    // Fed as fast as the tool takes it, up to 400 MB, until five answers or an exit.
    for (qint64 fed = 0; fed < 400 << 20 && answers < 5 && tool.state() == QProcess::Running;) {
        if (tool.bytesToWrite() < chunk.size()) {
            tool.write(chunk);
            fed += chunk.size();
        }
        tool.waitForBytesWritten(100);
        tool.waitForReadyRead(10);
        out += tool.readAllStandardOutput();
        answers = static_cast<int>(out.count("solved: "));
    }
    tool.closeWriteChannel();
    if (tool.state() != QProcess::NotRunning && !tool.waitForFinished(120'000)) {
        tool.kill();
        tool.waitForFinished();
        QFAIL("the tool did not end when its input did");
    }
    out += tool.readAllStandardOutput();
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    if (lines) {
        QVERIFY2(out.count("solved: 38 moves, proven shortest") >= 5, out.right(300).constData());
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
    } else {
        QCOMPARE(err,
                 "pipstack-solve: line 1: longer than 1000 characters, which no position is\n");
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(out.isEmpty());
    }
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
    // Seed 125 is a deal that no budget here decides.
    const TRun run =
        RunTool({"--deals", "3", "--seed", "124", "--states", "100000", "--time", "600"});
    QCOMPARE(run.ExitCode, 0);
    const QStringList expected = {
        "deals: 3, seeds 124 to 126",     "solved: 2 (66.7 %)",    "proven shortest: ",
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
