#include "TBusClient.h"
#include "TDesktop.h"

#include "Deal.h"
#include "Hint.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The real game started in the player's language: its menus with their
// access letters and a dialog as the accessibility bus reads them, an error
// box, the hint's words in the title bar and the records dialog's title are
// the language's, and the records file written after the win is the bytes
// the English game writes.

namespace {

TDesktop* Desktop = nullptr;

// Every wait is for a condition; sanitizer builds on a small machine are slow.
constexpr int Patience = 60000;
// A hint from a fresh deal may take a second or two, more on a loaded machine.
constexpr int HintLimitMs = 120000;

// The words the game shows in one language, menu items with their '&'.
struct TWords {
    QString Language;
    QStringList Environment;
    QStringList Bar;
    QStringList GameMenu;
    QStringList HelpMenu;
    QString BadRecords;
    QString DealTitle;
    QString DealPrompt;
    QString Cancel;
    QString HintOne;
    QString HintMany;
    QString RecordsTitle;
};

const QList<TWords>& Languages()
{
    static const QList<TWords> languages{
        {QStringLiteral("en"),
         {QStringLiteral("LANG=C"), QStringLiteral("LANGUAGE=en")},
         {QStringLiteral("&Game"), QStringLiteral("&Help")},
         {QStringLiteral("&New"), QStringLiteral("&Deal by number..."), QStringLiteral("&Again"),
          QStringLiteral("&Undo"), QStringLiteral("&Hint      H"), QStringLiteral("&Records..."),
          QStringLiteral("&Statistics..."), QStringLiteral("&Winnable deals only"),
          QStringLiteral("E&xit")},
         {QStringLiteral("&Index      F1"), QStringLiteral("&How to play"),
          QStringLiteral("&Rules"), QStringLiteral("&Commands"), QStringLiteral("&About...")},
         QStringLiteral("Invalid numeric input."),
         QStringLiteral("Deal by number"),
         QStringLiteral("&Number of the deal:"),
         QStringLiteral("Cancel"),
         QStringLiteral("A win takes 1 more step."),
         QStringLiteral("A win takes %1 more steps."),
         QStringLiteral("Records")},
        {QStringLiteral("de"),
         {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LANGUAGE=de")},
         {QStringLiteral("&Spiel"), QStringLiteral("&Hilfe")},
         {QStringLiteral("&Neu"), QStringLiteral("Spiel nach Nu&mmer..."),
          QStringLiteral("&Wiederholen"), QStringLiteral("&Zurücknehmen"),
          QStringLiteral("&Tipp      H"), QStringLiteral("&Rekorde..."),
          QStringLiteral("&Statistik..."), QStringLiteral("Nur &lösbare Spiele"),
          QStringLiteral("&Beenden")},
         {QStringLiteral("&Inhalt      F1"), QStringLiteral("&Spielanleitung"),
          QStringLiteral("Spiel&regeln"), QStringLiteral("&Befehle"), QStringLiteral("&Über...")},
         QStringLiteral("Ungültige Zahleneingabe."),
         QStringLiteral("Spiel nach Nummer"),
         QStringLiteral("&Nummer des Spiels:"),
         QStringLiteral("Abbrechen"),
         QStringLiteral("Noch 1 Schritt bis zum Sieg."),
         QStringLiteral("Noch %1 Schritte bis zum Sieg."),
         QStringLiteral("Rekorde")},
        {QStringLiteral("fr"),
         {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LANGUAGE=fr")},
         {QStringLiteral("&Partie"), QStringLiteral("&Aide")},
         {QStringLiteral("&Nouvelle"), QStringLiteral("&Donne par numéro..."),
          QStringLiteral("&Rejouer"), QStringLiteral("&Annuler"), QStringLiteral("&Indice      H"),
          QStringLiteral("&Meilleurs scores..."), QStringLiteral("&Statistiques..."),
          QStringLiteral("Donnes &gagnables seulement"), QStringLiteral("&Quitter")},
         {QStringLiteral("&Sommaire      F1"), QStringLiteral("&Comment jouer"),
          QStringLiteral("&Règles"), QStringLiteral("C&ommandes"), QStringLiteral("À &propos...")},
         QStringLiteral("Entrée numérique non valide."),
         QStringLiteral("Donne par numéro"),
         QStringLiteral("&Numéro de donne :"),
         QStringLiteral("Annuler"),
         QStringLiteral("Encore 1 coup pour gagner."),
         QStringLiteral("Encore %1 coups pour gagner."),
         QStringLiteral("Meilleurs scores")},
        {QStringLiteral("es"),
         {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LANGUAGE=es")},
         {QStringLiteral("&Juego"), QStringLiteral("&Ayuda")},
         {QStringLiteral("&Nueva"), QStringLiteral("Partida por nú&mero..."),
          QStringLiteral("&Otra vez"), QStringLiteral("&Deshacer"), QStringLiteral("&Pista      H"),
          QStringLiteral("&Récords..."), QStringLiteral("&Estadísticas..."),
          QStringLiteral("Solo partidas &ganables"), QStringLiteral("&Salir")},
         {QStringLiteral("Í&ndice      F1"), QStringLiteral("&Cómo jugar"),
          QStringLiteral("&Reglas"), QStringLiteral("C&omandos"), QStringLiteral("&Acerca de...")},
         QStringLiteral("Entrada numérica no válida."),
         QStringLiteral("Partida por número"),
         QStringLiteral("&Número de reparto:"),
         QStringLiteral("Cancelar"),
         QStringLiteral("Falta 1 paso para ganar."),
         QStringLiteral("Faltan %1 pasos para ganar."),
         QStringLiteral("Récords")},
    };
    return languages;
}

QString WithoutAmpersand(const QString& Text)
{
    return QString(Text).remove(QLatin1Char('&'));
}

// The access letter as the bus gives it: "Alt+" and the letter after '&'.
QString AccessKey(const QString& Text)
{
    return QStringLiteral("Alt+") + Text.at(Text.indexOf(QLatin1Char('&')) + 1);
}

// Each menu as "name [key]: item [key], ...", from the words or from the bus.
QStringList Described(const QStringList& Bar, const QList<QStringList>& Menus)
{
    QStringList lines;
    for (qsizetype m = 0; m < Bar.size(); ++m) {
        QStringList items;
        for (const QString& item : Menus.value(m))
            items << QStringLiteral("%1 [%2]").arg(WithoutAmpersand(item), AccessKey(item));
        lines << QStringLiteral("%1 [%2]: %3")
                     .arg(WithoutAmpersand(Bar[m]), AccessKey(Bar[m]), items.join(", "));
    }
    return lines;
}

QStringList Described(const QJsonArray& Menus)
{
    QStringList lines;
    for (const QJsonValue menu : Menus) {
        QStringList items;
        for (const QJsonValue item : menu[QStringLiteral("items")].toArray())
            items << QStringLiteral("%1 [%2]").arg(item[QStringLiteral("name")].toString(),
                                                   item[QStringLiteral("key")].toString());
        lines << QStringLiteral("%1 [%2]: %3")
                     .arg(menu[QStringLiteral("name")].toString(),
                          menu[QStringLiteral("key")].toString(), items.join(", "));
    }
    return lines;
}

QByteArray DefaultRecords()
{
    QByteArray bytes;
    for (int n = 0; n < 10; ++n)
        bytes += "Anonymous\r\n500\r\n";
    return bytes;
}

} // namespace

class E2eLanguages : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void theGameSpeaksItsPlayersLanguage_data();
    void theGameSpeaksItsPlayersLanguage();

  private:
    QStringList Texts(const QString& Title);
    bool WaitForWindow(const QString& Title, TWindowId* Window, int TimeoutMs = WaitLimitMs);

    std::unique_ptr<QProcess> BusLauncher;
    std::unique_ptr<TBusClient> Client;
    std::uint64_t Deal = 0;
    int Fewest = 0;
};

void E2eLanguages::initTestCase()
{
    QVERIFY2(Desktop && Desktop->Started(), "Xvfb did not start");
    QString problem;
    BusLauncher = StartAccessibilityBus(Desktop->Environment(), &problem);
    QVERIFY2(BusLauncher, qPrintable(problem));
    Client = std::make_unique<TBusClient>();
    QVERIFY2(Client->Start(Desktop->Environment(), &problem), qPrintable(problem));
    QVERIFY(Desktop->StartWindowManager());
    // The first numbered deal a hint wins from its start, the same in every language.
    for (std::uint64_t seed = 1; seed <= 100 && Deal == 0; ++seed) {
        const TCells cells = SeededDeal(seed);
        const THint hint = FindHint(cells, cells);
        if (hint.Kind == THint::TKind::Win) {
            Deal = seed;
            Fewest = hint.Steps;
        }
    }
    QVERIFY2(Deal != 0, "no deal from 1 to 100 that a hint wins");
    qInfo("deal %llu, won in %d steps", static_cast<unsigned long long>(Deal), Fewest);
}

void E2eLanguages::cleanupTestCase()
{
    Client.reset();
    if (Desktop) Desktop->StopGame();
    if (BusLauncher && BusLauncher->state() != QProcess::NotRunning) {
        BusLauncher->terminate();
        if (!BusLauncher->waitForFinished(5000)) BusLauncher->kill();
        BusLauncher->waitForFinished(2000);
    }
}

QStringList E2eLanguages::Texts(const QString& Title)
{
    const QJsonObject answer = Client->Ask(
        {{QStringLiteral("cmd"), QStringLiteral("texts")}, {QStringLiteral("title"), Title}});
    QStringList texts;
    for (const QJsonValue text : answer.value(QStringLiteral("texts")).toArray())
        texts << text.toString();
    return texts;
}

bool E2eLanguages::WaitForWindow(const QString& Title, TWindowId* Window, int TimeoutMs)
{
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(Title) + QLatin1Char('$');
    return WaitUntil(
        [&] {
            const QList<TWindowId> windows = Desktop->FindWindows(pattern);
            if (windows.size() != 1) return false;
            *Window = windows.first();
            return true;
        },
        TimeoutMs);
}

void E2eLanguages::theGameSpeaksItsPlayersLanguage_data()
{
    QTest::addColumn<int>("Index");
    for (int i = 0; i < Languages().size(); ++i)
        QTest::newRow(qPrintable(Languages()[i].Language)) << i;
}

void E2eLanguages::theGameSpeaksItsPlayersLanguage()
{
    QFETCH(int, Index);
    const TWords& words = Languages()[Index];
    Desktop->StopGame();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString records = QDir(folder.path()).filePath(QStringLiteral("pipstk.rdt"));
    // A score that is no number: the error box comes up before the game.
    {
        QFile bad(records);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("Anonymous\r\nfive hundred\r\n");
    }
    // The session's own settings of the language, whatever the test runs in.
    QStringList environment{QStringLiteral("LC_ALL"), QStringLiteral("LC_MESSAGES"),
                            QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
    environment += words.Environment;
    QVERIFY(Desktop->StartGame(PipstackProgram(), folder.path(), environment));

    QStringList texts;
    QVERIFY2(WaitUntil([&] {
                 return (texts = Texts(QStringLiteral("Pipstack"))).contains(words.BadRecords);
             }),
             qPrintable(QStringLiteral("no error box saying \"%1\"; the bus read %2")
                            .arg(words.BadRecords, texts.join(" | "))));
    // The file of defaults in its place, for the win to come.
    {
        QFile good(records);
        QVERIFY(good.open(QIODevice::WriteOnly | QIODevice::Truncate));
        good.write(DefaultRecords());
    }
    Desktop->Key(QStringLiteral("Return"));
    TWindowId game = 0;
    QVERIFY2(WaitForWindow(QStringLiteral("Pipstack"), &game), "the error box stayed");
    QVERIFY(WaitUntil([&] { return Desktop->FocusedWindow() == game; }));

    // The menus and their access letters.
    const QStringList wanted = Described(words.Bar, {words.GameMenu, words.HelpMenu});
    QStringList read;
    QVERIFY(WaitUntil([&] {
        read = Described(Client
                             ->Ask({{QStringLiteral("cmd"), QStringLiteral("menus")},
                                    {QStringLiteral("title"), QStringLiteral("Pipstack")}})
                             .value(QStringLiteral("menus"))
                             .toArray());
        return !read.isEmpty();
    }));
    QCOMPARE(read, wanted);

    // A deal by its number, the menu and its item reached by their letters.
    // On a loaded machine the item's letter may come before the menu has
    // opened, and is lost: the menu is closed and both keys pressed again.
    TWindowId box = 0;
    bool opened = false;
    for (int attempt = 1; attempt <= 3 && !opened; ++attempt) {
        if (attempt > 1) Desktop->Key(QStringLiteral("Escape"));
        Desktop->Key(QStringLiteral("alt+") + AccessKey(words.Bar[0]).back().toLower());
        Desktop->Key(QString(AccessKey(words.GameMenu[1]).back().toLower()));
        opened = WaitForWindow(words.DealTitle, &box, 10000);
    }
    QVERIFY2(opened, qPrintable(QStringLiteral("no box named \"%1\"").arg(words.DealTitle)));
    QVERIFY(WaitUntil([&] { return Desktop->FocusedWindow() == box; }));
    texts = Texts(words.DealTitle);
    for (const QString& text : {WithoutAmpersand(words.DealPrompt), words.Cancel})
        QVERIFY2(texts.contains(text),
                 qPrintable(QStringLiteral("\"%1\" is not among %2").arg(text, texts.join(" | "))));
    Desktop->Type(QString::number(Deal));
    Desktop->Key(QStringLiteral("Return"));
    QVERIFY(WaitUntil([&] { return Desktop->FocusedWindow() == game; }));

    // Hint and Enter to the win, the hint's words in the title bar.
    for (int left = Fewest; left >= 1; --left) {
        Desktop->Key(QStringLiteral("h"));
        const QString saying =
            QStringLiteral("Pipstack - ") + (left == 1 ? words.HintOne : words.HintMany.arg(left));
        QString title;
        QVERIFY2(
            WaitUntil([&] { return (title = Desktop->WindowName(game)) == saying; }, HintLimitMs),
            qPrintable(QStringLiteral("%1 steps to go: the title reads \"%2\", not \"%3\"")
                           .arg(left)
                           .arg(title, saying)));
        Desktop->Key(QStringLiteral("Return"));
        if (left > 1)
            QVERIFY(
                WaitUntil([&] { return Desktop->WindowName(game) == QStringLiteral("Pipstack"); }));
    }

    // The records dialog in the language; its prompt, selected, taken away, the
    // name left empty is stored as the English game stores it.
    TWindowId table = 0;
    QVERIFY2(WaitForWindow(words.RecordsTitle, &table),
             qPrintable(QStringLiteral("no records dialog named \"%1\"").arg(words.RecordsTitle)));
    Desktop->Run({QStringLiteral("windowfocus"), QString::number(table)});
    Desktop->Key(QStringLiteral("BackSpace"));
    Desktop->Key(QStringLiteral("Return"));
    // The English game's file: the default name and the steps first, nine defaults after.
    const QByteArray english =
        "Anonymous\r\n" + QByteArray::number(Fewest) + "\r\n" + DefaultRecords().left(9 * 16);
    QByteArray bytes;
    QVERIFY2(WaitUntil([&] {
                 QFile file(records);
                 return file.open(QIODevice::ReadOnly) && (bytes = file.readAll()) == english;
             }),
             qPrintable(QStringLiteral("the records file holds \"%1\"")
                            .arg(QString::fromUtf8(bytes.toPercentEncoding(" ")))));
    Desktop->StopGame();
}

int main(int argc, char* argv[])
{
    TDesktop desktop;
    Desktop = &desktop;
    QCoreApplication application(argc, argv);
    E2eLanguages test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_languages.moc"
