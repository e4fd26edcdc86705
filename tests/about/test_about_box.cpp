#include "AboutSettings.h"
#include "Colors.h"
#include "HelpCommands.h"
#include "HelpViewer.h"
#include "Pictures.h"
#include "TAboutBox.h"
#include "TRecordingDesktop.h"
#include "TScreenReader.h"
#include "WindowInput.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A part of the box by its name; the box itself by its own.
QWidget* Part(TAboutBox& Box, const QString& Name)
{
    return Name == Box.objectName() ? &Box : PartOf(Box, Name);
}

// Families that draw a face the box asks for: the face itself or its
// metric-compatible free twin.
QStringList FacesFor(const QString& Family)
{
    if (Family == QLatin1String("Times New Roman"))
        return {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")};
    return {Family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
}

// The font the test finds for a face of the box, drawn as the box draws
// text: unsmoothed and fully hinted, as on the classic platform.
QFont FoundFont(const QString& Family, int Height, bool Bold, bool Italic, bool Underline)
{
    QFont Font;
    Font.setFamilies(FacesFor(Family));
    Font.setPixelSize(Height);
    Font.setBold(Bold);
    Font.setItalic(Italic);
    Font.setUnderline(Underline);
    Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    Font.setHintingPreference(QFont::PreferFullHinting);
    return Font;
}

QImage Picture(QWidget* Widget)
{
    return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every colour the image holds, with how often.
QMap<QRgb, int> Colours(const QImage& Image)
{
    QMap<QRgb, int> Count;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            ++Count[Image.pixel(x, y) | 0xFF000000u];
    return Count;
}

QString Hex(QRgb Colour)
{
    return QString::number(Colour & 0xFFFFFFu, 16);
}

// Runs Action on the modal box as soon as its showing has begun.
void WhenModal(std::function<void(TAboutBox*)> Action)
{
    auto* Poll = new QTimer;
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action] {
        auto* Box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible()) return;
        Poll->stop();
        Poll->deleteLater();
        Action(Box);
    });
    Poll->start(10);
}

} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void formIsAFixedSilverDialogCalledAbout();
    void formIsCentredOnTheScreen();
    void partStandsWhereTheTableSays_data();
    void partStandsWhereTheTableSays();
    void labelShowsItsTextInItsFont_data();
    void labelShowsItsTextInItsFont();
    void panelHasALoweredOuterAndARaisedInnerBevel_data();
    void panelHasALoweredOuterAndARaisedInnerBevel();
    void programIconIsTheAssetPicture();
    void labelsLieInsideThePanelsBevel_data();
    void labelsLieInsideThePanelsBevel();
    void labelsDrawOnlyTheirColourOnSilver_data();
    void labelsDrawOnlyTheirColourOnSilver();
    void linkLooksLikeALink_data();
    void linkLooksLikeALink();

    void clickOnLinkOpensItsAddress_data();
    void clickOnLinkOpensItsAddress();
    void clickOnAnyOtherPartOpensNothing_data();
    void clickOnAnyOtherPartOpensNothing();
    void pressOnLinkReleasedElsewhereOpensNothing();

    void okButtonIsTheDefaultAndEnterCloses();
    void escapeDoesNotClose();
    void aboutCommandShowsANewModalBoxAndDestroysIt();
    void aBoxBuiltWhenShownIsTheBoxBuiltAtOnce();

    void screenReaderHearsTheNameAndVersionAsTheBoxOpens();
    void withAScreenReaderTabStaysOnOkAndTheBusPressesTheLinks_data();
    void withAScreenReaderTabStaysOnOkAndTheBusPressesTheLinks();

  private:
    TRecordingDesktop Desktop;
};

void TestAboutBox::init()
{
    Desktop.Opened.clear();
}

void TestAboutBox::cleanup()
{
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
}

void TestAboutBox::formIsAFixedSilverDialogCalledAbout()
{
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QCOMPARE(Box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(Box.size(), QSize(329, 192));
    QCOMPARE(Box.minimumSize(), QSize(329, 192));
    QCOMPARE(Box.maximumSize(), QSize(329, 192));
    const Qt::WindowFlags Flags = Box.windowFlags();
    QCOMPARE(Flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(Flags & Qt::WindowCloseButtonHint);
    QVERIFY(Flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(Flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(Flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(Flags & Qt::WindowContextHelpButtonHint));
    const QImage Image = Picture(&Box);
    for (QPoint P : {QPoint(0, 0), QPoint(4, 100), QPoint(328, 191), QPoint(20, 160)})
        QCOMPARE(Hex(Image.pixel(P)), Hex(ToRgb(clSilver)));
    QCOMPARE(Box.font().pixelSize(), 11);
    QVERIFY2(FacesFor(QStringLiteral("MS Sans Serif")).contains(QFontInfo(Box.font()).family()),
             qPrintable(QFontInfo(Box.font()).family()));
}

void TestAboutBox::formIsCentredOnTheScreen()
{
    QWidget Owner;
    Owner.setGeometry(10, 10, 200, 150);
    Owner.show();
    TAboutBox Box(Desktop, &Owner);
    Box.show();
    const QRect Area = Owner.screen()->availableGeometry();
    const QPoint Offset = Box.frameGeometry().center() - Area.center();
    QVERIFY2(qAbs(Offset.x()) <= 1 && qAbs(Offset.y()) <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(Offset.x()).arg(Offset.y())));
}

void TestAboutBox::partStandsWhereTheTableSays_data()
{
    // Parts of a fixed size; the labels, which take the size of their text, follow.
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Parent");
    QTest::addColumn<QRect>("Geometry");
    QTest::newRow("Panel1") << "Panel1"
                            << "AboutBox" << QRect(8, 8, 313, 145);
    QTest::newRow("ProgramIcon") << "ProgramIcon"
                                 << "Panel1" << QRect(8, 8, 56, 38);
    QTest::newRow("OKButton") << "OKButton"
                              << "AboutBox" << QRect(133, 164, 66, 21);
}

void TestAboutBox::partStandsWhereTheTableSays()
{
    QFETCH(QString, Name);
    QFETCH(QString, Parent);
    QFETCH(QRect, Geometry);
    TAboutBox Box(Desktop, nullptr);
    QWidget* Widget = Part(Box, Name);
    QVERIFY(Widget);
    QCOMPARE(Widget->parentWidget()->objectName(), Parent);
    QCOMPARE(Widget->geometry(), Geometry);
}

void TestAboutBox::labelShowsItsTextInItsFont_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QPoint>("Position");
    QTest::addColumn<QString>("Family");
    QTest::addColumn<int>("Height");
    QTest::addColumn<bool>("Bold");
    QTest::addColumn<bool>("Italic");
    QTest::addColumn<bool>("Underline");
    QTest::addColumn<TColor>("Colour");
    // The classic scheme's window text, on the fixed silver, whatever the desktop's theme.
    const TColor WindowText = clBlack;

    auto Row = [](const char* Name, QString Text, QPoint Position, const char* Family, int Height,
                  bool Bold, bool Italic, bool Underline, TColor Colour) {
        QTest::newRow(Name) << QString::fromLatin1(Name) << Text << Position
                            << QString::fromLatin1(Family) << Height << Bold << Italic << Underline
                            << Colour;
    };
    Row("ProductName", "Pipstack", {75, 10}, "Times New Roman", 32, true, true, false, clBlue);
    Row("Version", "Version 2.0", {155, 48}, "Arial", 13, false, false, false, WindowText);
    Row("Copyright", CopyrightText, {88, 72}, "Arial", 13, false, false, false, WindowText);
    Row("Email", "E-mail :", {100, 96}, "Arial", 11, false, false, false, WindowText);
    Row("Mail", SupportMailAddress, {135, 96}, "Arial", 11, false, false, true, clNavy);
    Row("HomePage", HomePageAddress, {108, 116}, "Arial", 11, false, false, true, clNavy);
    Row("OKButton", "OK", {133, 164}, "Arial", 13, false, false, false, WindowText);
}

void TestAboutBox::labelShowsItsTextInItsFont()
{
    QFETCH(QString, Name);
    QFETCH(QString, Text);
    QFETCH(QPoint, Position);
    QFETCH(QString, Family);
    QFETCH(int, Height);
    QFETCH(bool, Bold);
    QFETCH(bool, Italic);
    QFETCH(bool, Underline);
    QFETCH(TColor, Colour);

    TAboutBox Box(Desktop, nullptr);
    QWidget* Widget = Part(Box, Name);
    QVERIFY(Widget);
    if (auto* Label = qobject_cast<QLabel*>(Widget)) {
        QCOMPARE(Label->text(), Text);
        QCOMPARE(Label->textFormat() == Qt::RichText, false);
        // As wide as its text and as tall as its font, in the font this machine has.
        const QFontMetrics Metrics(FoundFont(Family, Height, Bold, Italic, Underline));
        QCOMPARE(Label->size(), QSize(Metrics.horizontalAdvance(Text), Metrics.height()));
    } else {
        QCOMPARE(qobject_cast<QPushButton*>(Widget)->text(), Text);
    }
    QCOMPARE(Widget->pos(), Position);
    const QFontInfo Font(Widget->font());
    QVERIFY2(FacesFor(Family).contains(Font.family()), qPrintable(Font.family()));
    QCOMPARE(Font.family(), QFontInfo(FoundFont(Family, Height, Bold, Italic, Underline)).family());
    QCOMPARE(Font.pixelSize(), Height);
    QCOMPARE(Font.bold(), Bold);
    QCOMPARE(Font.italic(), Italic);
    QCOMPARE(Font.underline(), Underline);
    if (!qobject_cast<QPushButton*>(Widget))
        QCOMPARE(Widget->palette().color(QPalette::WindowText), ToQColor(Colour));
    else
        QCOMPARE(Widget->palette().color(QPalette::ButtonText), ToQColor(Colour));
}

void TestAboutBox::panelHasALoweredOuterAndARaisedInnerBevel_data()
{
    QTest::addColumn<QPoint>("Point");
    QTest::addColumn<TColor>("Colour");
    // Panel pixels; the panel is 313 x 145, so its last column is 312 and its last row 144.
    QTest::newRow("outer top-left corner") << QPoint(0, 0) << clGray;
    QTest::newRow("outer top edge end") << QPoint(311, 0) << clGray;
    QTest::newRow("outer top-right corner") << QPoint(312, 0) << clWhite;
    QTest::newRow("outer left edge") << QPoint(0, 70) << clGray;
    QTest::newRow("outer left edge end") << QPoint(0, 143) << clGray;
    QTest::newRow("outer bottom-left corner") << QPoint(0, 144) << clWhite;
    QTest::newRow("outer bottom edge") << QPoint(150, 144) << clWhite;
    QTest::newRow("outer right edge") << QPoint(312, 70) << clWhite;
    QTest::newRow("outer bottom-right corner") << QPoint(312, 144) << clWhite;
    QTest::newRow("inner top-left corner") << QPoint(1, 1) << clWhite;
    QTest::newRow("inner top edge end") << QPoint(310, 1) << clWhite;
    QTest::newRow("inner top-right corner") << QPoint(311, 1) << clGray;
    QTest::newRow("inner left edge end") << QPoint(1, 142) << clWhite;
    QTest::newRow("inner bottom-left corner") << QPoint(1, 143) << clGray;
    QTest::newRow("inner bottom edge") << QPoint(150, 143) << clGray;
    QTest::newRow("inner right edge") << QPoint(311, 70) << clGray;
    QTest::newRow("inner bottom-right corner") << QPoint(311, 143) << clGray;
    QTest::newRow("inside top-left") << QPoint(2, 2) << clSilver;
    QTest::newRow("inside bottom-right") << QPoint(310, 142) << clSilver;
    QTest::newRow("inside middle") << QPoint(70, 60) << clSilver;
}

void TestAboutBox::panelHasALoweredOuterAndARaisedInnerBevel()
{
    QFETCH(QPoint, Point);
    QFETCH(TColor, Colour);
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    // The panel as the form shows it, children and all.
    const QImage Image = Picture(&Box).copy(Part(Box, "Panel1")->geometry());
    QCOMPARE(Hex(Image.pixel(Point)), Hex(ToRgb(Colour)));
}

void TestAboutBox::programIconIsTheAssetPicture()
{
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    InitAssets();
    const QImage Asset =
        QImage(QStringLiteral(":/assets/program-icon.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Asset.size(), QSize(56, 38));
    QCOMPARE(Part(Box, "ProgramIcon")->size(), QSize(56, 38));
    QCOMPARE(Picture(Part(Box, "ProgramIcon")), Asset);
}

void TestAboutBox::labelsLieInsideThePanelsBevel_data()
{
    labelsDrawOnlyTheirColourOnSilver_data();
}

void TestAboutBox::labelsLieInsideThePanelsBevel()
{
    QFETCH(QString, Name);
    TAboutBox Box(Desktop, nullptr);
    const QRect Inside = Part(Box, "Panel1")->rect().adjusted(2, 2, -2, -2);
    QVERIFY2(Inside.contains(Part(Box, Name)->geometry()),
             "the text runs into the bevel or out of the panel");
}

void TestAboutBox::labelsDrawOnlyTheirColourOnSilver_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<TColor>("Colour");
    QTest::newRow("ProductName") << "ProductName" << clBlue;
    QTest::newRow("Version") << "Version" << clBlack;
    QTest::newRow("Copyright") << "Copyright" << clBlack;
    QTest::newRow("Email") << "Email" << clBlack;
    QTest::newRow("Mail") << "Mail" << clNavy;
    QTest::newRow("HomePage") << "HomePage" << clNavy;
}

void TestAboutBox::labelsDrawOnlyTheirColourOnSilver()
{
    QFETCH(QString, Name);
    QFETCH(TColor, Colour);
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QWidget* Label = Part(Box, Name);
    const QImage Image = Picture(&Box).copy(QRect(Label->mapTo(&Box, QPoint(0, 0)), Label->size()));
    // No antialiasing: the letters are in one colour, the rest is the form's silver.
    const QMap<QRgb, int> Count = Colours(Image);
    QCOMPARE(Count.keys(), (QList<QRgb>{std::min(ToRgb(Colour), ToRgb(clSilver)),
                                        std::max(ToRgb(Colour), ToRgb(clSilver))}));
    QVERIFY(Count.value(ToRgb(Colour)) > 20);
}

void TestAboutBox::linkLooksLikeALink_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("Mail") << "Mail";
    QTest::newRow("HomePage") << "HomePage";
}

void TestAboutBox::linkLooksLikeALink()
{
    QFETCH(QString, Name);
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QWidget* Link = Part(Box, Name);
    QCOMPARE(Link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(Part(Box, "Version")->cursor().shape(), Qt::ArrowCursor);
    // The underline is one unbroken navy row under the text.
    const QImage Image = Picture(Link);
    int NavyRows = 0;
    for (int y = 0; y < Image.height(); ++y) {
        int Navy = 0;
        for (int x = 0; x < Image.width(); ++x)
            Navy += Image.pixel(x, y) == ToRgb(clNavy);
        NavyRows += Navy >= Image.width() - 1;
    }
    QVERIFY(NavyRows >= 1);
}

void TestAboutBox::clickOnLinkOpensItsAddress_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Address");
    QTest::newRow("Mail") << "Mail" << QStringLiteral("mailto:") + SupportMailAddress;
    QTest::newRow("HomePage") << "HomePage" << HomePageAddress;
}

void TestAboutBox::clickOnLinkOpensItsAddress()
{
    QFETCH(QString, Name);
    QFETCH(QString, Address);
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    QWidget* Link = Part(Box, Name);
    ClickOn(Link);
    QCOMPARE(Desktop.Opened, QStringList{Address});
    // Each click opens it again.
    ClickOn(Link, QPoint(1, 1));
    QCOMPARE(Desktop.Opened, (QStringList{Address, Address}));
    // The right button is no click.
    ClickOn(Link, QPoint(1, 1), Qt::RightButton);
    QCOMPARE(Desktop.Opened.size(), 2);
}

void TestAboutBox::clickOnAnyOtherPartOpensNothing_data()
{
    QTest::addColumn<QString>("Name");
    for (const char* Name :
         {"ProductName", "Version", "Copyright", "Email", "ProgramIcon", "Panel1", "AboutBox"})
        QTest::newRow(Name) << QString::fromLatin1(Name);
}

void TestAboutBox::clickOnAnyOtherPartOpensNothing()
{
    QFETCH(QString, Name);
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    QWidget* Widget = Part(Box, Name);
    // The panel and the form are clicked where none of their children lies.
    const QPoint Where = Name == QLatin1String("Panel1")     ? QPoint(300, 130)
                         : Name == QLatin1String("AboutBox") ? QPoint(4, 180)
                                                             : Widget->rect().center();
    ClickOn(Widget, Where);
    QVERIFY(Desktop.Opened.isEmpty());
    QVERIFY(Box.isVisible());
}

void TestAboutBox::pressOnLinkReleasedElsewhereOpensNothing()
{
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    DragOn(Part(Box, "Mail"), QPoint(2, 2), QPoint(-20, -20));
    QVERIFY(Desktop.Opened.isEmpty());
}

void TestAboutBox::okButtonIsTheDefaultAndEnterCloses()
{
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    QVERIFY(PartOf<QPushButton>(Box, "OKButton")->isDefault());
    KeyIn(Box, Qt::Key_Return);
    QVERIFY(!Box.isVisible());
    QCOMPARE(Box.result(), int(QDialog::Accepted));

    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    ClickOn(Part(Box, "OKButton"));
    QVERIFY(!Box.isVisible());
    QCOMPARE(Box.result(), int(QDialog::Accepted));
    QVERIFY(Desktop.Opened.isEmpty());
}

void TestAboutBox::escapeDoesNotClose()
{
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    KeyIn(Box, Qt::Key_Escape);
    QVERIFY(Box.isVisible());
}

void TestAboutBox::aboutCommandShowsANewModalBoxAndDestroysIt()
{
    QWidget Owner;
    Owner.show();
    QList<QPointer<TAboutBox>> Shown;
    for (int Run = 0; Run < 2; ++Run) {
        bool Modal = false;
        WhenModal([&](TAboutBox* Box) {
            Shown << Box;
            Modal = Box->isModal() && QApplication::activeModalWidget() == Box;
            ClickOn(Part(*Box, "OKButton"));
        });
        ShowAbout(Desktop, &Owner);
        QVERIFY(Modal);
        QCOMPARE(Shown.size(), Run + 1);
        QVERIFY2(!Shown.last(), "the box outlives its showing");
    }
    QCOMPARE(Owner.findChildren<TAboutBox*>().size(), 0);
}

void TestAboutBox::aBoxBuiltWhenShownIsTheBoxBuiltAtOnce()
{
    TAboutBox Later(Desktop, nullptr, TAboutBox::TBuiltWhenShown{});
    QVERIFY(Later.findChildren<QWidget*>().isEmpty());
    TAboutBox AtOnce(Desktop, nullptr);
    AtOnce.show();
    Later.show();
    QCOMPARE(Later.geometry(), AtOnce.geometry());
    QCOMPARE(Picture(&Later), Picture(&AtOnce));
    const QList<QWidget*> Parts = AtOnce.findChildren<QWidget*>();
    QCOMPARE(Later.findChildren<QWidget*>().size(), Parts.size());
    for (const QWidget* Part : Parts) {
        if (Part->objectName().isEmpty()) continue;
        const auto* Same = Later.findChild<QWidget*>(Part->objectName());
        QVERIFY2(Same, qPrintable(Part->objectName()));
        QCOMPARE(Same->metaObject()->className(), Part->metaObject()->className());
        QCOMPARE(Same->geometry(), Part->geometry());
    }
    // Its links and its OK button work as the other's.
    QVERIFY(QTest::qWaitForWindowExposed(&Later));
    ClickOn(Part(Later, "HomePage"), QPoint(2, 2));
    QCOMPARE(Desktop.Opened, QStringList{HomePageAddress});
    KeyIn(Later, Qt::Key_Return);
    QVERIFY(!Later.isVisible());
    QCOMPARE(Later.result(), int(QDialog::Accepted));
}

void TestAboutBox::screenReaderHearsTheNameAndVersionAsTheBoxOpens()
{
    TScreenReader Reader;
    TAboutBox Box(Desktop, nullptr, TAboutBox::TBuiltWhenShown{});
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    QAccessibleInterface* Dialog = QAccessible::queryAccessibleInterface(&Box);
    QVERIFY(Dialog);
    QCOMPARE(Dialog->role(), QAccessible::Dialog);
    QCOMPARE(Dialog->text(QAccessible::Name), QStringLiteral("About"));
    QCOMPARE(Dialog->text(QAccessible::Description), QStringLiteral("Pipstack Version 2.0"));
    // The box's opening goes out on the bus, where the reader reads the dialog with it.
    QVERIFY(TScreenReader::Got(QAccessible::DialogStart, &Box) ||
            TScreenReader::Got(QAccessible::ObjectShow, &Box));
    // Every part a reader finds has a name; the picture says what it shows.
    QAccessibleInterface* Picture = QAccessible::queryAccessibleInterface(Part(Box, "ProgramIcon"));
    QCOMPARE(Picture->role(), QAccessible::Graphic);
    QCOMPARE(Picture->text(QAccessible::Name), QStringLiteral("Three domino tiles"));
}

void TestAboutBox::withAScreenReaderTabStaysOnOkAndTheBusPressesTheLinks_data()
{
    clickOnLinkOpensItsAddress_data();
}

void TestAboutBox::withAScreenReaderTabStaysOnOkAndTheBusPressesTheLinks()
{
    QFETCH(QString, Name);
    QFETCH(QString, Address);
    TScreenReader Reader;
    TAboutBox Box(Desktop, nullptr);
    Box.show();
    Box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Box));
    QWidget* Ok = Part(Box, "OKButton");
    QCOMPARE(QApplication::focusWidget(), Ok);
    // Tab and Shift+Tab find no other control, as without a screen reader:
    // nothing would show where the focus went.
    for (int Press = 0; Press < 3; ++Press) {
        KeyIn(Box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Ok);
    }
    KeyIn(Box, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Ok);

    QAccessibleInterface* Link = QAccessible::queryAccessibleInterface(Part(Box, Name));
    QVERIFY(Link);
    QCOMPARE(Link->role(), QAccessible::Link);
    QCOMPARE(Link->text(QAccessible::Name), PartOf<QLabel>(Box, Name)->text());
    QVERIFY(!Link->text(QAccessible::Description).isEmpty());
    QVERIFY(!Link->state().focusable);
    QVERIFY(Link->actionInterface());
    QCOMPARE(Link->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    Link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(Desktop.Opened, QStringList{Address});
    QVERIFY(Box.isVisible());
    // And Enter still presses OK.
    KeyIn(Box, Qt::Key_Return);
    QVERIFY(!Box.isVisible());
    QCOMPARE(Box.result(), int(QDialog::Accepted));
    QCOMPARE(Desktop.Opened, QStringList{Address});
}

QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
