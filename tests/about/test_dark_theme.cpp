#include "Colors.h"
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
    QPalette Dark;
    Dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    Dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    Dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    Dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    Dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    Dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    Dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    Dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    Dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    Dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    Dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    Dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    Dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    Dark.setColor(QPalette::HighlightedText, Qt::white);
    Dark.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
    return Dark;
}

double Luminance(QRgb Colour)
{
    auto Channel = [](int Value) {
        const double C = Value / 255.0;
        return C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Channel(qRed(Colour)) + 0.7152 * Channel(qGreen(Colour)) +
           0.0722 * Channel(qBlue(Colour));
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(QRgb A, QRgb B)
{
    const double Lighter = std::max(Luminance(A), Luminance(B));
    const double Darker = std::min(Luminance(A), Luminance(B));
    return (Lighter + 0.05) / (Darker + 0.05);
}

struct TTextOnGround {
    QRgb Ground = 0;
    QRgb Text = 0;
};

// The commonest colour of the area is its background; of the rest, the one
// that stands out most from it is its text.
TTextOnGround Read(const QImage& Area)
{
    QMap<QRgb, int> Count;
    for (int Y = 0; Y < Area.height(); ++Y)
        for (int X = 0; X < Area.width(); ++X)
            ++Count[Area.pixel(X, Y) | 0xFF000000u];
    TTextOnGround Read;
    int Most = 0;
    for (auto It = Count.cbegin(); It != Count.cend(); ++It)
        if (It.value() > Most) {
            Most = It.value();
            Read.Ground = It.key();
        }
    Read.Text = Read.Ground;
    for (auto It = Count.cbegin(); It != Count.cend(); ++It)
        if (It.value() >= 5 && Contrast(It.key(), Read.Ground) > Contrast(Read.Text, Read.Ground))
            Read.Text = It.key();
    return Read;
}

QImage AreaOf(QWidget& Window, QWidget& Part, int Inset = 0)
{
    const QRect Rect(Part.mapTo(&Window, QPoint(0, 0)), Part.size());
    return Window.grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(Rect.adjusted(Inset, Inset, -Inset, -Inset));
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
    for (const char* Name : {"Version", "Copyright", "Email"})
        QTest::newRow(Name) << QString::fromLatin1(Name) << clBlack;
    // The colours the box fixes stay as they are.
    QTest::newRow("ProductName") << "ProductName" << clBlue;
    QTest::newRow("Mail") << "Mail" << clNavy;
    QTest::newRow("HomePage") << "HomePage" << clNavy;
}

void TestDarkTheme::aboutBoxTextIsTheClassicDarkOnSilver()
{
    QFETCH(QString, Name);
    QFETCH(TColor, Colour);
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    auto* Label = Box.findChild<QWidget*>(Name);
    QVERIFY(Label);
    const TTextOnGround Seen = Read(AreaOf(Box, *Label));
    QCOMPARE(Hex(Seen.Ground), Hex(ToRgb(clSilver)));
    QCOMPARE(Hex(Seen.Text), Hex(ToRgb(Colour)));
    QVERIFY2(Contrast(Seen.Text, Seen.Ground) >= (Colour == clBlue ? 3.0 : Readable),
             qPrintable(Said(Seen)));
}

void TestDarkTheme::aboutBoxOkButtonIsTheClassicSilverFace()
{
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    auto* Ok = Box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(Ok);
    // Inside the button's edge: its face and its word.
    const TTextOnGround Seen = Read(AreaOf(Box, *Ok, 3));
    QVERIFY2(Contrast(Seen.Ground, ToRgb(clSilver)) < 1.3,
             qPrintable(QStringLiteral("a face of %1 on the silver").arg(Hex(Seen.Ground))));
    QVERIFY2(Contrast(Seen.Text, Seen.Ground) >= Readable, qPrintable(Said(Seen)));
}

void TestDarkTheme::recordsNameBoxIsDarkTextOnWhite()
{
    QTemporaryDir Folder;
    const QString Previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Folder.path()));
    GameWon = true;
    LastScore = 40;
    auto Box = std::make_unique<TTopTenBox>(Desktop, nullptr);
    GameWon = false;
    LastScore = 0;
    Box->show();
    auto* Name = Box->findChild<QLineEdit*>();
    QVERIFY(Name && Name->isVisible());
    const TTextOnGround Seen = Read(AreaOf(*Box, *Name, 3));
    Box.reset();
    QDir::setCurrent(Previous);
    QCOMPARE(Hex(Seen.Ground), Hex(0xFFFFFFu));
    QVERIFY2(Contrast(Seen.Text, Seen.Ground) >= Readable, qPrintable(Said(Seen)));
}

void TestDarkTheme::helpViewerFollowsTheTheme()
{
    // Its background is the theme's own, and so is its text.
    SetHelpSearchFolders({SourceHelpFolder});
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Contents, 1);
    THelpViewer* Viewer = THelpViewer::Current();
    QVERIFY(Viewer && Viewer->FileLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(Viewer));
    QWidget* Page = Viewer->Browser()->viewport();
    const TTextOnGround Seen = Read(AreaOf(*Viewer, *Page));
    QCOMPARE(Hex(Seen.Ground), Hex(DarkPalette().color(QPalette::Base).rgb()));
    QVERIFY2(Contrast(Seen.Text, Seen.Ground) >= Readable, qPrintable(Said(Seen)));
}

QTEST_MAIN(TestDarkTheme)
#include "test_dark_theme.moc"
