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
    QMap<QString, QString> letters;
    for (const QAction* item : Items) {
        if (item->isSeparator()) continue;
        const QString text = item->text();
        if (text.isEmpty()) return Where + QStringLiteral(": an item without text");
        const QString letter = QKeySequence::mnemonic(text).toString();
        if (letter.isEmpty())
            return Where + QStringLiteral(": \"%1\" has no access letter").arg(text);
        if (letters.contains(letter))
            return Where + QStringLiteral(": \"%1\" and \"%2\" share %3")
                               .arg(letters.value(letter), text, letter);
        letters.insert(letter, text);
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
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString oldFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    TRecordingDesktop desktop;
    auto form = std::make_unique<TMainForm>(desktop);
    const QList<QAction*> menus = form->menuBar()->actions();
    QVERIFY(menus.size() >= 2);
    const QString inBar = LetterProblem(menus, QStringLiteral("menu bar"));
    QVERIFY2(inBar.isEmpty(), qPrintable(inBar));
    for (const QAction* menu : menus) {
        QVERIFY(menu->menu());
        QVERIFY(menu->menu()->actions().size() >= 2);
        const QString problem = LetterProblem(menu->menu()->actions(), menu->text());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    form.reset();
    QDir::setCurrent(oldFolder);
}

void TestMenuLetters::letterCheckFindsASharedOrMissingLetter()
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Neu"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Beenden"));
    QCOMPARE(LetterProblem(menu.actions(), QStringLiteral("m")), QString());
    QAction* shared = menu.addAction(QStringLiteral("&Bestenliste..."));
    QVERIFY(LetterProblem(menu.actions(), QStringLiteral("m")).contains(QStringLiteral("share")));
    shared->setText(QStringLiteral("Bestenliste..."));
    QVERIFY(
        LetterProblem(menu.actions(), QStringLiteral("m")).contains(QStringLiteral("no access")));
}

QTEST_MAIN(TestMenuLetters)
#include "test_menu_letters.moc"
