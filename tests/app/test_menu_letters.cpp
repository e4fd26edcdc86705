#include "TMainForm.h"
#include "TRecordingDesktop.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The access letter of each item of a menu, with the item; a problem when an
// item has none or shares one.
QString LetterProblem(const QList<QAction*>& Items, const QString& Where)
{
    QMap<QString, QString> Letters;
    for (const QAction* Item : Items) {
        if (Item->isSeparator()) continue;
        const QString Text = Item->text();
        if (Text.isEmpty()) return Where + QStringLiteral(": an item without text");
        const QString Letter = QKeySequence::mnemonic(Text).toString();
        if (Letter.isEmpty())
            return Where + QStringLiteral(": \"%1\" has no access letter").arg(Text);
        if (Letters.contains(Letter))
            return Where + QStringLiteral(": \"%1\" and \"%2\" share %3")
                               .arg(Letters.value(Letter), Text, Letter);
        Letters.insert(Letter, Text);
    }
    return {};
}

} // namespace

class TestMenuLetters : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void noTwoItemsOfAMenuShareAnAccessLetter_data();
    void noTwoItemsOfAMenuShareAnAccessLetter();
    void letterCheckFindsASharedOrMissingLetter();
};

void TestMenuLetters::cleanup()
{
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

void TestMenuLetters::noTwoItemsOfAMenuShareAnAccessLetter_data()
{
    QTest::addColumn<QString>("Language");
    QTest::newRow("English") << "";
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
    QTest::newRow("Spanish") << "es";
}

void TestMenuLetters::noTwoItemsOfAMenuShareAnAccessLetter()
{
    QFETCH(QString, Language);
    if (!Language.isEmpty())
        QCOMPARE(InstallTranslations({Language}, {QStringLiteral(PIPSTACK_TRANSLATIONS_BUILD_DIR)}),
                 Language);
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const QString OldFolder = QDir::currentPath();
    QDir::setCurrent(Folder.path());
    TRecordingDesktop Desktop;
    auto Form = std::make_unique<TMainForm>(Desktop);
    const QList<QAction*> Menus = Form->menuBar()->actions();
    QVERIFY(Menus.size() >= 2);
    const QString InBar = LetterProblem(Menus, QStringLiteral("menu bar"));
    QVERIFY2(InBar.isEmpty(), qPrintable(InBar));
    for (const QAction* Menu : Menus) {
        QVERIFY(Menu->menu());
        QVERIFY(Menu->menu()->actions().size() >= 2);
        const QString Problem = LetterProblem(Menu->menu()->actions(), Menu->text());
        QVERIFY2(Problem.isEmpty(), qPrintable(Problem));
    }
    Form.reset();
    QDir::setCurrent(OldFolder);
}

void TestMenuLetters::letterCheckFindsASharedOrMissingLetter()
{
    QMenu Menu;
    Menu.addAction(QStringLiteral("&Neu"));
    Menu.addSeparator();
    Menu.addAction(QStringLiteral("&Beenden"));
    QCOMPARE(LetterProblem(Menu.actions(), QStringLiteral("m")), QString());
    QAction* Shared = Menu.addAction(QStringLiteral("&Bestenliste..."));
    QVERIFY(LetterProblem(Menu.actions(), QStringLiteral("m")).contains(QStringLiteral("share")));
    Shared->setText(QStringLiteral("Bestenliste..."));
    QVERIFY(
        LetterProblem(Menu.actions(), QStringLiteral("m")).contains(QStringLiteral("no access")));
}

QTEST_MAIN(TestMenuLetters)
#include "test_menu_letters.moc"
