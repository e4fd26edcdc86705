#include "Colors.h"
#include "Contrast.h"
#include "GameResult.h"
#include "HelpViewer.h"
#include "TAboutBox.h"
#include "TRecordingDesktop.h"
#include "TTopTenBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <cmath>
#include <memory>

// Every dialog under a dark desktop theme, read from its pixels: where its
// background is fixed, its text must stand out from that background as it
// does in the classic scheme.
namespace {

const QString SourceHelpFolder = QStringLiteral(PIPSTACK_HELP_SOURCE_DIR);

// A dark theme as Qt's GTK theme gives it for Adwaita:dark.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
    return dark;
}

struct TTextOnGround {
    QRgb Ground = 0;
    QRgb Text = 0;
};

// The commonest colour of the area is its background; of the rest, the one
// that stands out most from it is its text.
TTextOnGround Read(const QImage& Area)
{
    QMap<QRgb, int> count;
    for (int y = 0; y < Area.height(); ++y)
        for (int x = 0; x < Area.width(); ++x)
            ++count[Area.pixel(x, y) | 0xFF000000u];
    TTextOnGround read;
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            read.Ground = it.key();
        }
    read.Text = read.Ground;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() >= 5 && Contrast(it.key(), read.Ground) > Contrast(read.Text, read.Ground))
            read.Text = it.key();
    return read;
}

QImage AreaOf(QWidget& Window, QWidget& Part, int Inset = 0)
{
    const QRect rect(Part.mapTo(&Window, QPoint(0, 0)), Part.size());
    return Window.grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(rect.adjusted(Inset, Inset, -Inset, -Inset));
}

QString Hex(QRgb Colour)
{
    return QStringLiteral("#%1").arg(Colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString Said(const TTextOnGround& Seen)
{
    return QStringLiteral("text %1 on %2, contrast %3")
        .arg(Hex(Seen.Text), Hex(Seen.Ground))
        .arg(Contrast(Seen.Text, Seen.Ground), 0, 'f', 1);
}

// Readable text by the common rule for body text.
constexpr double Readable = 4.5;

} // namespace

class TestDarkTheme : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void aboutBoxTextIsTheClassicDarkOnSilver_data();
    void aboutBoxTextIsTheClassicDarkOnSilver();
    void aboutBoxOkButtonIsTheClassicSilverFace();
    void recordsNameBoxIsDarkTextOnWhite();
    void helpViewerFollowsTheTheme();

  private:
    QPalette Before;
    TRecordingDesktop Desktop;
};

void TestDarkTheme::initTestCase()
{
    Before = QApplication::palette();
    QApplication::setPalette(DarkPalette());
}

void TestDarkTheme::cleanupTestCase()
{
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
    QApplication::setPalette(Before);
}

void TestDarkTheme::aboutBoxTextIsTheClassicDarkOnSilver_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<TColor>("Colour");
    for (const char* name : {"Version", "Copyright", "Email"})
        QTest::newRow(name) << QString::fromLatin1(name) << clBlack;
    // The colours the box fixes stay as they are.
    QTest::newRow("ProductName") << "ProductName" << clBlue;
    QTest::newRow("Mail") << "Mail" << clNavy;
    QTest::newRow("HomePage") << "HomePage" << clNavy;
}

void TestDarkTheme::aboutBoxTextIsTheClassicDarkOnSilver()
{
    QFETCH(QString, Name);
    QFETCH(TColor, Colour);
    TAboutBox box(Desktop, nullptr);
    box.show();
    auto* label = box.findChild<QWidget*>(Name);
    QVERIFY(label);
    const TTextOnGround seen = Read(AreaOf(box, *label));
    QCOMPARE(Hex(seen.Ground), Hex(ToRgb(clSilver)));
    QCOMPARE(Hex(seen.Text), Hex(ToRgb(Colour)));
    QVERIFY2(Contrast(seen.Text, seen.Ground) >= (Colour == clBlue ? 3.0 : Readable),
             qPrintable(Said(seen)));
}

void TestDarkTheme::aboutBoxOkButtonIsTheClassicSilverFace()
{
    TAboutBox box(Desktop, nullptr);
    box.show();
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(ok);
    // Inside the button's edge: its face and its word.
    const TTextOnGround seen = Read(AreaOf(box, *ok, 3));
    QVERIFY2(Contrast(seen.Ground, ToRgb(clSilver)) < 1.3,
             qPrintable(QStringLiteral("a face of %1 on the silver").arg(Hex(seen.Ground))));
    QVERIFY2(Contrast(seen.Text, seen.Ground) >= Readable, qPrintable(Said(seen)));
}

void TestDarkTheme::recordsNameBoxIsDarkTextOnWhite()
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    GameWon = true;
    LastScore = 40;
    auto box = std::make_unique<TTopTenBox>(Desktop, nullptr);
    GameWon = false;
    LastScore = 0;
    box->show();
    auto* name = box->findChild<QLineEdit*>();
    QVERIFY(name && name->isVisible());
    const TTextOnGround seen = Read(AreaOf(*box, *name, 3));
    box.reset();
    QDir::setCurrent(previous);
    QCOMPARE(Hex(seen.Ground), Hex(0xFFFFFFu));
    QVERIFY2(Contrast(seen.Text, seen.Ground) >= Readable, qPrintable(Said(seen)));
}

void TestDarkTheme::helpViewerFollowsTheTheme()
{
    // Its background is the theme's own, and so is its text.
    SetHelpSearchFolders({SourceHelpFolder});
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Contents, 1);
    THelpViewer* viewer = THelpViewer::Current();
    QVERIFY(viewer && viewer->FileLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QWidget* page = viewer->Browser()->viewport();
    const TTextOnGround seen = Read(AreaOf(*viewer, *page));
    QCOMPARE(Hex(seen.Ground), Hex(DarkPalette().color(QPalette::Base).rgb()));
    QVERIFY2(Contrast(seen.Text, seen.Ground) >= Readable, qPrintable(Said(seen)));
}

QTEST_MAIN(TestDarkTheme)
#include "test_dark_theme.moc"
