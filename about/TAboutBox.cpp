#include "TAboutBox.h"

#include "AboutSettings.h"
#include "Colors.h"
#include "DialogPlace.h"
#include "Pictures.h"
#include "ShowModal.h"
#include "TAboutAccessible.h"
#include "TBevelPanel.h"
#include "TCanvas.h"
#include "TDesktopServices.h"
#include "TLinkLabel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

QFont FontOf(const char* Name, int Height, bool Bold = false, bool Italic = false,
             bool Underline = false)
{
    TFont font;
    font.Name = QString::fromLatin1(Name);
    font.Height = Height;
    font.Bold = Bold;
    font.Italic = Italic;
    font.Underline = Underline;
    return ToQFont(font);
}

// A label as tall as its font and as wide as its text, with its top-left at (X, Y).
template <class TLabelKind>
TLabelKind* MakeLabel(QWidget* Parent, int X, int Y, const QString& Text, const QFont& Font)
{
    auto* label = new TLabelKind(Text, Parent);
    label->setFont(Font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFontMetrics metrics(Font);
    label->setGeometry(X, Y, metrics.horizontalAdvance(Text), metrics.height());
    return label;
}

void SetTextColor(QWidget* Widget, TColor Color)
{
    QPalette palette = Widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(Color));
    Widget->setPalette(palette);
}

void MakeLink(TLinkLabel* Link)
{
    SetTextColor(Link, clNavy);
    Link->setCursor(Qt::PointingHandCursor);
}

} // namespace

TAboutBox::TAboutBox(TDesktopServices& ADesktop, QWidget* Owner)
    : TAboutBox(ADesktop, Owner, TBuiltWhenShown{})
{
    BuildParts();
}

TAboutBox::TAboutBox(TDesktopServices& ADesktop, QWidget* Owner, TBuiltWhenShown)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      Desktop(ADesktop)
{
    setObjectName(QStringLiteral("AboutBox"));
    InstallAboutAccessible();
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(ClientSize);
    setFont(FontOf("MS Sans Serif", 11));
    // The silver is fixed, so its text is too: the classic scheme's dark
    // window and button text, whatever the desktop's theme, and the OK button
    // in the classic silver face it was drawn for.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(clSilver));
    colours.setColor(QPalette::WindowText, ToQColor(clBlack));
    colours.setColor(QPalette::Button, ToQColor(clSilver));
    colours.setColor(QPalette::ButtonText, ToQColor(clBlack));
    setPalette(colours);
    setAutoFillBackground(true);
    Desktop.StartupPhase("About box (hidden)");
}

void TAboutBox::BuildParts()
{
    Panel1 = new TBevelPanel(this, clSilver);
    Panel1->setGeometry(8, 8, 313, 145);

    ProgramIcon = new QLabel(Panel1);
    const QPixmap picture = ProgramIconPicture(devicePixelRatioF());
    ProgramIcon->setPixmap(picture);
    ProgramIcon->setGeometry(QRect(QPoint(8, 8), picture.deviceIndependentSize().toSize()));

    ProductName = MakeLabel<QLabel>(Panel1, 75, 10, QStringLiteral("Pipstack"),
                                    FontOf("Times New Roman", 32, true, true));
    SetTextColor(ProductName, clBlue);
    Version = MakeLabel<QLabel>(Panel1, 155, 48, QStringLiteral("Version " PIPSTACK_VERSION),
                                FontOf("Arial", 13));
    Copyright = MakeLabel<QLabel>(Panel1, 88, 72, CopyrightText, FontOf("Arial", 13));
    Email = MakeLabel<QLabel>(Panel1, 100, 96, QStringLiteral("E-mail :"), FontOf("Arial", 11));
    Mail = MakeLabel<TLinkLabel>(Panel1, 135, 96, SupportMailAddress,
                                 FontOf("Arial", 11, false, false, true));
    MakeLink(Mail);
    HomePage = MakeLabel<TLinkLabel>(Panel1, 108, 116, HomePageAddress,
                                     FontOf("Arial", 11, false, false, true));
    MakeLink(HomePage);
    connect(Mail, &TLinkLabel::Clicked, this, &TAboutBox::MailClick);
    connect(HomePage, &TLinkLabel::Clicked, this, &TAboutBox::HomePageClick);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setFont(FontOf("Arial", 13));
    OKButton->setGeometry(133, 164, 66, 21);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Named after their fields, so that tools driving the box from outside find its parts.
    const std::pair<QWidget*, const char*> names[] = {
        {Panel1, "Panel1"},   {ProgramIcon, "ProgramIcon"}, {ProductName, "ProductName"},
        {Version, "Version"}, {Copyright, "Copyright"},     {Email, "Email"},
        {Mail, "Mail"},       {HomePage, "HomePage"},       {OKButton, "OKButton"}};
    for (const auto& [Part, Name] : names)
        Part->setObjectName(QString::fromLatin1(Name));
}

void TAboutBox::MailClick()
{
    Desktop.ShellOpen(QStringLiteral("mailto:") + SupportMailAddress);
}

void TAboutBox::HomePageClick()
{
    Desktop.ShellOpen(HomePageAddress);
}

void TAboutBox::setVisible(bool Visible)
{
    // Placed before the window appears, so that the toolkit does not centre it on its owner.
    if (Visible && !Panel1) BuildParts();
    // A repeated show leaves a visible box where it is. The parts must exist by now, because the
    // placing reads OKButton's geometry.
    if (Visible && !isVisible()) CentreOnScreen();
    QDialog::setVisible(Visible);
}

void TAboutBox::CentreOnScreen()
{
    ::CentreOnScreen(*this, OKButton->geometry());
}

void TAboutBox::keyPressEvent(QKeyEvent* Event)
{
    // The box has no cancel button, so Escape is no way out of it.
    if (Event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Escape, so it is passed by; other keys,
        // Enter for the default button among them, still reach it.
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void ShowAbout(TDesktopServices& Desktop, QWidget* Owner)
{
    const auto box = std::make_unique<TAboutBox>(Desktop, Owner);
    // Only the owner waits for the box, so an open help window stays usable.
    box->setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    ShowModal(*box, Owner);
}
