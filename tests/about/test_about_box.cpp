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
    // The form's own name is answered here and other names go to PartOf, so a data row can name
    // the form like one of its parts.
    return Name == Box.objectName() ? &Box : PartOf(Box, Name);
}

// Families that draw a face the box asks for: the face itself or its
// metric-compatible free twin.
QStringList FacesFor(const QString& Family)
{
    // Families other than Times New Roman, such as MS Sans Serif, are taken as sans serif and may
    // come out as Arial or Liberation Sans.
    if (Family == QLatin1String("Times New Roman"))
        return {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")};
    return {Family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
}

// The font the test finds for a face of the box, drawn as the box draws
// text: unsmoothed and fully hinted, as on the classic platform.
QFont FoundFont(const QString& Family, int Height, bool Bold, bool Italic, bool Underline)
{
    QFont font;
    font.setFamilies(FacesFor(Family));
    font.setPixelSize(Height);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Grabs the widget with its children. All pictures share one format, so they can be compared whole
// or pixel by pixel. Tests use widget coordinates as pixel coordinates, which holds at a device
// pixel ratio of 1.
QImage Picture(QWidget* Widget)
{
    return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every colour the image holds, with how often.
QMap<QRgb, int> Colours(const QImage& Image)
{
    QMap<QRgb, int> count;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            ++count[Image.pixel(x, y) | 0xFF000000u];
    return count;
}

// Drops the alpha byte so that a failed comparison prints a readable colour. Leading zeros are not
// kept: 0xFF0000FF becomes "ff".
QString Hex(QRgb Colour)
{
    return QString::number(Colour & 0xFFFFFFu, 16);
}

// Runs Action on the modal box as soon as its showing has begun.
void WhenModal(std::function<void(TAboutBox*)> Action)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, Action] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        Action(box);
    });
    poll->start(10);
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
    // Lives as long as the test object, so addresses recorded in one test would be seen by the
    // next if init did not clear them.
    TRecordingDesktop Desktop;
};

void TestAboutBox::init()
{
    Desktop.Opened.clear();
}

void TestAboutBox::cleanup()
{
    // Qt Test calls cleanup even after a failed check has left the test early, so the help viewer
    // is told to quit in that case too.
    WinHelp(Desktop, nullptr, QStringLiteral("pipstk.hlp"), THelpCommand::Quit, 0);
}

void TestAboutBox::formIsAFixedSilverDialogCalledAbout()
{
    TAboutBox box(Desktop, nullptr);
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(329, 192));
    QCOMPARE(box.minimumSize(), QSize(329, 192));
    QCOMPARE(box.maximumSize(), QSize(329, 192));
    const Qt::WindowFlags flags = box.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    const QImage image = Picture(&box);
    for (QPoint p : {QPoint(0, 0), QPoint(4, 100), QPoint(328, 191), QPoint(20, 160)})
        QCOMPARE(Hex(image.pixel(p)), Hex(ToRgb(clSilver)));
    QCOMPARE(box.font().pixelSize(), 11);
    QVERIFY2(FacesFor(QStringLiteral("MS Sans Serif")).contains(QFontInfo(box.font()).family()),
             qPrintable(QFontInfo(box.font()).family()));
}

void TestAboutBox::formIsCentredOnTheScreen()
{
    QWidget owner;
    owner.setGeometry(10, 10, 200, 150);
    owner.show();
    TAboutBox box(Desktop, &owner);
    box.show();
    const QRect area = owner.screen()->availableGeometry();
    const QPoint offset = box.frameGeometry().center() - area.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
}

void TestAboutBox::partStandsWhereTheTableSays_data()
{
    // Parts of a fixed size; the labels, which take the size of their text, follow.
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Parent");
    QTest::addColumn<QRect>("Geometry");
    QTest::newRow("Panel1") << "Panel1"
                            << "AboutBox" << QRect(8, 8, 313, 145);
    // Geometry is relative to the parent, so the icon at (8, 8) in a panel at (8, 8) appears at
    // (16, 16) in the box.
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
    TAboutBox box(Desktop, nullptr);
    QWidget* widget = Part(box, Name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), Parent);
    QCOMPARE(widget->geometry(), Geometry);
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
    const TColor windowText = clBlack;

    auto row = [](const char* Name, QString Text, QPoint Position, const char* Family, int Height,
                  bool Bold, bool Italic, bool Underline, TColor Colour) {
        QTest::newRow(Name) << QString::fromLatin1(Name) << Text << Position
                            << QString::fromLatin1(Family) << Height << Bold << Italic << Underline
                            << Colour;
    };
    row("ProductName", "Pipstack", {75, 10}, "Times New Roman", 32, true, true, false, clBlue);
    row("Version", "Version 2.0", {155, 48}, "Arial", 13, false, false, false, windowText);
    row("Copyright", CopyrightText, {88, 72}, "Arial", 13, false, false, false, windowText);
    row("Email", "E-mail :", {100, 96}, "Arial", 11, false, false, false, windowText);
    row("Mail", SupportMailAddress, {135, 96}, "Arial", 11, false, false, true, clNavy);
    row("HomePage", HomePageAddress, {108, 116}, "Arial", 11, false, false, true, clNavy);
    row("OKButton", "OK", {133, 164}, "Arial", 13, false, false, false, windowText);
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

    TAboutBox box(Desktop, nullptr);
    QWidget* widget = Part(box, Name);
    QVERIFY(widget);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), Text);
        QCOMPARE(label->textFormat() == Qt::RichText, false);
        // As wide as its text and as tall as its font, in the font this machine has.
        const QFontMetrics metrics(FoundFont(Family, Height, Bold, Italic, Underline));
        QCOMPARE(label->size(), QSize(metrics.horizontalAdvance(Text), metrics.height()));
    } else {
        QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), Text);
    }
    QCOMPARE(widget->pos(), Position);
    const QFontInfo font(widget->font());
    QVERIFY2(FacesFor(Family).contains(font.family()), qPrintable(font.family()));
    QCOMPARE(font.family(), QFontInfo(FoundFont(Family, Height, Bold, Italic, Underline)).family());
    QCOMPARE(font.pixelSize(), Height);
    QCOMPARE(font.bold(), Bold);
    QCOMPARE(font.italic(), Italic);
    QCOMPARE(font.underline(), Underline);
    if (!qobject_cast<QPushButton*>(widget))
        QCOMPARE(widget->palette().color(QPalette::WindowText), ToQColor(Colour));
    else
        QCOMPARE(widget->palette().color(QPalette::ButtonText), ToQColor(Colour));
}

void TestAboutBox::panelHasALoweredOuterAndARaisedInnerBevel_data()
{
    QTest::addColumn<QPoint>("Point");
    QTest::addColumn<TColor>("Colour");
    // Panel pixels; the panel is 313 x 145, so its last column is 312 and its last row 144.
    QTest::newRow("outer top-left corner") << QPoint(0, 0) << clGray;
    QTest::newRow("outer top edge end") << QPoint(311, 0) << clGray;
    // The top-right and bottom-left corners belong to the right and bottom edges: row 0 is grey up
    // to x 311 and white at 312, column 0 grey down to y 143 and white at 144.
    QTest::newRow("outer top-right corner") << QPoint(312, 0) << clWhite;
    QTest::newRow("outer left edge") << QPoint(0, 70) << clGray;
    QTest::newRow("outer left edge end") << QPoint(0, 143) << clGray;
    QTest::newRow("outer bottom-left corner") << QPoint(0, 144) << clWhite;
    QTest::newRow("outer bottom edge") << QPoint(150, 144) << clWhite;
    QTest::newRow("outer right edge") << QPoint(312, 70) << clWhite;
    QTest::newRow("outer bottom-right corner") << QPoint(312, 144) << clWhite;
    // The inner ring lies one pixel further in and swaps the colours: white at the top and left,
    // grey at the right and bottom, with the shared corners again going to the latter.
    QTest::newRow("inner top-left corner") << QPoint(1, 1) << clWhite;
    QTest::newRow("inner top edge end") << QPoint(310, 1) << clWhite;
    QTest::newRow("inner top-right corner") << QPoint(311, 1) << clGray;
    QTest::newRow("inner left edge end") << QPoint(1, 142) << clWhite;
    QTest::newRow("inner bottom-left corner") << QPoint(1, 143) << clGray;
    QTest::newRow("inner bottom edge") << QPoint(150, 143) << clGray;
    QTest::newRow("inner right edge") << QPoint(311, 70) << clGray;
    QTest::newRow("inner bottom-right corner") << QPoint(311, 143) << clGray;
    // Two rings of one pixel each leave columns 2 to 310 and rows 2 to 142 inside, so these two
    // points are the extreme corners of the silver area.
    QTest::newRow("inside top-left") << QPoint(2, 2) << clSilver;
    QTest::newRow("inside bottom-right") << QPoint(310, 142) << clSilver;
    QTest::newRow("inside middle") << QPoint(70, 60) << clSilver;
}

void TestAboutBox::panelHasALoweredOuterAndARaisedInnerBevel()
{
    QFETCH(QPoint, Point);
    QFETCH(TColor, Colour);
    TAboutBox box(Desktop, nullptr);
    box.show();
    // The panel as the form shows it, children and all.
    const QImage image = Picture(&box).copy(Part(box, "Panel1")->geometry());
    QCOMPARE(Hex(image.pixel(Point)), Hex(ToRgb(Colour)));
}

void TestAboutBox::programIconIsTheAssetPicture()
{
    TAboutBox box(Desktop, nullptr);
    box.show();
    InitAssets();
    const QImage asset =
        QImage(QStringLiteral(":/assets/program-icon.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(asset.size(), QSize(56, 38));
    QCOMPARE(Part(box, "ProgramIcon")->size(), QSize(56, 38));
    QCOMPARE(Picture(Part(box, "ProgramIcon")), asset);
}

void TestAboutBox::labelsLieInsideThePanelsBevel_data()
{
    // The same labels serve both tests; the one for the bevel reads Name and leaves the Colour
    // column alone.
    labelsDrawOnlyTheirColourOnSilver_data();
}

void TestAboutBox::labelsLieInsideThePanelsBevel()
{
    QFETCH(QString, Name);
    TAboutBox box(Desktop, nullptr);
    const QRect inside = Part(box, "Panel1")->rect().adjusted(2, 2, -2, -2);
    QVERIFY2(inside.contains(Part(box, Name)->geometry()),
             "the text runs into the bevel or out of the panel");
}

void TestAboutBox::labelsDrawOnlyTheirColourOnSilver_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<TColor>("Colour");
    QTest::newRow("ProductName") << "ProductName" << clBlue;
    // Black is demanded outright here, whereas the font test accepts whatever window-text colour
    // the palette has, so this row needs a palette with black text.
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
    TAboutBox box(Desktop, nullptr);
    box.show();
    QWidget* label = Part(box, Name);
    const QImage image = Picture(&box).copy(QRect(label->mapTo(&box, QPoint(0, 0)), label->size()));
    // No antialiasing: the letters are in one colour, the rest is the form's silver.
    const QMap<QRgb, int> count = Colours(image);
    QCOMPARE(count.keys(), (QList<QRgb>{std::min(ToRgb(Colour), ToRgb(clSilver)),
                                        std::max(ToRgb(Colour), ToRgb(clSilver))}));
    QVERIFY(count.value(ToRgb(Colour)) > 20);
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
    TAboutBox box(Desktop, nullptr);
    box.show();
    QWidget* link = Part(box, Name);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(Part(box, "Version")->cursor().shape(), Qt::ArrowCursor);
    // The underline is one unbroken navy row under the text.
    const QImage image = Picture(link);
    int navyRows = 0;
    for (int y = 0; y < image.height(); ++y) {
        int navy = 0;
        for (int x = 0; x < image.width(); ++x)
            navy += image.pixel(x, y) == ToRgb(clNavy);
        navyRows += navy >= image.width() - 1;
    }
    QVERIFY(navyRows >= 1);
}

void TestAboutBox::clickOnLinkOpensItsAddress_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Address");
    // The label shows the bare mail address, but what is opened carries the mailto: scheme.
    QTest::newRow("Mail") << "Mail" << QStringLiteral("mailto:") + SupportMailAddress;
    QTest::newRow("HomePage") << "HomePage" << HomePageAddress;
}

void TestAboutBox::clickOnLinkOpensItsAddress()
{
    QFETCH(QString, Name);
    QFETCH(QString, Address);
    TAboutBox box(Desktop, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QWidget* link = Part(box, Name);
    ClickOn(link);
    QCOMPARE(Desktop.Opened, QStringList{Address});
    // Each click opens it again.
    ClickOn(link, QPoint(1, 1));
    QCOMPARE(Desktop.Opened, (QStringList{Address, Address}));
    // The right button is no click.
    ClickOn(link, QPoint(1, 1), Qt::RightButton);
    QCOMPARE(Desktop.Opened.size(), 2);
}

void TestAboutBox::clickOnAnyOtherPartOpensNothing_data()
{
    QTest::addColumn<QString>("Name");
    for (const char* name :
         {"ProductName", "Version", "Copyright", "Email", "ProgramIcon", "Panel1", "AboutBox"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAboutBox::clickOnAnyOtherPartOpensNothing()
{
    QFETCH(QString, Name);
    TAboutBox box(Desktop, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QWidget* widget = Part(box, Name);
    // The panel and the form are clicked where none of their children lies.
    const QPoint where = Name == QLatin1String("Panel1")     ? QPoint(300, 130)
                         : Name == QLatin1String("AboutBox") ? QPoint(4, 180)
                                                             : widget->rect().center();
    ClickOn(widget, where);
    QVERIFY(Desktop.Opened.isEmpty());
    QVERIFY(box.isVisible());
}

void TestAboutBox::pressOnLinkReleasedElsewhereOpensNothing()
{
    TAboutBox box(Desktop, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    DragOn(Part(box, "Mail"), QPoint(2, 2), QPoint(-20, -20));
    QVERIFY(Desktop.Opened.isEmpty());
}

void TestAboutBox::okButtonIsTheDefaultAndEnterCloses()
{
    TAboutBox box(Desktop, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(PartOf<QPushButton>(box, "OKButton")->isDefault());
    KeyIn(box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    ClickOn(Part(box, "OKButton"));
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(Desktop.Opened.isEmpty());
}

void TestAboutBox::escapeDoesNotClose()
{
    TAboutBox box(Desktop, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    KeyIn(box, Qt::Key_Escape);
    QVERIFY(box.isVisible());
}

void TestAboutBox::aboutCommandShowsANewModalBoxAndDestroysIt()
{
    QWidget owner;
    owner.show();
    QList<QPointer<TAboutBox>> shown;
    for (int run = 0; run < 2; ++run) {
        bool modal = false;
        WhenModal([&](TAboutBox* Box) {
            shown << Box;
            modal = Box->isModal() && QApplication::activeModalWidget() == Box;
            ClickOn(Part(*Box, "OKButton"));
        });
        ShowAbout(Desktop, &owner);
        QVERIFY(modal);
        QCOMPARE(shown.size(), run + 1);
        QVERIFY2(!shown.last(), "the box outlives its showing");
    }
    QCOMPARE(owner.findChildren<TAboutBox*>().size(), 0);
}

void TestAboutBox::aBoxBuiltWhenShownIsTheBoxBuiltAtOnce()
{
    TAboutBox later(Desktop, nullptr, TAboutBox::TBuiltWhenShown{});
    QVERIFY(later.findChildren<QWidget*>().isEmpty());
    TAboutBox atOnce(Desktop, nullptr);
    atOnce.show();
    later.show();
    QCOMPARE(later.geometry(), atOnce.geometry());
    QCOMPARE(Picture(&later), Picture(&atOnce));
    const QList<QWidget*> parts = atOnce.findChildren<QWidget*>();
    QCOMPARE(later.findChildren<QWidget*>().size(), parts.size());
    for (const QWidget* part : parts) {
        if (part->objectName().isEmpty()) continue;
        const auto* same = later.findChild<QWidget*>(part->objectName());
        QVERIFY2(same, qPrintable(part->objectName()));
        QCOMPARE(same->metaObject()->className(), part->metaObject()->className());
        QCOMPARE(same->geometry(), part->geometry());
    }
    // Its links and its OK button work as the other's.
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    ClickOn(Part(later, "HomePage"), QPoint(2, 2));
    QCOMPARE(Desktop.Opened, QStringList{HomePageAddress});
    KeyIn(later, Qt::Key_Return);
    QVERIFY(!later.isVisible());
    QCOMPARE(later.result(), int(QDialog::Accepted));
}

void TestAboutBox::screenReaderHearsTheNameAndVersionAsTheBoxOpens()
{
    TScreenReader reader;
    TAboutBox box(Desktop, nullptr, TAboutBox::TBuiltWhenShown{});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(dialog);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("About"));
    QCOMPARE(dialog->text(QAccessible::Description), QStringLiteral("Pipstack Version 2.0"));
    // The box's opening goes out on the bus, where the reader reads the dialog with it.
    QVERIFY(TScreenReader::Got(QAccessible::DialogStart, &box) ||
            TScreenReader::Got(QAccessible::ObjectShow, &box));
    // Every part a reader finds has a name; the picture says what it shows.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(Part(box, "ProgramIcon"));
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Three domino tiles"));
}

void TestAboutBox::withAScreenReaderTabStaysOnOkAndTheBusPressesTheLinks_data()
{
    clickOnLinkOpensItsAddress_data();
}

void TestAboutBox::withAScreenReaderTabStaysOnOkAndTheBusPressesTheLinks()
{
    QFETCH(QString, Name);
    QFETCH(QString, Address);
    TScreenReader reader;
    TAboutBox box(Desktop, nullptr);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QWidget* ok = Part(box, "OKButton");
    QCOMPARE(QApplication::focusWidget(), ok);
    // Tab and Shift+Tab find no other control, as without a screen reader:
    // nothing would show where the focus went.
    for (int press = 0; press < 3; ++press) {
        KeyIn(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
    }
    KeyIn(box, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), ok);

    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Part(box, Name));
    QVERIFY(link);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), PartOf<QLabel>(box, Name)->text());
    QVERIFY(!link->text(QAccessible::Description).isEmpty());
    QVERIFY(!link->state().focusable);
    QVERIFY(link->actionInterface());
    QCOMPARE(link->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(Desktop.Opened, QStringList{Address});
    QVERIFY(box.isVisible());
    // And Enter still presses OK.
    KeyIn(box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(Desktop.Opened, QStringList{Address});
}

// Supplies main with a QApplication. The moc file is included after it because the Q_OBJECT class
// is defined in this source file rather than in a header.
QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
