#include "Deal.h"
#include "EInOutError.h"
#include "GameResult.h"
#include "InOutErrorText.h"
#include "TAboutBox.h"
#include "TDealNumberBox.h"
#include "TMainForm.h"
#include "TRecordingDesktop.h"
#include "TStatistics.h"
#include "TStatisticsBox.h"
#include "TStatisticsFile.h"
#include "TTopTenBox.h"
#include "Translation.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

// Every translated text in the place the English one has: the boxes keep
// their fixed sizes and columns, so a longer translation must still fit.

namespace {

QString Described(const QWidget& Widget, const QString& Text, int Needed, int Room)
{
    return QStringLiteral("%1 \"%2\" needs %3 pixels, has %4")
        .arg(QString::fromLatin1(Widget.metaObject()->className()), Text)
        .arg(Needed)
        .arg(Room);
}

// The room a label's text takes, laid out as the label lays it out.
QRect NeededRect(const QLabel& Label)
{
    QString text = Label.text();
    // A label with a buddy underlines its letter and shows no '&'.
    if (Label.buddy()) text.remove(QLatin1Char('&'));
    const QFontMetrics metrics = Label.fontMetrics();
    if (!Label.wordWrap()) return {0, 0, metrics.horizontalAdvance(text), metrics.height()};
    return metrics.boundingRect(QRect(0, 0, Label.contentsRect().width(), 10000),
                                int(Label.alignment()) | Qt::TextWordWrap, text);
}

// The first text of Box that its label, button or edit box cuts off,
// described; empty when every one is shown whole. Except is left to the caller.
QString FirstClipped(const QWidget& Box, const QLabel* Except = nullptr)
{
    for (const QLabel* label : Box.findChildren<QLabel*>()) {
        QString text = label->text();
        if (text.isEmpty() || label == Except) continue;
        if (label->buddy()) text.remove(QLatin1Char('&'));
        const QRect room = label->contentsRect();
        const QRect needed = NeededRect(*label);
        if (needed.width() > room.width())
            return Described(*label, text, needed.width(), room.width());
        if (needed.height() > room.height())
            return Described(*label, text, needed.height(), room.height()) +
                   QStringLiteral(" in height");
    }
    // A label as wide as its text stands in its panel and over no other text.
    const QList<QLabel*> labels = Box.findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->text().isEmpty() || label == Except) continue;
        const QRect room = label->parentWidget()->rect().adjusted(2, 2, -2, -2);
        if (!room.contains(label->geometry()))
            return Described(*label, label->text(), label->geometry().right() + 1,
                             room.right() + 1) +
                   QStringLiteral(" to the right of its panel's edge");
        for (const QLabel* other : labels)
            if (other != label && other->parentWidget() == label->parentWidget() &&
                !other->text().isEmpty() && other->geometry().intersects(label->geometry()))
                return Described(*label, label->text(), label->geometry().right() + 1,
                                 other->geometry().left()) +
                       QStringLiteral(" beside \"%1\"").arg(other->text());
    }
    for (const QPushButton* button : Box.findChildren<QPushButton*>()) {
        // The text within the button's frame with two pixels of air a side,
        // not the style's least width of a button, which the fixed boxes do not keep.
        const QStyle* style = button->style();
        const int margin = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
                           style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, button) +
                           2;
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        const int needed = button->fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (needed > button->width()) return Described(*button, text, needed, button->width());
    }
    for (const QLineEdit* edit : Box.findChildren<QLineEdit*>()) {
        // The frame and the edit box's own margin of two pixels a side.
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame + 4;
        if (needed > edit->width()) return Described(*edit, edit->text(), needed, edit->width());
    }
    return {};
}

QString Translated(const char* Context, const char* Text)
{
    return QCoreApplication::translate(Context, Text);
}

// What the hint says, after "Pipstack - " in the title bar.
QStringList HintSayings()
{
    return {Translated("THintAdvisor", "A win takes 1 more step."),
            Translated("THintAdvisor", "A win takes %1 more steps.").arg(35),
            Translated("THintAdvisor", "No hint: not enough memory."),
            Translated("THintAdvisor", "No win is possible from here. Undo or Again starts over."),
            Translated("THintAdvisor", "No win is possible from here. Again starts over."),
            Translated("THintAdvisor", "This deal cannot be won. New deals another."),
            Translated("THintAdvisor", "No hint found in time.")};
}

// What the statistics box's note may say, its file's troubles and the last game's.
QStringList StatisticsNotes()
{
    const QString diskFull = InOutErrorText(EInOutError(28));
    return {Translated("TStatisticsBox", "The statistics file is in use by another program."),
            Translated("TStatisticsBox", "The statistics file cannot be used: %1.").arg(diskFull),
            Translated("TStatisticsBox", "The statistics file was damaged; it is kept as %1, "
                                         "and counting has started again.")
                .arg(QStringLiteral("statistics.damaged")),
            Translated("TPlayerHistory", "The last game could not be counted: the statistics "
                                         "file is in use by another program."),
            Translated("TPlayerHistory", "The last game could not be counted: %1.").arg(diskFull)};
}

int TitleWidth(const QString& Saying)
{
    return QFontMetrics(QApplication::font())
        .horizontalAdvance(QStringLiteral("Pipstack - ") + Saying);
}

} // namespace

class TestTranslatedFit : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void theDealNumberBoxShowsItsTextsWhole_data();
    void theDealNumberBoxShowsItsTextsWhole();
    void theStatisticsBoxShowsItsTextsWhole_data();
    void theStatisticsBoxShowsItsTextsWhole();
    void theRecordsDialogShowsItsPromptWhole_data();
    void theRecordsDialogShowsItsPromptWhole();
    void theAboutBoxShowsItsTextsWhole_data();
    void theAboutBoxShowsItsTextsWhole();
    void theMenuBarFitsTheNarrowestWindow_data();
    void theMenuBarFitsTheNarrowestWindow();
    void theHintsTitleIsNoWiderThanTheEnglishOne_data();
    void theHintsTitleIsNoWiderThanTheEnglishOne();
    void theClippingCheckFindsACutText();

  private:
    void Languages();
    void Load();

    std::unique_ptr<QTemporaryDir> Folder;
    QString OldFolder;
};

void TestTranslatedFit::init()
{
    // The records dialog reads and writes its file in the current folder.
    Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(Folder->isValid());
    OldFolder = QDir::currentPath();
    QDir::setCurrent(Folder->path());
}

void TestTranslatedFit::cleanup()
{
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
    QDir::setCurrent(OldFolder);
    Folder.reset();
}

void TestTranslatedFit::Languages()
{
    QTest::addColumn<QString>("Language");
    QTest::newRow("English") << "";
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
    QTest::newRow("Spanish") << "es";
}

void TestTranslatedFit::Load()
{
    QFETCH(QString, Language);
    if (Language.isEmpty()) return;
    QCOMPARE(InstallTranslations({Language}, {QStringLiteral(PIPSTACK_TRANSLATIONS_BUILD_DIR)}),
             Language);
}

void TestTranslatedFit::theDealNumberBoxShowsItsTextsWhole_data()
{
    Languages();
}

void TestTranslatedFit::theDealNumberBoxShowsItsTextsWhole()
{
    Load();
    for (const std::uint64_t current : {std::uint64_t(0), LastDealNumber}) {
        TDealNumberBox box(current, nullptr);
        QCOMPARE(FirstClipped(box), QString());
        // The refusal of a text that names no deal, in the note under the number.
        box.findChild<QLineEdit*>()->setText(QStringLiteral("no deal"));
        box.accept();
        QVERIFY(!box.Message().isEmpty());
        QCOMPARE(FirstClipped(box), QString());
    }
}

void TestTranslatedFit::theStatisticsBoxShowsItsTextsWhole_data()
{
    Languages();
}

void TestTranslatedFit::theStatisticsBoxShowsItsTextsWhole()
{
    TStatisticsFile file(QDir(Folder->path()).filePath(QStringLiteral("statistics")).toStdString());
    // Two wins of 41 and 42 steps: every figure shows, the average with its tenths.
    file.Change([](TStatistics& Figures) {
        for (const int steps : {41, 42}) {
            Figures.CountPlayed();
            Figures.CountWin(steps, false);
        }
    });
    const auto noteOf = [](const TStatisticsBox& Box) {
        for (const QLabel* label : Box.findChildren<QLabel*>())
            if (label->wordWrap()) return label;
        return static_cast<const QLabel*>(nullptr);
    };
    // The damaged file's note names the whole path, in English too more than
    // its two lines hold: a translation takes no more lines than the English.
    QList<int> english;
    for (const QString& note : StatisticsNotes())
        english << NeededRect(*noteOf(TStatisticsBox(file, note, nullptr))).height();
    Load();
    const QStringList notes = StatisticsNotes();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        TStatisticsBox box(file, notes[i], nullptr);
        QCOMPARE(box.Message(), notes[i]);
        QFETCH(QString, Language);
        QVERIFY2(box.Lines().contains(
                     Translated("TStatisticsBox", "Average steps:") +
                     (Language.isEmpty() ? QStringLiteral(" 41.5") : QStringLiteral(" 41,5"))),
                 qPrintable(box.Lines().join(QStringLiteral(" | "))));
        const QLabel* note = noteOf(box);
        QVERIFY(note);
        QCOMPARE(FirstClipped(box, note), QString());
        const QRect needed = NeededRect(*note);
        QVERIFY2(needed.width() <= note->contentsRect().width(), qPrintable(notes[i]));
        QVERIFY2(needed.height() <= std::max(note->contentsRect().height(), english[i]),
                 qPrintable(QStringLiteral("\"%1\" needs %2 pixels in height, has %3")
                                .arg(notes[i])
                                .arg(needed.height())
                                .arg(note->contentsRect().height())));
    }
}

void TestTranslatedFit::theRecordsDialogShowsItsPromptWhole_data()
{
    Languages();
}

void TestTranslatedFit::theRecordsDialogShowsItsPromptWhole()
{
    Load();
    // Right after a win that takes a place, the name box shows its prompt.
    GameWon = true;
    LastScore = 100;
    TRecordingDesktop desktop;
    TTopTenBox box(desktop, nullptr);
    GameWon = false;
    QCOMPARE(desktop.Errors, QStringList());
    QVERIFY(!box.State().Name.isHidden());
    QCOMPARE(FirstClipped(box), QString());
}

void TestTranslatedFit::theAboutBoxShowsItsTextsWhole_data()
{
    Languages();
}

void TestTranslatedFit::theAboutBoxShowsItsTextsWhole()
{
    Load();
    TRecordingDesktop desktop;
    TAboutBox box(desktop, nullptr);
    QCOMPARE(FirstClipped(box), QString());
}

void TestTranslatedFit::theMenuBarFitsTheNarrowestWindow_data()
{
    Languages();
}

void TestTranslatedFit::theMenuBarFitsTheNarrowestWindow()
{
    Load();
    TRecordingDesktop desktop;
    TMainForm form(desktop);
    // No menu may go behind the bar's extension mark in the narrowest window,
    // its frame of a few pixels a side left aside.
    const int room = TMainForm::MinOuterSize.width() - 2 * 8;
    QVERIFY2(form.menuBar()->sizeHint().width() <= room,
             qPrintable(QStringLiteral("the menu bar needs %1 pixels, has %2")
                            .arg(form.menuBar()->sizeHint().width())
                            .arg(room)));
}

void TestTranslatedFit::theHintsTitleIsNoWiderThanTheEnglishOne_data()
{
    Languages();
}

void TestTranslatedFit::theHintsTitleIsNoWiderThanTheEnglishOne()
{
    // The title bar is the desktop's and shows what it has room for: a
    // saying no wider than the widest English one is shown wherever that is.
    int english = 0;
    const QStringList englishSayings = HintSayings();
    for (const QString& saying : englishSayings)
        english = std::max(english, TitleWidth(saying));
    Load();
    QFETCH(QString, Language);
    const QStringList sayings = HintSayings();
    for (qsizetype i = 0; i < sayings.size(); ++i) {
        if (!Language.isEmpty()) QVERIFY2(sayings[i] != englishSayings[i], qPrintable(sayings[i]));
        QVERIFY2(TitleWidth(sayings[i]) <= english,
                 qPrintable(QStringLiteral("\"%1\" is %2 pixels wide, the widest English %3")
                                .arg(sayings[i])
                                .arg(TitleWidth(sayings[i]))
                                .arg(english)));
    }
}

void TestTranslatedFit::theClippingCheckFindsACutText()
{
    QWidget box;
    box.resize(300, 100);
    auto* label = new QLabel(QStringLiteral("Nummer des Spiels:"), &box);
    label->setGeometry(5, 5, 200, 20);
    auto* button = new QPushButton(QStringLiteral("OK"), &box);
    button->setGeometry(5, 30, 90, 23);
    QCOMPARE(FirstClipped(box), QString());
    label->resize(40, 20);
    QVERIFY(FirstClipped(box).contains(QStringLiteral("Nummer des Spiels:")));
    label->resize(200, 20);
    label->move(120, 5);
    QVERIFY(FirstClipped(box).contains(QStringLiteral("panel's edge")));
    label->move(5, 5);
    button->setText(QStringLiteral("&Réinitialiser les statistiques..."));
    QVERIFY(FirstClipped(box).contains(QStringLiteral("QPushButton")));
    button->setText(QStringLiteral("OK"));
    label->setWordWrap(true);
    label->setText(QStringLiteral("Un numéro de donne est un entier de 1 à 999999999, "
                                  "sur plusieurs lignes qui dépassent le cadre."));
    QVERIFY(FirstClipped(box).contains(QStringLiteral("in height")));
    // Two labels as wide as their texts, the first grown into the second.
    label->setWordWrap(false);
    label->setText(QStringLiteral("Courriel :"));
    label->setGeometry(5, 5, 60, 20);
    auto* address = new QLabel(QStringLiteral("support@example.org"), &box);
    address->setGeometry(65, 5, 180, 20);
    QCOMPARE(FirstClipped(box), QString());
    label->resize(70, 20);
    QVERIFY(FirstClipped(box).contains(QStringLiteral("beside")));
}

QTEST_MAIN(TestTranslatedFit)
#include "test_translated_fit.moc"
