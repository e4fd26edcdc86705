#include "TDesktop.h"

#include "SpokenWords.h"

#include "FullSet.h"
#include "Hint.h"
#include "Layout.h"
#include "TSolver.h"
#include "WonGame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>

// The game played by ear through Orca itself: Orca 43 and speech-dispatcher
// in a session bus of the test's own, with the accessibility bus, and the
// real game with accessibility on. What is checked is what Orca says, read
// from its own debug output, word for word.

namespace {

TDesktop* Desktop = nullptr;

// Orca on a loaded machine may take many seconds to speak.
constexpr int Patience = 90000;

// Orca, its speech server and the accessibility bus, in one process group
// of their own, so that ending the group ends every process they started.
// speech-dispatcher runs in the foreground with a module that writes each
// text it is given to a file; libao's null driver, since espeak-ng hangs
// opening a sound device there is none of.
class TOrca {
  public:
    bool Start(QString* Problem)
    {
        if (!Home.isValid()) return Fail(Problem, QStringLiteral("no temporary folder"));
        const QDir home(Home.path());
        home.mkpath(QStringLiteral(".config/speech-dispatcher/modules"));
        home.mkpath(QStringLiteral("runtime"));
        home.mkpath(QStringLiteral("bin"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        Write(home.filePath(QStringLiteral(".libao")), "default_driver=null\n");
        Write(home.filePath(QStringLiteral(".config/speech-dispatcher/speechd.conf")),
              "AddModule \"file\" \"sd_generic\" \"file.conf\"\n"
              "DefaultModule file\n"
              "AudioOutputMethod \"libao\"\n");
        Write(home.filePath(QStringLiteral(".config/speech-dispatcher/modules/file.conf")),
              "GenericExecuteSynth \"echo \\'$DATA\\' >> " + SpokenFile().toUtf8() +
                  "\"\n"
                  "AddVoice \"en\" \"MALE1\" \"file\"\n");
        QProcessEnvironment env = Desktop->Environment();
        env.insert(QStringLiteral("HOME"), Home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        env.insert(QStringLiteral("PATH"), home.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.setChildProcessModifier([] { ::setpgid(0, 0); });
        // The accessibility bus and the speech server first, so that Orca finds
        // them and has no others started for it.
        const QString script =
            QStringLiteral(
                "%1 --launch-immediately &\n"
                "i=0; until dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
                "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q true || "
                "[ $i -ge 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
                "speech-dispatcher --run-single --timeout 0 > \"$HOME/speechd.log\" 2>&1 &\n"
                "socket=\"$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock\"\n"
                "i=0; while [ ! -S \"$socket\" ] && [ $i -lt 1200 ]; do "
                "sleep 0.1; i=$((i+1)); done\n"
                // Orca looks for other Orcas of the user with pgrep, kills them
                // with --replace and will not start beside one: another test's
                // Orca is no business of this one, so it sees its own group alone.
                "printf '#!/bin/sh\\nexec /usr/bin/pgrep -g %s \"$@\"\\n' $$ > "
                "\"$HOME/bin/pgrep\"\n"
                "chmod +x \"$HOME/bin/pgrep\"\n"
                "exec orca --debug-file '%2' > /dev/null\n")
                .arg(QStringLiteral(PIPSTACK_ATSPI_BUS_LAUNCHER), DebugFile());
        Process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        if (!Process.waitForStarted(10000))
            return Fail(Problem, QStringLiteral("the shell did not start"));
        if (!WaitToHear(QStringLiteral("Screen reader on"), 120000))
            return Fail(Problem, QStringLiteral("Orca did not say \"Screen reader on\""));
        return true;
    }

    ~TOrca()
    {
        if (Process.state() == QProcess::NotRunning) return;
        const pid_t group = static_cast<pid_t>(Process.processId());
        ::kill(-group, SIGTERM);
        if (!Process.waitForFinished(5000)) ::kill(-group, SIGKILL);
        Process.waitForFinished(5000);
        // What the shell left, Orca's children and the speech server, goes with the group.
        ::kill(-group, SIGKILL);
    }

    // Waits until Orca says something that contains Words; what is said
    // before is passed over, and kept in Spoken. The speech server hands its
    // module one sentence at a time, so the sentences are heard one by one.
    bool WaitToHear(const QString& Words, int TimeoutMs = Patience, QStringList* Spoken = nullptr)
    {
        const QStringList sentences = Words.split(QStringLiteral(". "));
        for (qsizetype i = 0; i < sentences.size(); ++i) {
            const QString part =
                i + 1 < sentences.size() ? sentences[i] + QLatin1Char('.') : sentences[i];
            if (!WaitToHearOne(part, TimeoutMs, Spoken)) return false;
        }
        return true;
    }

    bool WaitToHearOne(const QString& Words, int TimeoutMs, QStringList* Spoken)
    {
        bool ended = false;
        const bool heard = WaitUntil(
            [&] {
                // Nothing more will be said: stop waiting, and say why.
                if (Process.state() == QProcess::NotRunning || Process.waitForFinished(0))
                    return ended = true;
                for (const QString& line : NewLines())
                    Unheard.push_back(line);
                while (!Unheard.empty()) {
                    const QString line = Unheard.front();
                    Unheard.pop_front();
                    if (Spoken) *Spoken << line;
                    Recent << line;
                    if (Recent.size() > 12) Recent.removeFirst();
                    if (line.contains(Words)) {
                        LastHeard = line;
                        return true;
                    }
                }
                return false;
            },
            TimeoutMs);
        if (ended) {
            qWarning("Orca has ended while the test waited to hear \"%s\" (another Orca started "
                     "with --replace kills every Orca of the user); it said last: %s",
                     qPrintable(Words), qPrintable(Recent.join(QStringLiteral(" | "))));
            return false;
        }
        if (!heard)
            qWarning("waited to hear \"%s\"; Orca said last: %s", qPrintable(Words),
                     qPrintable(Recent.join(QStringLiteral(" | "))));
        return heard;
    }

    // Waits until nothing more is said for a moment, so that the next key
    // interrupts nothing still to be said.
    void WaitQuiet()
    {
        qint64 size = -1;
        QElapsedTimer still;
        WaitUntil(
            [&] {
                const qint64 now = QFileInfo(SpokenFile()).size();
                if (now != size) {
                    size = now;
                    still.start();
                }
                return still.elapsed() >= 500;
            },
            Patience);
    }

    // The line that WaitToHear heard last.
    QString LastHeard;

  private:
    static bool Fail(QString* Problem, const QString& Why)
    {
        *Problem = Why;
        return false;
    }
    static void Write(const QString& Path, const QByteArray& Text)
    {
        QFile file(Path);
        if (file.open(QIODevice::WriteOnly)) file.write(Text);
    }
    QString DebugFile() const { return QDir(Home.path()).filePath(QStringLiteral("orca.debug")); }
    QString SpokenFile() const { return QDir(Home.path()).filePath(QStringLiteral("spoken.txt")); }

    // The lines spoken since the last call, as the speech server's module was
    // given them. Orca's debug file has them too ("SPEECH OUTPUT"), but it
    // writes them only as its buffer fills.
    QStringList NewLines()
    {
        QFile file(SpokenFile());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(Read)) return {};
        QStringList lines;
        for (;;) {
            const QByteArray line = file.readLine();
            // A line Orca is still writing is read whole next time.
            if (!line.endsWith('\n')) break;
            Read += line.size();
            lines << QString::fromUtf8(line).trimmed();
        }
        return lines;
    }

    QTemporaryDir Home;
    QProcess Process;
    qint64 Read = 0;
    std::deque<QString> Unheard;
    QStringList Recent;
};

} // namespace

class E2eOrca : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void theBoardIsSpokenAndSaysToPressF2();
    void aRefusalIsSpoken();
    void aMenuCommandIsSpokenOnce();
    void aHintIsSpokenAndItsMoveIsMadeByEnter();
    void aboutSaysItsTitleNameAndVersion();
    void theHelpIsReadByLineAndItsLinksFollowed();
    void aWinIsPlayedByEarIntoTheRecordsTable();

  private:
    void Keys(const QStringList& Names);
    void Click(int Cell);
    void WalkCursorTo(int Cell);
    std::array<int, 32> ScreenCells() { return ReadCells(Desktop->Screenshot(), Game); }
    bool Deal();
    bool OpenMenu(const QString& Letter, const QString& FirstItem);

    std::unique_ptr<TOrca> Orca;
    TGameWindow Game;
    int Cursor = 1;
    std::array<int, 32> Values{};
};

void E2eOrca::initTestCase()
{
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
             "no session bus: the test runs inside dbus-run-session");
    Orca = std::make_unique<TOrca>();
    QString problem;
    QVERIFY2(Orca->Start(&problem), qPrintable(problem));
    // A window manager hands the game the keyboard, as on a desktop.
    QVERIFY2(Desktop->StartWindowManager(), "openbox did not start");
    QVERIFY(Desktop->StartGame(PipstackProgram(), QString(),
                               {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")}));
    QVERIFY(Desktop->WaitFor(
        [&](const QImage& Screen) {
            Game = FindBoard(Screen);
            return Game.Valid() && ReadCells(Screen, Game) == HomeCells();
        },
        Patience));
    // The keys go to the game only once the window manager has given it the keyboard.
    QVERIFY(WaitUntil(
        [] {
            const QList<TWindowId> game = Desktop->FindWindows(QStringLiteral("^Pipstack$"));
            return game.size() == 1 && Desktop->FocusedWindow() == game.first();
        },
        Patience));
}

void E2eOrca::cleanupTestCase()
{
    Desktop->StopGame();
    Orca.reset();
}

void E2eOrca::Keys(const QStringList& Names)
{
    for (const QString& name : Names) {
        Orca->WaitQuiet();
        Desktop->Run({QStringLiteral("key"), name});
    }
}

void E2eOrca::Click(int Cell)
{
    Orca->WaitQuiet();
    const TPlace place = HomePlace(Cell);
    Desktop->Click(Game.ClientOrigin + QPoint(place.X + 20, place.Y + 20));
}

void E2eOrca::WalkCursorTo(int Cell)
{
    const int forward = (Cell - Cursor + CellCount) % CellCount;
    const bool right = forward <= CellCount / 2;
    const int presses = right ? forward : CellCount - forward;
    for (int i = 0; i < presses; ++i) {
        Keys({right ? QStringLiteral("Right") : QStringLiteral("Left")});
        Cursor = right ? Cursor % CellCount + 1 : (Cursor + CellCount - 2) % CellCount + 1;
        QVERIFY(Orca->WaitToHear(Capital(Place(Cursor)) + QStringLiteral(": ")));
    }
}

bool E2eOrca::OpenMenu(const QString& Letter, const QString& FirstItem)
{
    // On a loaded machine the bridge hands each key on only once the screen
    // reader has seen it, and a quick Alt+G may reach the game as Alt alone:
    // Alt is held until Orca has said it, and the command's letter waits for
    // the menu to be heard.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Orca->WaitQuiet();
        Desktop->Run({QStringLiteral("keydown"), QStringLiteral("alt")});
        const bool held = Orca->WaitToHear(QStringLiteral("alt"), 20000);
        Desktop->Run({QStringLiteral("key"), Letter});
        const bool opened = held && Orca->WaitToHear(FirstItem, 20000);
        Desktop->Run({QStringLiteral("keyup"), QStringLiteral("alt")});
        if (opened) return true;
        Keys({QStringLiteral("Escape")});
    }
    return false;
}

bool E2eOrca::Deal()
{
    const std::array<int, 32> before = ScreenCells();
    Keys({QStringLiteral("F2")});
    if (!Orca->WaitToHear(QStringLiteral("New deal."))) return false;
    return WaitUntil(
        [&] {
            Values = ScreenCells();
            return IsFullSet(Values) && Values != before;
        },
        Patience);
}

void E2eOrca::theBoardIsSpokenAndSaysToPressF2()
{
    // The window opens with the keyboard on the first cell, and before the
    // first deal the player is told what to do.
    QVERIFY(Orca->WaitToHear(QStringLiteral("Row 1, cell 1: six and six, at home")));
    QVERIFY(Orca->WaitToHear(QStringLiteral("Press F2 to deal.")));
    // A message is said alone, with no word of Orca's for its role.
    QCOMPARE(Orca->LastHeard, QStringLiteral("Press F2 to deal."));
    // The game learns that Orca listens to its keys a moment after it shows:
    // the first keys may go unheard, so step on until one is.
    bool heard = false;
    for (int tries = 0; tries < 20 && !heard; ++tries) {
        Keys({QStringLiteral("Right")});
        heard = Orca->WaitToHear(QStringLiteral("Row 1, cell "), 3000);
    }
    QVERIFY2(heard, "no key was heard");
    Cursor =
        Orca->LastHeard.section(QLatin1Char(' '), 3, 3).section(QLatin1Char(':'), 0, 0).toInt();
    QVERIFY2(Cursor > 1 && Cursor <= 7, qPrintable(Orca->LastHeard));
    WalkCursorTo(1);
    QCOMPARE(Orca->LastHeard, QStringLiteral("Row 1, cell 1: six and six, at home."));
    Keys({QStringLiteral("Return")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Press F2 to deal.")));
    Keys({QStringLiteral("Left")});
    Cursor = CellCount;
    QVERIFY(Orca->WaitToHear(
        QStringLiteral("Reserve 3: empty, takes two and two once reserve 2 holds one and one")));
    WalkCursorTo(1);
    QVERIFY(Deal());
}

void E2eOrca::aRefusalIsSpoken()
{
    // A tile other than 0|0 onto the empty reserve 1, which takes only 0|0.
    const int source = Values[Cursor] != 0 ? Cursor : Cursor % 28 + 1;
    WalkCursorTo(source);
    Keys({QStringLiteral("Return")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Picked %1.").arg(Tile(Values[source]))));
    WalkCursorTo(29);
    QCOMPARE(Orca->LastHeard, QStringLiteral("Reserve 1: empty, takes zero and zero."));
    Keys({QStringLiteral("Return")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("%1 cannot go on reserve 1: it takes zero and zero.")
                                 .arg(Capital(Tile(Values[source])))));
    QCOMPARE(ScreenCells(), Values);
}

void E2eOrca::aMenuCommandIsSpokenOnce()
{
    // Again from the menu: the words once, and the cell the keyboard comes back
    // to does not repeat them.
    QVERIFY2(OpenMenu(QStringLiteral("g"), QStringLiteral("New")),
             "the Game menu was never heard to open");
    Keys({QStringLiteral("a")});
    QStringList spoken;
    QVERIFY(Orca->WaitToHear(QStringLiteral("Same deal again."), Patience, &spoken));
    Keys({QStringLiteral("Right")});
    Cursor = Cursor % CellCount + 1;
    QVERIFY(Orca->WaitToHear(Capital(Place(Cursor)) + QStringLiteral(": "), Patience, &spoken));
    const qsizetype times = std::count_if(spoken.begin(), spoken.end(), [](const QString& s) {
        return s.contains(QStringLiteral("Same deal again."));
    });
    QVERIFY2(times == 1, qPrintable(spoken.join(QStringLiteral(" | "))));
    QCOMPARE(ScreenCells(), Values);
}

void E2eOrca::aHintIsSpokenAndItsMoveIsMadeByEnter()
{
    // A deal whose shortest win the hint proves: its length is what is said.
    THint expected;
    for (int deal = 0; deal < 40; ++deal) {
        expected = FindHint(Values, Values);
        if (expected.Kind == THint::TKind::Win) break;
        QVERIFY(Deal());
    }
    QVERIFY2(expected.Kind == THint::TKind::Win, "no deal in 40 whose win the hint proves");
    Keys({QStringLiteral("h")});
    const QString words = expected.Steps == 1
                              ? QStringLiteral("A win takes 1 more step.")
                              : QStringLiteral("A win takes %1 more steps.").arg(expected.Steps);
    QVERIFY(Orca->WaitToHear(words, 3 * Patience));
    // The focus is on the cell the tile goes to: Enter makes the move there.
    Keys({QStringLiteral("Return")});
    std::array<int, 32> after{};
    QVERIFY(WaitUntil(
        [&] {
            after = ScreenCells();
            return after != Values;
        },
        Patience));
    int target = 0;
    for (int i = 1; i <= CellCount; ++i)
        if (Values[i] < 0 && after[i] >= 0) target = i;
    QVERIFY(target > 0);
    QVERIFY(Orca->WaitToHear(
        QStringLiteral("Moved %1 to %2. Step 1.").arg(Tile(after[target]), Place(target))));
    Cursor = target;
    // Taken back, for the win that follows.
    Keys({QStringLiteral("BackSpace")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Move taken back.")));
    QVERIFY(WaitUntil([&] { return ScreenCells() == Values; }, Patience));
}

void E2eOrca::aboutSaysItsTitleNameAndVersion()
{
    QVERIFY2(OpenMenu(QStringLiteral("h"), QStringLiteral("Index")),
             "the Help menu was never heard to open");
    Keys({QStringLiteral("a")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("About dialog")));
    QVERIFY(Orca->WaitToHear(QStringLiteral("Pipstack Version ") +
                             QStringLiteral(PIPSTACK_VERSION) + QLatin1Char('.')));
    QVERIFY(Orca->WaitToHear(QStringLiteral("OK push button")));
    // OK has the keyboard: Enter closes the box, and the board has it again.
    Keys({QStringLiteral("Return")});
    QVERIFY(Orca->WaitToHear(Capital(Place(Cursor)) + QStringLiteral(": ")));
}

void E2eOrca::theHelpIsReadByLineAndItsLinksFollowed()
{
    // F1 opens the help at the main window's topic, its title said.
    Keys({QStringLiteral("F1")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Pipstack Help - The main window.")));
    // Down reads the topic's next line. Tab, as Qt has it, selects the links
    // from the top of the text, each said as selected; Enter follows the
    // second, How to play: its heading is said, and Down reads on from there.
    Keys({QStringLiteral("Down")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("The green window holds the playing field")));
    Keys({QStringLiteral("Tab")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("The main window")));
    QVERIFY(Orca->WaitToHear(QStringLiteral("selected")));
    Keys({QStringLiteral("Tab")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("How to play")));
    QVERIFY(Orca->WaitToHear(QStringLiteral("selected")));
    Keys({QStringLiteral("Return")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("How to play")));
    QCOMPARE(Orca->LastHeard, QStringLiteral("How to play."));
    QVERIFY(WaitUntil(
        [] {
            return !Desktop->FindWindows(QStringLiteral("^Pipstack Help - How to play$")).isEmpty();
        },
        Patience));
    Keys({QStringLiteral("Down")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("The goal. Put all 28 tiles in their home cells.")));
    // Escape closes the help, and the board has the keyboard again.
    Keys({QStringLiteral("Escape")});
    QVERIFY(Orca->WaitToHear(Capital(Place(Cursor)) + QStringLiteral(": ")));
}

void E2eOrca::aWinIsPlayedByEarIntoTheRecordsTable()
{
    // Deal until the solver wins one quickly; nothing in the game is seeded.
    TSolution solution;
    for (int deal = 0; deal < 40; ++deal) {
        solution = SolveQuickly(Values);
        if (solution.Verdict == TVerdict::Solved) break;
        QVERIFY(Deal());
    }
    QVERIFY2(solution.Verdict == TVerdict::Solved, "no quickly solvable deal in 40");
    // The keyboard's walk was heard above; the moves are clicked, and heard.
    const int count = static_cast<int>(solution.Moves.size());
    for (int i = 0; i < count; ++i) {
        const TMove& move = solution.Moves[i];
        const int value = Values[move.Source];
        Click(move.Source);
        QVERIFY(Orca->WaitToHear(QStringLiteral("Picked %1.").arg(Tile(value))));
        Click(move.Target);
        std::swap(Values[move.Source], Values[move.Target]);
        // The winning move is said as any other, and the win after it.
        QString words = QStringLiteral("Moved %1 to %2. Step %3.")
                            .arg(Tile(value), Place(move.Target))
                            .arg(i + 1);
        if (i == count - 1) words += QStringLiteral(" Solved in %1 steps.").arg(count);
        QVERIFY(Orca->WaitToHear(words));
    }
    // The records dialog, its name box at rank 1; the name typed.
    QVERIFY(Orca->WaitToHear(QStringLiteral("Your name, rank 1")));
    Desktop->Type(QStringLiteral("Grace"));
    // Orca's flat review reads the table row by row, rank, name and steps,
    // the name box in the row it stands in; the keys go to Orca alone.
    Keys({QStringLiteral("KP_Subtract")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Entering flat review.")));
    Keys({QStringLiteral("KP_Up")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("1 Grace ")));
    QCOMPARE(Orca->LastHeard, QStringLiteral("1 Grace %1").arg(count));
    Keys({QStringLiteral("KP_Page_Up")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("2 ")));
    QCOMPARE(Orca->LastHeard, QStringLiteral("2 Anonymous 500"));
    Keys({QStringLiteral("KP_Subtract")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Leaving flat review.")));
    // The name saved, said without a word of Orca's own before it.
    Keys({QStringLiteral("Return")});
    QVERIFY(Orca->WaitToHear(QStringLiteral("Saved: rank 1, %1 steps.").arg(count)));
    QCOMPARE(Orca->LastHeard, QStringLiteral("Saved: rank 1, %1 steps.").arg(count));
    QFile records(RecordsFile(*Desktop));
    QVERIFY(records.open(QIODevice::ReadOnly));
    QVERIFY(records.readAll().startsWith("Grace\r\n" + QByteArray::number(count) + "\r\n"));
}

int main(int argc, char* argv[])
{
    TDesktop desktop;
    Desktop = &desktop;
    QCoreApplication application(argc, argv);
    E2eOrca test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_orca.moc"
